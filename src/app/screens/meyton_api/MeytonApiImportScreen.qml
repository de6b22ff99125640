import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// Import from the scoring server: after the first frame the screen logs in and lists the entries
// of the configured query; the user filters, selects and imports them one after the other.
Item {
    id: root
    objectName: "meytonApiImportScreen"

    property alias controller: controller
    property alias importDialog: importDialog
    // The connection starts once the screen's first frame is on screen.
    property bool started: false

    MeytonApiImportController {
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
        objectName: "listView"
        // On a wide window the list keeps a readable width.
        width: Math.min(parent.width, 960)
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        visible: root.started && !controller.connecting && !controller.hasError

        // Header line
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 4

            MaterialIcon {
                objectName: "headerIcon"
                name: controller.connectionLost ? "cloud_off" : "cloud_done"
                size: 18
                color: controller.connectionLost ? Style.error : Style.primary
            }
            Label {
                objectName: "headerText"
                text: controller.headerText
                font.pixelSize: Style.sp(Style.bodySmall)
                color: Style.colorOnSurfaceVariant
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Button {
                objectName: "refreshButton"
                flat: true
                enabled: !controller.loading
                text: "Aktualisieren"
                leftPadding: 12
                rightPadding: 12
                contentItem: Row {
                    spacing: 8
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        MaterialIcon {
                            anchors.centerIn: parent
                            visible: !controller.loading
                            name: "refresh"
                            size: 18
                            color: Style.primary
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: controller.loading
                            running: visible
                            width: 16
                            height: 16
                            padding: 0
                        }
                    }
                    Label {
                        text: "Aktualisieren"
                        color: controller.loading ? Style.grey : Style.primary
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: controller.startFetch()
            }
        }

        // Discipline filter, only with two or more disciplines
        ListView {
            objectName: "filterChips"
            visible: controller.filterChips.length > 0
            enabled: !controller.loading
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            leftMargin: 16
            rightMargin: 16
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            model: controller.filterChips
            delegate: SelectableChip {
                required property string modelData
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: modelData
                selected: index === controller.filterIndex
                onClicked: controller.chooseFilter(index)
            }
        }

        // Select all
        CheckBox {
            objectName: "selectAll"
            visible: controller.entryCount > 0
            enabled: !controller.loading
            checked: controller.allSelected
            text: controller.selectAllText
            Layout.leftMargin: 12
            onToggled: controller.toggleAll()
        }

        ProgressBar {
            objectName: "importProgress"
            visible: controller.importing
            value: controller.progress
            Material.accent: Style.primary
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: controller.entryCount === 0 && !controller.loading
                text: "Keine Scheiben gefunden"
                color: Style.colorOnSurfaceVariant
            }

            ListView {
                id: list
                objectName: "entryList"
                anchors.fill: parent
                visible: controller.entryCount > 0 || controller.loading
                clip: true
                topMargin: 4
                model: controller.entries
                // Room at the bottom for the import button.
                footer: Item { height: importButton.visible ? importButton.height + 24 : 8 }
                ScrollBar.vertical: ScrollBar {}

                delegate: Item {
                    id: row
                    required property var scheibenId
                    required property string title
                    required property string subtitle
                    required property string badgeText
                    required property bool selected
                    required property bool stored
                    required property string errorText

                    width: list.width
                    height: card.height + 8

                    MeytonApiEntryCard {
                        id: card
                        x: 12
                        y: 4
                        width: parent.width - 24
                        interactive: !controller.loading
                        title: row.title
                        subtitle: row.subtitle
                        badgeText: row.badgeText
                        selected: row.selected
                        stored: row.stored
                        errorText: row.errorText
                        onToggled: controller.toggleItem(row.scheibenId)
                    }
                }
            }
        }
    }

    Button {
        id: importButton
        objectName: "importButton"
        visible: root.started && !controller.connecting && !controller.hasError && controller.selectedCount > 0
        enabled: !controller.loading
        width: Math.min(parent.width, 960) - 24
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        height: 48
        text: controller.importButtonText
        // Filled also while it is disabled during an import, so the white progress shows.
        background: Rectangle {
            radius: 4
            color: controller.loading ? Qt.lighter(Style.primary, 1.35) : Style.primary
            border.width: importButton.visualFocus ? 2 : 0
            border.color: Style.colorOnPrimaryContainer
        }
        contentItem: Item {
            implicitHeight: 24
            Row {
                anchors.centerIn: parent
                spacing: 10
                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !controller.loading
                        name: "download"
                        size: 18
                        color: Style.colorOnPrimary
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: controller.loading
                        running: visible
                        width: 18
                        height: 18
                        padding: 0
                        Material.accent: "white"
                    }
                }
                Label {
                    objectName: "importButtonText"
                    text: controller.importButtonText
                    color: Style.colorOnPrimary
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        onClicked: importDialog.open()
    }

    ConfirmDialog {
        id: importDialog
        objectName: "importDialog"
        title: "Scheiben importieren?"
        message: controller.importQuestion
        actionText: "Importieren"
        onConfirmed: controller.startImport()
    }
}
