import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// Asks for a new entry of an option list: one field "Bezeichnung". Enter adds, Escape cancels;
// closing the dialog any other way adds nothing.
Dialog {
    id: root
    property string cardTitle
    property string listName
    signal added(string listName, string text)

    title: cardTitle + " hinzufügen"
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function openFor(list, cardTitleText) {
        listName = list
        cardTitle = cardTitleText
        field.text = ""
        open()
    }

    function accept() {
        const text = field.text.trim()
        close()
        root.added(listName, text)
    }

    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: 0
        Label {
            text: "Bezeichnung"
            font.pixelSize: Style.sp(Style.bodySmall)
            color: field.activeFocus ? Style.primary : Style.colorOnSurfaceVariant
        }
        TextField {
            id: field
            objectName: "optionField"
            Layout.fillWidth: true
            selectByMouse: true
            Accessible.name: "Bezeichnung"
            onAccepted: root.accept()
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
                objectName: "cancelButton"
                text: "Abbrechen"
                flat: true
                Material.foreground: Style.primary
                onClicked: root.close()
            }
            Button {
                objectName: "confirmButton"
                text: "Hinzufügen"
                highlighted: true
                Material.accent: Style.primary
                onClicked: root.accept()
            }
        }
    }
}
