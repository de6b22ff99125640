import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// The pill-shaped button over the camera picture: white symbol and label on dark glass.
AbstractButton {
    id: root
    property string iconName

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 32
    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon { name: root.iconName; color: "white"; size: 20 }
            Label { text: root.text; color: "white"; font.weight: Font.Medium }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: root.pressed ? "#B3000000" : "#8A000000"
        border.width: root.visualFocus ? 2 : 0
        border.color: "white"
    }
    Accessible.name: text
}
