import QtQuick
import QtQuick.Controls
import Ringfolio

// Stands in for a destination whose screen is not part of the application yet.
Item {
    property string title

    Label {
        anchors.centerIn: parent
        text: parent.title
        font.pixelSize: Style.sp(Style.titleLarge)
        color: Style.colorOnSurfaceVariant
    }
}
