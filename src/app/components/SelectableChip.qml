import QtQuick
import QtQuick.Controls
import Ringfolio

// A filter chip: outlined while not selected, filled with a check mark while selected.
AbstractButton {
    id: root
    property bool selected: false

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true

    background: Rectangle {
        radius: 8
        color: root.selected ? Style.secondaryContainer
             : root.pressed ? Qt.rgba(0, 0, 0, 0.08)
             : root.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
        border.width: root.visualFocus ? 2 : root.selected ? 0 : 1
        border.color: root.visualFocus ? Style.primary : Style.outline
    }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                visible: root.selected
                name: "check"
                size: 18
                color: Style.colorOnSecondaryContainer
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: root.text
                font.weight: Font.Medium
                color: root.selected ? Style.colorOnSecondaryContainer : Style.colorOnSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
