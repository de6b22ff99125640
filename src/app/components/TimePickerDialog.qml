import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A 24-hour time picker: hour and minute wheels.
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
    padding: 16
    title: "Uhrzeit auswählen"
    onAccepted: picked(hours.currentIndex, minutes.currentIndex)

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened
        onActivated: root.accept()
    }

    component Wheel: Tumbler {
        implicitWidth: 72
        implicitHeight: 180
        visibleItemCount: 5
        delegate: Component {
            Label {
                required property int index
                text: String(index).padStart(2, "0")
                font.pixelSize: Style.sp(Style.titleLarge)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                color: Math.abs(Tumbler.displacement) < 0.5 ? Style.primary : Style.colorOnSurface
            }
        }
    }

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Wheel {
            id: hours
            objectName: "hourWheel"
            model: 24
            focus: true
        }
        Label {
            text: ":"
            font.pixelSize: Style.sp(Style.titleLarge)
        }
        Wheel {
            id: minutes
            objectName: "minuteWheel"
            model: 60
        }
        Item { Layout.fillWidth: true }
    }

    footer: DialogButtonRow {
        dialog: root
    }
}
