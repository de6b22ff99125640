import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Pdf
import Ringfolio

// "Anhang": the attached picture (zoom and pan) or PDF, with "Speichern unter".
Item {
    id: root
    required property ErgebnisDetailController controller
    // The viewer is created once the tab is first shown, not with the screen.
    property bool active: false

    Column {
        objectName: "noAttachment"
        anchors.centerIn: parent
        visible: root.controller.attachmentKind === "none"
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
        active: root.active && root.controller.attachmentKind !== "none"
        sourceComponent: root.controller.attachmentKind === "image" ? imageViewer : pdfViewer
    }

    Component {
        id: imageViewer
        Item {
            readonly property bool readable: root.controller.attachmentReadable
            ZoomableImage {
                id: picture
                objectName: "attachmentImage"
                anchors.fill: parent
                source: parent.readable ? root.controller.attachmentUrl : ""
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
                source: root.controller.attachmentReadable ? root.controller.attachmentUrl : ""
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
                visible: !root.controller.attachmentReadable || document.status === PdfDocument.Error
                text: "PDF konnte nicht geladen werden"
                color: Style.colorOnSurfaceVariant
            }
        }
    }

    FloatingButton {
        objectName: "saveAttachmentButton"
        visible: root.controller.attachmentKind !== "none"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        small: true
        iconName: "download"
        toolTipText: "Speichern unter"
        onClicked: saveDialog.open()
    }

    FileDialog {
        id: saveDialog
        title: "Speichern unter"
        fileMode: FileDialog.SaveFile
        currentFolder: root.controller.proposedSaveFolder
        selectedFile: root.controller.proposedSaveUrl
        onAccepted: root.controller.saveAttachmentTo(selectedFile)
    }
}
