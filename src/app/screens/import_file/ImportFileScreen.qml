import QtQuick
import Qt.labs.platform as Platform
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Datei öffnen": choose result-sheet PDFs and import them; several at once show a progress.
Item {
    id: root
    objectName: "importFileScreen"

    property alias controller: controller

    // The window's notice bar (attached properties resolve on this item, not on the controller).
    function showNotice(text, kind, durationMs) { ApplicationWindow.window.showNotice(text, kind, durationMs) }
    function hideNotice() { ApplicationWindow.window.hideNotice() }

    // Files dropped on the main window while this screen is shown.
    function importDropped(urls) { controller.importDropped(urls) }

    ImportFileController {
        id: controller
        provider: AppProvider
        onNotice: (text, kind) => root.showNotice(text, kind)
    }

    FileChooser {
        id: fileDialog
        objectName: "fileDialog"
        purpose: "sheets"
        title: "PDF-Datei auswählen"
        fileMode: Platform.FileDialog.OpenFiles
        nameFilters: ["PDF-Dateien (*.pdf *.PDF)"]
        onAccepted: controller.chooseFiles(files)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 48, 640)
            x: (scroll.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 24 }

            MaterialIcon {
                name: "picture_as_pdf"
                size: 80
                color: Style.grey
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: "PDF-Datei importieren"
                font.pixelSize: Style.sp(Style.headlineSmall)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "Wähle eine Meyton-PDF-Datei von deinem Gerät aus, um das Schießergebnis zu importieren."
                color: Style.grey600
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                objectName: "pickButton"
                flat: false
                highlighted: false
                enabled: !controller.importing
                Layout.fillWidth: true
                Layout.topMargin: 8
                icon.width: 0
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "folder_open"; size: 20; color: parent.enabled ? Style.primary : Style.grey }
                    Label { text: "PDF-Datei auswählen"; color: parent.enabled ? Style.primary : Style.grey; font.weight: Font.Medium }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    implicitHeight: 44
                    radius: height / 2
                    color: "transparent"
                    border.width: parent.visualFocus ? 2 : 1
                    border.color: parent.visualFocus ? Style.primary : Style.outline
                }
                onClicked: fileDialog.openInLastFolder()
            }

            TitledCard {
                objectName: "fileCard"
                visible: controller.fileCount > 0
                Layout.fillWidth: true
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    MaterialIcon { name: "picture_as_pdf"; color: Style.failure; size: 32 }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            objectName: "fileTitle"
                            text: controller.fileTitle
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            text: controller.fileSubtitle
                            font.pixelSize: Style.sp(Style.bodySmall)
                            color: Style.colorOnSurfaceVariant
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                    }
                    IconButton {
                        objectName: "closeFileButton"
                        iconName: "close"
                        toolTipText: "Auswahl entfernen"
                        enabled: !controller.importing
                        onClicked: controller.clearFile()
                    }
                }
            }

            Button {
                objectName: "importButton"
                visible: controller.fileCount > 0
                enabled: !controller.importing
                highlighted: true
                Layout.fillWidth: true
                icon.width: 0
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: controller.importing
                        running: visible
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        padding: 0
                    }
                    MaterialIcon {
                        visible: !controller.importing
                        name: "download"
                        size: 20
                        color: Style.colorOnPrimary
                    }
                    Label {
                        text: controller.importing ? "Wird importiert…" : "Ergebnis importieren"
                        color: controller.importing ? Style.grey600 : Style.colorOnPrimary
                        font.weight: Font.Medium
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: controller.startImport()
            }

            ColumnLayout {
                objectName: "progress"
                visible: controller.importing && controller.progressTotal > 1
                spacing: 4
                Layout.fillWidth: true
                ProgressBar {
                    from: 0
                    to: Math.max(1, controller.progressTotal)
                    value: controller.progressDone
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "progressText"
                    text: controller.progressText
                    color: Style.colorOnSurfaceVariant
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            Rectangle {
                objectName: "errorCard"
                visible: controller.error.length > 0
                color: Style.errorContainer
                radius: 12
                Layout.fillWidth: true
                implicitHeight: errorText.implicitHeight + 32
                Label {
                    id: errorText
                    objectName: "errorText"
                    anchors.fill: parent
                    anchors.margins: 16
                    text: controller.error
                    color: Style.colorOnErrorContainer
                    wrapMode: Text.Wrap
                }
            }

            Item { Layout.preferredHeight: 24 }
        }
    }
}
