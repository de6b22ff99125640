import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// One entry of the server list: checkbox, total in a badge, shooter, discipline and time, start
// list; tinted while selected. A stored result with the same id and a failed import are marked.
Pane {
    id: root
    property string title
    property string subtitle
    property string badgeText
    property bool selected: false
    property bool stored: false
    property string errorText
    // Off while an import runs: the entry stays readable but cannot be toggled.
    property bool interactive: true
    signal toggled()

    padding: 8
    rightPadding: 16
    background: Item {
        Rectangle { // soft shadow, drawn without shader effects so it renders everywhere
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: 12
            color: "#26000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Style.surfaceTint
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(Style.primaryContainer.r, Style.primaryContainer.g, Style.primaryContainer.b, 80 / 255)
            visible: root.selected
        }
        MouseArea { // the whole line toggles, as the checkbox does
            anchors.fill: parent
            enabled: root.interactive
            cursorShape: Qt.PointingHandCursor
            onClicked: root.toggled()
        }
    }

    contentItem: RowLayout {
        spacing: 12

        CheckBox {
            objectName: "entryCheckBox"
            checked: root.selected
            enabled: root.interactive
            onToggled: root.toggled()
            Accessible.name: root.title
        }

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Style.primaryContainer
            Layout.alignment: Qt.AlignVCenter
            Label {
                anchors.centerIn: parent
                text: root.badgeText
                font.pixelSize: Style.sp(13)
                font.bold: true
                color: Style.colorOnPrimaryContainer
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Label {
                    text: root.title
                    font.pixelSize: Style.sp(Style.bodyLarge)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "storedMark"
                    visible: root.stored
                    text: "bereits importiert"
                    font.pixelSize: Style.sp(Style.bodySmall)
                    color: Style.colorOnSecondaryContainer
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 2
                    bottomPadding: 2
                    background: Rectangle {
                        radius: 8
                        color: Style.secondaryContainer
                    }
                }
            }
            Label {
                text: root.subtitle
                color: Style.colorOnSurfaceVariant
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "entryError"
                visible: root.errorText.length > 0
                text: root.errorText
                color: Style.error
                font.pixelSize: Style.sp(Style.bodySmall)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
