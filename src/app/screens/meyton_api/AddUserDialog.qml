import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// "Benutzer anlegen": login, password and role. The inputs are not checked here; the server
// decides. The typed password leaves the field as soon as it is handed on.
FormDialog {
    id: root
    objectName: "addUserDialog"
    title: "Benutzer anlegen"
    actionText: "Anlegen"

    property var roles: []
    signal submitted(string login, string password, string role)

    onAboutToShow: {
        loginField.text = ""
        passwordField.text = ""
        passwordField.shown = false
        roleBox.currentIndex = 0
    }
    onOpened: loginField.forceActiveFocus()
    onConfirmed: {
        const password = passwordField.text
        passwordField.text = ""
        root.submitted(loginField.text, password, roleBox.currentText)
    }
    onDeclined: passwordField.text = ""

    Label {
        text: "Login"
        font.pixelSize: Style.sp(Style.bodySmall)
        color: Style.colorOnSurfaceVariant
    }
    TextField {
        id: loginField
        objectName: "loginField"
        Layout.fillWidth: true
        selectByMouse: true
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Accessible.name: "Login"
    }
    Label {
        text: "Passwort (min. 10 Zeichen)"
        font.pixelSize: Style.sp(Style.bodySmall)
        color: Style.colorOnSurfaceVariant
        Layout.topMargin: 8
    }
    PasswordField {
        id: passwordField
        objectName: "passwordField"
        Layout.fillWidth: true
        Accessible.name: "Passwort (min. 10 Zeichen)"
    }
    LabeledDropdown {
        id: roleBox
        objectName: "roleBox"
        label: "Rolle"
        model: root.roles
        backgroundColor: root.Material.dialogColor
        Layout.fillWidth: true
        Layout.topMargin: 12
    }
}
