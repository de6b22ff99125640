import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A yes/no question: title, one sentence, "Abbrechen" (no) and one filled action button (yes).
// Closing the dialog any other way counts as no.
Dialog {
    id: root
    property string message
    property string actionText
    // The fill of the action button (the error colour for a deletion).
    property color actionColor: Style.primary
    signal confirmed()
    signal declined()

    modal: true
    anchors.centerIn: Overlay.overlay
    // Sized by the window it is centred in, not by the item it is declared in (which may be a pane
    // still being laid out).
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 400, 400)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property bool answeredYes: false
    onAboutToShow: answeredYes = false
    onClosed: answeredYes ? confirmed() : declined()

    function answerYes() {
        answeredYes = true
        close()
    }

    focus: true
    // Enter answers yes, as the filled button does.
    contentItem: Label {
        focus: true
        Keys.onReturnPressed: root.answerYes()
        Keys.onEnterPressed: root.answerYes()
        text: root.message
        wrapMode: Text.Wrap
        color: Style.colorOnSurfaceVariant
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
                Material.accent: root.actionColor
                Layout.alignment: Qt.AlignVCenter
                onClicked: root.answerYes()
            }
        }
    }
}
