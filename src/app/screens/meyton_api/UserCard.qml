import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// One user of the scoring server: badge (shield for "admin", person otherwise), login and role,
// and the buttons "Passwort ändern" (every user), "Rolle ändern" and "Löschen" (not for "admin").
// An entry the server sent without a text login or role is greyed and has no buttons.
TitledCard {
    id: root
    property string login
    property string role
    property bool valid: true
    property bool isAdmin: false
    property bool busy: false
    signal changePassword()
    signal changeRole()
    signal remove()

    padding: 12
    opacity: valid ? 1 : 0.5

    RowLayout {
        spacing: 16
        Layout.fillWidth: true

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: !root.valid ? Style.grey200 : root.isAdmin ? Style.errorContainer : Style.primaryContainer
            MaterialIcon {
                anchors.centerIn: parent
                name: root.isAdmin ? "shield" : "person"
                size: 22
                color: !root.valid ? Style.grey600
                     : root.isAdmin ? Style.colorOnErrorContainer : Style.colorOnPrimaryContainer
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                objectName: "userLogin"
                text: root.login
                font.pixelSize: Style.sp(Style.bodyLarge)
                font.italic: !root.valid
                color: root.valid ? Style.colorOnSurface : Style.grey600
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                visible: root.valid
                text: root.role
                color: Style.colorOnSurfaceVariant
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        IconButton {
            objectName: "passwordButton"
            visible: root.valid
            enabled: !root.busy
            iconName: "lock"
            toolTipText: "Passwort ändern"
            onClicked: root.changePassword()
        }
        IconButton {
            objectName: "roleButton"
            visible: root.valid && !root.isAdmin
            enabled: !root.busy
            iconName: "badge"
            toolTipText: "Rolle ändern"
            onClicked: root.changeRole()
        }
        IconButton {
            objectName: "deleteButton"
            visible: root.valid && !root.isAdmin
            enabled: !root.busy
            iconName: "delete"
            iconColor: Style.error
            toolTipText: "Löschen"
            onClicked: root.remove()
        }
    }
}
