import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// The error state of the server screens: cloud-off icon, the error text and "Erneut verbinden".
Item {
    id: root
    property string text
    signal retry()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 520)
        spacing: 16

        MaterialIcon {
            name: "cloud_off"
            size: 48
            color: Style.error
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "errorText"
            text: root.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Button {
            objectName: "reconnectButton"
            highlighted: true
            Material.accent: Style.primary
            Layout.alignment: Qt.AlignHCenter
            text: "Erneut verbinden"
            contentItem: Row {
                spacing: 8
                MaterialIcon {
                    name: "refresh"
                    size: 18
                    color: Style.colorOnPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: "Erneut verbinden"
                    color: Style.colorOnPrimary
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: root.retry()
        }
    }
}
