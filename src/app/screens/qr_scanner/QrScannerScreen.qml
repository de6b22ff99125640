import QtQuick
import Qt.labs.platform as Platform
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Ringfolio

// "QR Code": the camera looks for a QR code with a link to a result sheet, which is downloaded and
// imported. Without a camera the screen says so and reads the code from a picture or takes the link.
Item {
    id: root
    objectName: "qrScannerScreen"

    property alias controller: controller

    // The window's notice bar (attached properties resolve on this item, not on the controller).
    function showNotice(text, kind, durationMs) { ApplicationWindow.window.showNotice(text, kind, durationMs) }
    function hideNotice() { ApplicationWindow.window.hideNotice() }
    property alias scanner: scanner

    QrScannerController {
        id: controller
        provider: AppProvider
        onShowUrlDialog: (url) => {
            urlDialog.link = url
            urlDialog.open()
        }
        onNotice: (text, kind, durationMs) => root.showNotice(text, kind, durationMs)
        onHideNotice: root.hideNotice()
    }

    CameraScanner {
        id: scanner
        active: !controller.processing && root.visible
        onDetected: (codes) => controller.onDetect(codes)
    }

    // Camera picture with the viewfinder and the two overlay buttons.
    Item {
        objectName: "cameraView"
        anchors.fill: parent
        visible: scanner.available

        Rectangle { anchors.fill: parent; color: "black" }

        Loader {
            anchors.fill: parent
            active: scanner.available
            sourceComponent: VideoOutput {
                fillMode: VideoOutput.PreserveAspectCrop
                Component.onCompleted: scanner.videoOutput = this
            }
        }

        Rectangle {
            objectName: "viewfinder"
            anchors.centerIn: parent
            width: 250
            height: 250
            radius: 12
            color: "transparent"
            border.color: Style.primary
            border.width: 3
        }

        Label {
            visible: scanner.errorText.length > 0
            text: scanner.errorText
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            spacing: 16
            ScannerButton {
                text: "Kamera wechseln"
                iconName: "cameraswitch"
                onClicked: scanner.switchCamera()
            }
            ScannerButton {
                text: "Blitz"
                iconName: scanner.torchOn ? "flash_on" : "flash_off"
                onClicked: scanner.toggleTorch()
            }
        }
        // A picture of the code or the link itself work with a camera too (a code on the screen of
        // this very computer, a blurred print).
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 24
            spacing: 16
            ScannerButton {
                objectName: "cameraImageButton"
                text: "Bild mit QR-Code öffnen"
                iconName: "qr_code_2"
                onClicked: imageDialog.openInLastFolder()
            }
            ScannerButton {
                objectName: "cameraLinkButton"
                text: "Link eingeben"
                iconName: "link"
                onClicked: linkDialog.open()
            }
        }
    }

    Dialog {
        id: linkDialog
        objectName: "linkDialog"
        title: "Link eingeben"
        modal: true
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 520)
        standardButtons: Dialog.Cancel
        onOpened: {
            dialogLinkField.text = ""
            dialogLinkField.forceActiveFocus()
        }
        contentItem: RowLayout {
            spacing: 8
            TextField {
                id: dialogLinkField
                objectName: "dialogLinkField"
                placeholderText: "https://…"
                inputMethodHints: Qt.ImhUrlCharactersOnly
                selectByMouse: true
                Layout.fillWidth: true
                onAccepted: dialogLinkButton.clicked()
            }
            Button {
                id: dialogLinkButton
                text: "PDF herunterladen"
                highlighted: true
                enabled: !controller.processing && dialogLinkField.text.trim().length > 0
                onClicked: {
                    linkDialog.close()
                    controller.submitLink(dialogLinkField.text)
                }
            }
        }
    }

    // Without a camera: say so, and offer what still works on a desktop.
    ScrollView {
        id: noCamera
        objectName: "noCameraView"
        anchors.fill: parent
        visible: !scanner.available
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(noCamera.availableWidth - 48, 560)
            x: (noCamera.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 24 }
            MaterialIcon {
                name: "no_photography"
                size: 80
                color: Style.grey
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: "Keine Kamera gefunden"
                font.pixelSize: Style.sp(Style.headlineSmall)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: "Öffne ein Bild mit dem QR-Code des Ergebnisses oder gib den Link aus dem QR-Code ein."
                color: Style.grey600
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                objectName: "openImageButton"
                enabled: !controller.processing
                Layout.fillWidth: true
                Layout.topMargin: 8
                icon.width: 0
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    MaterialIcon { name: "qr_code_2"; size: 20; color: parent.enabled ? Style.primary : Style.grey }
                    Label { text: "Bild mit QR-Code öffnen"; color: parent.enabled ? Style.primary : Style.grey; font.weight: Font.Medium }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    implicitHeight: 44
                    radius: height / 2
                    color: "transparent"
                    border.width: parent.visualFocus ? 2 : 1
                    border.color: parent.visualFocus ? Style.primary : Style.outline
                }
                onClicked: imageDialog.openInLastFolder()
            }
            TitledCard {
                title: "Link eingeben"
                Layout.fillWidth: true
                Layout.topMargin: 8
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    TextField {
                        id: linkField
                        objectName: "linkField"
                        placeholderText: "https://…"
                        enabled: !controller.processing
                        inputMethodHints: Qt.ImhUrlCharactersOnly
                        selectByMouse: true
                        Layout.fillWidth: true
                        onAccepted: controller.submitLink(text)
                    }
                    Button {
                        objectName: "linkButton"
                        text: "PDF herunterladen"
                        highlighted: true
                        enabled: !controller.processing && linkField.text.trim().length > 0
                        onClicked: controller.submitLink(linkField.text)
                    }
                }
            }
        }
    }

    // While a link is handled.
    Rectangle {
        objectName: "processingOverlay"
        anchors.fill: parent
        visible: controller.processing
        color: "#8A000000"
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
        MouseArea { anchors.fill: parent } // holds back clicks on what lies below
    }

    FileChooser {
        id: imageDialog
        objectName: "imageDialog"
        purpose: "qrImage"
        title: "Bild mit QR-Code öffnen"
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: ["Bilder (*.png *.jpg *.jpeg *.bmp *.gif *.webp *.PNG *.JPG *.JPEG *.BMP *.GIF *.WEBP)"]
        onAccepted: controller.openImage(file)
    }

    ConfirmDialog {
        id: urlDialog
        objectName: "urlDialog"
        property string link
        title: "QR Code erkannt"
        actionText: "PDF herunterladen"
        closePolicy: Popup.CloseOnEscape
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                text: "Download-Link:"
                color: Style.colorOnSurfaceVariant
            }
            TextEdit {
                objectName: "urlText"
                text: urlDialog.link
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.pixelSize: Style.sp(Style.bodySmall)
                color: Style.colorOnSurface
                Layout.fillWidth: true
            }
        }
        onConfirmed: controller.downloadLink()
        onDeclined: controller.cancelLink()
    }
}
