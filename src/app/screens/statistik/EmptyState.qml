import QtQuick
import QtQuick.Controls
import Ringfolio

// What each statistics tab shows when no result passes the filters.
Label {
    objectName: "emptyState"
    anchors.centerIn: parent
    text: "Keine Daten vorhanden"
    color: Style.colorOnSurfaceVariant
    font.pixelSize: Style.sp(Style.bodyLarge)
}
