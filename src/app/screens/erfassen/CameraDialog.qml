import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Ringfolio

// The camera picture with "Aufnehmen"; opened only when a camera exists.
Dialog {
    id: root
    required property PhotoCapture capture

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    closePolicy: Popup.CloseOnEscape
    title: "Foto aufnehmen"
    onOpened: capture.start()
    onClosed: capture.stop()

    contentItem: Item {
        implicitHeight: 320
        Rectangle { anchors.fill: parent; color: "black" }
        Loader {
            anchors.fill: parent
            active: root.opened
            sourceComponent: VideoOutput {
                fillMode: VideoOutput.PreserveAspectFit
                Component.onCompleted: root.capture.videoOutput = this
            }
        }
    }

    footer: Pane {
        padding: 8
        rightPadding: 16
        bottomPadding: 12
        background: null
        contentItem: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Abbrechen"
                flat: true
                Material.foreground: Style.primary
                onClicked: root.close()
            }
            Button {
                text: "Aufnehmen"
                highlighted: true
                enabled: root.capture.ready
                Material.accent: Style.primary
                onClicked: root.capture.capture()
            }
        }
    }
}
