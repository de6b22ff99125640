import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A 24-hour time picker: hour and minute, each stepped with its arrows, the mouse wheel or the
// arrow keys (wrapping around).
Dialog {
    id: root
    signal picked(int hour, int minute)

    function openAt(hour, minute) {
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8
    title: "Uhrzeit auswählen"
    onAccepted: picked(hours.currentIndex, minutes.currentIndex)
    onOpened: hours.forceActiveFocus()

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened
        onActivated: root.accept()
    }

    component Stepper: FocusScope {
        id: stepper
        property int count: 60
        property int currentIndex: 0
        property string label
        function step(delta) { currentIndex = (currentIndex + delta + count) % count }

        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        activeFocusOnTab: true
        Accessible.name: label
        Keys.onUpPressed: step(1)
        Keys.onDownPressed: step(-1)

        ColumnLayout {
            id: column
            spacing: 0
            IconButton {
                iconName: "expand_less"
                toolTipText: stepper.label + " +1"
                focusPolicy: Qt.NoFocus
                Layout.alignment: Qt.AlignHCenter
                onClicked: stepper.step(1)
            }
            Rectangle {
                implicitWidth: 72
                implicitHeight: 56
                radius: 8
                color: stepper.activeFocus ? Style.primaryContainer : Style.surfaceTint
                Label {
                    anchors.centerIn: parent
                    text: String(stepper.currentIndex).padStart(2, "0")
                    font.pixelSize: Style.sp(32)
                    color: Style.colorOnSurface
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: stepper.forceActiveFocus()
                    onWheel: (wheel) => stepper.step(wheel.angleDelta.y > 0 ? 1 : -1)
                }
            }
            IconButton {
                iconName: "expand_more"
                toolTipText: stepper.label + " −1"
                focusPolicy: Qt.NoFocus
                Layout.alignment: Qt.AlignHCenter
                onClicked: stepper.step(-1)
            }
        }
    }

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Stepper {
            id: hours
            objectName: "hourWheel"
            label: "Stunde"
            count: 24
        }
        Label {
            text: ":"
            font.pixelSize: Style.sp(32)
        }
        Stepper {
            id: minutes
            objectName: "minuteWheel"
            label: "Minute"
            count: 60
        }
        Item { Layout.fillWidth: true }
    }

    footer: DialogButtonRow {
        dialog: root
    }
}
