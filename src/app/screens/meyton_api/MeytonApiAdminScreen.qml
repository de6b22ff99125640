import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// The scoring server's users, for an administrator login: list, add, change role or password,
// delete. After the first frame the screen logs in and loads the list.
Item {
    id: root
    objectName: "meytonApiAdminScreen"

    property alias controller: controller
    property alias addDialog: addDialog
    property alias roleDialog: roleDialog
    property alias passwordDialog: passwordDialog
    property alias deleteDialog: deleteDialog
    property bool started: false

    MeytonApiAdminController {
        id: controller
        provider: AppProvider
        onNotice: (text, kind) => root.ApplicationWindow.window.showNotice(text, kind)
        onClearTextConsentRequested: (endpoint) => {
            clearTextDialog.message = controller.clearTextQuestion(endpoint)
            clearTextDialog.open()
        }
    }

    // Before the password goes unencrypted to an address beyond the local network.
    ConfirmDialog {
        id: clearTextDialog
        objectName: "clearTextDialog"
        title: "Passwort unverschlüsselt senden?"
        actionText: "Verbinden"
        onConfirmed: controller.allowClearText()
        onDeclined: controller.refuseClearText()
    }

    Connections {
        target: root.Window.window
        enabled: !root.started
        function onFrameSwapped() {
            root.started = true
            controller.startConnect()
        }
    }

    function askRole(login, role) {
        roleDialog.login = login
        roleDialog.currentRole = role
        roleDialog.shownIndex = controller.roleIndexFor(role)
        roleDialog.open()
    }

    function askPassword(login) {
        passwordDialog.login = login
        passwordDialog.open()
    }

    function askDelete(login) {
        deleteDialog.login = login
        deleteDialog.open()
    }

    BusyIndicator {
        objectName: "connectingIndicator"
        anchors.centerIn: parent
        visible: controller.connecting || (!root.started && !controller.hasError)
        running: visible
    }

    ConnectionErrorView {
        objectName: "errorView"
        anchors.fill: parent
        visible: !controller.connecting && controller.hasError
        text: controller.error
        onRetry: controller.startConnect()
    }

    ColumnLayout {
        objectName: "userView"
        // On a wide window the list keeps a readable width.
        width: Math.min(parent.width, 960)
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        visible: root.started && !controller.connecting && !controller.hasError

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 4
            Layout.preferredHeight: 48

            MaterialIcon {
                name: "manage_accounts"
                size: 18
                color: Style.primary
            }
            Label {
                objectName: "countText"
                text: controller.countText
                font.pixelSize: Style.sp(Style.bodySmall)
                color: Style.colorOnSurfaceVariant
                Layout.fillWidth: true
            }
            BusyIndicator {
                visible: controller.busy
                running: visible
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
                Layout.rightMargin: 12
            }
            IconButton {
                objectName: "refreshButton"
                visible: !controller.busy
                iconName: "refresh"
                toolTipText: "Aktualisieren"
                onClicked: controller.startLoadUsers()
            }
        }

        ListView {
            id: list
            objectName: "userList"
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: controller.users
            // Room at the bottom for the add button.
            footer: Item { height: addButton.height + 32 }
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: row
                required property var modelData
                width: list.width
                height: card.height + 8

                UserCard {
                    id: card
                    x: 12
                    y: 4
                    width: parent.width - 24
                    login: row.modelData.login
                    role: row.modelData.role
                    valid: row.modelData.valid
                    isAdmin: row.modelData.isAdmin
                    busy: controller.busy
                    onChangePassword: root.askPassword(row.modelData.login)
                    onChangeRole: root.askRole(row.modelData.login, row.modelData.role)
                    onRemove: root.askDelete(row.modelData.login)
                }
            }
        }
    }

    RoundButton {
        id: addButton
        objectName: "addUserButton"
        visible: root.started && !controller.connecting && !controller.hasError
        enabled: !controller.busy
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        radius: 16
        leftPadding: 16
        rightPadding: 20
        Material.background: Style.primaryContainer
        Material.elevation: 6
        text: "Benutzer anlegen"
        contentItem: Row {
            spacing: 12
            MaterialIcon {
                name: "person_add"
                color: addButton.enabled ? Style.colorOnPrimaryContainer : Style.grey
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: "Benutzer anlegen"
                color: addButton.enabled ? Style.colorOnPrimaryContainer : Style.grey
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        onClicked: addDialog.open()
    }

    AddUserDialog {
        id: addDialog
        roles: controller.roles
        onSubmitted: (login, password, role) => controller.startAddUser(login, password, role)
    }

    ChangeRoleDialog {
        id: roleDialog
        roles: controller.roles
        onSubmitted: (login, role) => controller.startChangeRole(login, role)
    }

    ChangePasswordDialog {
        id: passwordDialog
        onSubmitted: (login, password) => controller.startChangePassword(login, password)
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteUserDialog"
        property string login
        title: "Benutzer löschen?"
        message: controller.deleteQuestion(login)
        actionText: "Löschen"
        actionColor: Style.error
        onConfirmed: controller.startDeleteUser(login)
    }
}
