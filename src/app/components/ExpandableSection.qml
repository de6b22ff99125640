import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A header with title, subtitle and a chevron that shows or hides the content below it. With
// autoToggle off the owner decides (for sections whose state lives in a list model).
Column {
    id: root
    property string title
    property string subtitle
    property bool expanded: false
    property bool autoToggle: true
    property int titleWeight: Font.Normal
    property real horizontalPadding: 16
    default property alias content: body.data
    signal toggled()

    ItemDelegate {
        id: header
        width: root.width
        leftPadding: root.horizontalPadding
        rightPadding: root.horizontalPadding
        topPadding: 8
        bottomPadding: 8
        onClicked: {
            if (root.autoToggle)
                root.expanded = !root.expanded
            root.toggled()
        }

        contentItem: RowLayout {
            spacing: 16
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: root.title
                    font.weight: root.titleWeight
                    font.pixelSize: Style.sp(Style.bodyLarge)
                    color: root.expanded ? Style.primary : Style.colorOnSurface
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    color: Style.colorOnSurfaceVariant
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            MaterialIcon {
                name: "expand_more"
                color: root.expanded ? Style.primary : Style.colorOnSurfaceVariant
                rotation: root.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 150 } }
            }
        }
    }

    Column {
        id: body
        width: root.width
        visible: root.expanded
    }
}
