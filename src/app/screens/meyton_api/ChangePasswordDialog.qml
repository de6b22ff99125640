import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Passwort ändern – login": one new password, not checked here. The typed password leaves the
// field as soon as it is handed on.
FormDialog {
    id: root
    objectName: "changePasswordDialog"
    title: "Passwort ändern – " + login
    actionText: "Speichern"

    property string login
    signal submitted(string login, string password)

    onAboutToShow: {
        passwordField.text = ""
        passwordField.shown = false
    }
    onOpened: passwordField.forceActiveFocus()
    onConfirmed: {
        const password = passwordField.text
        passwordField.text = ""
        root.submitted(login, password)
    }
    onDeclined: passwordField.text = ""

    Label {
        text: "Neues Passwort (min. 10 Zeichen)"
        font.pixelSize: Style.sp(Style.bodySmall)
        color: Style.colorOnSurfaceVariant
    }
    PasswordField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        Accessible.name: "Neues Passwort (min. 10 Zeichen)"
    }
}
