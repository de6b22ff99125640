import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A modal form: title, the fields, "Abbrechen" and one filled action button. Enter in a field
// (or the action button) answers yes; Escape, a press outside and "Abbrechen" answer no.
Dialog {
    id: root
    property string actionText
    default property alias fields: column.data
    signal confirmed()
    signal declined()

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 48 : 420, 420)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property bool answeredYes: false
    onAboutToShow: answeredYes = false
    onClosed: answeredYes ? confirmed() : declined()

    function answerYes() {
        answeredYes = true
        close()
    }

    // Return in a field arrives here too: text fields pass it on after their own handling.
    contentItem: ColumnLayout {
        id: column
        spacing: 8
        focus: true
        Keys.onReturnPressed: root.answerYes()
        Keys.onEnterPressed: root.answerYes()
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
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.close()
            }
            Button {
                objectName: "confirmButton"
                text: root.actionText
                highlighted: true
                Material.accent: Style.primary
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.answerYes()
            }
        }
    }
}
