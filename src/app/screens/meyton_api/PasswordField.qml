import QtQuick
import QtQuick.Controls
import Ringfolio

// A password entry hidden behind "•", with an eye button at its end that shows or hides it.
TextField {
    id: root
    property bool shown: false

    echoMode: shown ? TextInput.Normal : TextInput.Password
    passwordCharacter: "•"
    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
    rightPadding: eye.width + 4
    selectByMouse: true

    IconButton {
        id: eye
        objectName: "eyeButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.NoFocus
        iconName: root.shown ? "visibility_off" : "visibility"
        toolTipText: root.shown ? "Passwort verbergen" : "Passwort anzeigen"
        onClicked: root.shown = !root.shown
    }
}
