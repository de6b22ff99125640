import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// "Rolle ändern – login": the drop-down shows the user's role when it can be chosen, otherwise
// "user"; until the user picks one, the role sent is the current one.
FormDialog {
    id: root
    objectName: "changeRoleDialog"
    title: "Rolle ändern – " + login
    actionText: "Speichern"

    property string login
    property string currentRole
    property var roles: []
    property int shownIndex: 0
    property string chosenRole
    signal submitted(string login, string role)

    onAboutToShow: {
        chosenRole = currentRole
        roleBox.currentIndex = shownIndex
    }
    onConfirmed: root.submitted(login, chosenRole)

    LabeledDropdown {
        id: roleBox
        objectName: "roleBox"
        label: "Rolle"
        model: root.roles
        backgroundColor: root.Material.dialogColor
        Layout.fillWidth: true
        Layout.topMargin: 8
        onActivated: (index) => root.chosenRole = root.roles[index]
    }
}
