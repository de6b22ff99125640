import QtQuick
import Qt.labs.platform as Platform
import QtQuick.Controls
import QtQuick.Pdf
import Ringfolio

// "Anhang": the attached picture (zoom and pan) or PDF, with "Speichern unter".
Item {
    id: root
    // The Scheibe the screen is opened for.
    property alias scheibe: attachment.scheibe
    readonly property alias controller: attachment
    // The viewer is created once the tab is first shown, not with the screen.
    property bool active: false

    ErgebnisAnhangController {
        id: attachment
        onNotice: (text, kind) => root.ApplicationWindow.window.showNotice(text, kind)
    }

    Column {
        objectName: "noAttachment"
        anchors.centerIn: parent
        visible: attachment.kind === "none"
        spacing: 12
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "attach_file"
            size: 64
            color: Style.grey
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Kein Anhang verfügbar"
            color: Style.colorOnSurfaceVariant
        }
    }

    Loader {
        objectName: "attachmentViewer"
        anchors.fill: parent
        active: root.active && attachment.kind !== "none"
        sourceComponent: attachment.kind === "image" ? imageViewer : pdfViewer
    }

    Component {
        id: imageViewer
        Item {
            readonly property bool readable: attachment.readable
            ZoomableImage {
                id: picture
                objectName: "attachmentImage"
                anchors.fill: parent
                source: parent.readable ? attachment.url : ""
            }
            Label {
                objectName: "imageError"
                anchors.centerIn: parent
                visible: !parent.readable || picture.status === Image.Error
                text: "Bild konnte nicht geladen werden"
                color: Style.colorOnSurfaceVariant
            }
        }
    }

    Component {
        id: pdfViewer
        Item {
            PdfDocument {
                id: document
                source: attachment.readable ? attachment.url : ""
            }
            PdfMultiPageView {
                id: viewer
                objectName: "attachmentPdf"
                anchors.fill: parent
                visible: document.status === PdfDocument.Ready
                document: document

                // The page is shown as wide as the tab.
                function fit() {
                    if (document.status === PdfDocument.Ready && width > 0)
                        scaleToWidth(width - 40, height)
                }
                onWidthChanged: fit()
                Connections {
                    target: document
                    function onStatusChanged() { viewer.fit() }
                }
            }
            Label {
                objectName: "pdfError"
                anchors.centerIn: parent
                visible: !attachment.readable || document.status === PdfDocument.Error
                text: "PDF konnte nicht geladen werden"
                color: Style.colorOnSurfaceVariant
            }
        }
    }

    FloatingButton {
        objectName: "saveAttachmentButton"
        visible: attachment.kind !== "none"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        small: true
        iconName: "download"
        toolTipText: "Speichern unter"
        onClicked: saveDialog.openInLastFolder()
    }

    FileChooser {
        id: saveDialog
        objectName: "attachmentSaveDialog"
        purpose: "attachmentSave"
        title: "Speichern unter"
        fileMode: Platform.FileDialog.SaveFile
        fallbackFolder: attachment.proposedSaveFolder
        proposedName: attachment.name
        onAccepted: attachment.saveTo(file)
    }
}
