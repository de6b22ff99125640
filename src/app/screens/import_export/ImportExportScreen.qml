import QtQuick
import Qt.labs.platform as Platform
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// Backup of the whole database as JSON or as ZIP with the attachments, saved or handed on, and
// the import of such a backup; plus the results as CSV for spreadsheets.
Item {
    id: root
    objectName: "importExportScreen"

    property alias controller: controller
    property alias saveDialog: saveDialog
    property alias openDialog: openDialog
    property alias confirmDialog: confirmDialog

    function showNotice(text, kind) {
        if (ApplicationWindow.window)
            ApplicationWindow.window.showNotice(text, kind)
    }

    ImportExportController {
        id: controller
        provider: AppProvider
        onNotice: (text, kind) => root.showNotice(text, kind)
        onSaveRequested: (title, fileName, nameFilter) => {
            saveDialog.title = title
            saveDialog.nameFilters = [nameFilter]
            saveDialog.proposedName = fileName
            saveDialog.openInLastFolder()
        }
        onConfirmImportRequested: confirmDialog.open()
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width - 32, 720)
            x: (parent.width - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 0 }

            TitledCard {
                objectName: "exportCard"
                Layout.fillWidth: true

                RowLayout {
                    spacing: 12
                    MaterialIcon { name: "upload"; color: Style.primary }
                    Label {
                        text: "Daten exportieren"
                        font.pixelSize: Style.sp(Style.titleMedium)
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                }
                Label {
                    objectName: "countText"
                    text: controller.countText
                    font.pixelSize: Style.sp(Style.bodySmall)
                    color: Style.colorOnSurfaceVariant
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        Label { text: "Anhänge einschließen" }
                        Label {
                            objectName: "formatText"
                            text: controller.formatText
                            font.pixelSize: Style.sp(Style.bodySmall)
                            color: Style.colorOnSurfaceVariant
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Switch {
                        objectName: "attachmentsSwitch"
                        checked: controller.includeAttachments
                        enabled: !controller.exporting
                        Material.accent: Style.primary
                        onToggled: controller.includeAttachments = checked
                    }
                }
                RowLayout {
                    objectName: "exportButtons"
                    visible: !controller.exporting
                    spacing: 12
                    Layout.fillWidth: true
                    Button {
                        objectName: "shareButton"
                        text: "Teilen"
                        icon.source: ""
                        flat: false
                        Material.background: "transparent"
                        Material.foreground: Style.primary
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1 // both buttons share the row equally
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            MaterialIcon { name: "share"; size: 18; color: Style.primary }
                            Label { text: "Teilen"; color: Style.primary; font.weight: Font.Medium }
                            Item { Layout.fillWidth: true }
                        }
                        background: Rectangle {
                            implicitHeight: 40
                            radius: height / 2
                            color: parent.down ? Style.secondaryContainer : "transparent"
                            border.width: parent.visualFocus ? 2 : 1
                            border.color: parent.visualFocus ? Style.primary : Style.outline
                        }
                        onClicked: controller.exportShare()
                    }
                    Button {
                        objectName: "saveButton"
                        text: "Speichern"
                        highlighted: true
                        Material.accent: Style.primary
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            MaterialIcon { name: "save"; size: 18; color: Style.colorOnPrimary }
                            Label { text: "Speichern"; color: Style.colorOnPrimary; font.weight: Font.Medium }
                            Item { Layout.fillWidth: true }
                        }
                        onClicked: controller.exportSave()
                    }
                }
                ProgressBar {
                    objectName: "exportProgress"
                    visible: controller.exporting
                    from: 0
                    to: 1
                    value: controller.progress
                    Material.accent: Style.primary
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                }
                Flow {
                    Layout.fillWidth: true
                    layoutDirection: Qt.RightToLeft
                    spacing: 4
                    Button {
                        objectName: "csvButton"
                        text: "Als CSV exportieren"
                        flat: true
                        enabled: !controller.exporting
                        Material.foreground: Style.primary
                        onClicked: controller.exportCsv()
                    }
                    Button {
                        objectName: "shotsCsvButton"
                        text: "Schüsse als CSV exportieren"
                        flat: true
                        enabled: !controller.exporting
                        Material.foreground: Style.primary
                        onClicked: controller.exportShotsCsv()
                    }
                }
            }

            TitledCard {
                objectName: "importCard"
                Layout.fillWidth: true

                RowLayout {
                    spacing: 12
                    MaterialIcon { name: "download"; color: Style.primary }
                    Label {
                        text: "Daten importieren"
                        font.pixelSize: Style.sp(Style.titleMedium)
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                }
                Label {
                    text: "JSON- oder ZIP-Datei aus einem früheren Export laden und Daten einspielen."
                    font.pixelSize: Style.sp(Style.bodySmall)
                    color: Style.colorOnSurfaceVariant
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Button {
                    id: importButton
                    objectName: "importButton"
                    highlighted: true
                    enabled: !controller.importing
                    Material.accent: Style.primary
                    Layout.fillWidth: true
                    text: controller.importing ? "Bitte warten…" : "Datei wählen & importieren"
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        BusyIndicator {
                            visible: controller.importing
                            running: visible
                            Material.accent: "white"
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                        }
                        MaterialIcon {
                            visible: !controller.importing
                            name: "download"
                            size: 18
                            color: Style.colorOnPrimary
                        }
                        Label {
                            text: importButton.text
                            color: controller.importing ? Style.colorOnSurfaceVariant : Style.colorOnPrimary
                            font.weight: Font.Medium
                        }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: openDialog.openInLastFolder()
                }
                ProgressBar {
                    objectName: "importProgress"
                    visible: controller.importing
                    from: 0
                    to: 1
                    value: controller.progress
                    Material.accent: Style.primary
                    Layout.fillWidth: true
                }
            }

            Label {
                objectName: "footerText"
                text: "Export als ZIP schließt Anhänge ein. Reines JSON enthält nur die Datenbankeinträge."
                font.pixelSize: Style.sp(Style.bodySmall)
                color: Style.grey600
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.bottomMargin: 16
            }
        }
    }

    FileChooser {
        id: saveDialog
        objectName: "saveDialog"
        purpose: "backup"
        fileMode: Platform.FileDialog.SaveFile
        fallbackFolder: controller.proposedFolder
        onAccepted: controller.saveTo(file)
        onRejected: controller.cancelExport()
    }

    FileChooser {
        id: openDialog
        objectName: "openDialog"
        purpose: "backup"
        title: "Sicherung wählen"
        fileMode: Platform.FileDialog.OpenFile
        fallbackFolder: controller.proposedFolder
        nameFilters: ["Datensicherung (*.json *.zip *.JSON *.ZIP)"]
        onAccepted: controller.chooseImportFile(file)
    }

    ConfirmDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        title: "Daten importieren?"
        message: controller.importQuestion
        actionText: "Importieren"
        onConfirmed: controller.confirmImport()
    }
}
