import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// Edits one stored value: the field starts with the full value (empty for NULL); an empty text
// stores NULL. Enter saves, Escape cancels. A refused value keeps the dialog open with the reason.
Dialog {
    id: root
    property string table
    property var rowId
    property string column
    property string error
    signal saveRequested(string table, var rowId, string column, string text)

    title: column + " bearbeiten"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 420, 420)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function openFor(tableName, id, columnName, current) {
        table = tableName
        rowId = id
        column = columnName
        error = ""
        field.text = current
        open()
    }

    function accept() {
        error = ""
        root.saveRequested(table, rowId, column, field.text)
    }

    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }

    contentItem: ColumnLayout {
        spacing: 0
        Label {
            text: root.column
            font.pixelSize: Style.sp(Style.bodySmall)
            color: field.activeFocus ? Style.primary : Style.colorOnSurfaceVariant
        }
        TextField {
            id: field
            objectName: "valueField"
            Layout.fillWidth: true
            selectByMouse: true
            placeholderText: "Leer = NULL"
            Accessible.name: root.column
            onAccepted: root.accept()
        }
        Label {
            objectName: "errorText"
            visible: root.error.length > 0
            text: root.error
            color: Style.error
            wrapMode: Text.Wrap
            font.pixelSize: Style.sp(Style.bodySmall)
            Layout.fillWidth: true
            Layout.topMargin: 4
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
                text: "Speichern"
                highlighted: true
                Material.accent: Style.primary
                onClicked: root.accept()
            }
        }
    }
}
