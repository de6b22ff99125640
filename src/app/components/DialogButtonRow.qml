import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// The buttons of a picker dialog: "Abbrechen" (text) and "OK" (filled).
Pane {
    id: root
    required property Dialog dialog
    padding: 8
    rightPadding: 16
    bottomPadding: 12
    background: null
    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "cancelButton"
            text: "Abbrechen"
            flat: true
            Material.foreground: Style.primary
            onClicked: root.dialog.reject()
        }
        Button {
            objectName: "okButton"
            text: "OK"
            highlighted: true
            Material.accent: Style.primary
            onClicked: root.dialog.accept()
        }
    }
}
