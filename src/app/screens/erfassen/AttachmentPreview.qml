import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// The attached file below the attachment buttons: a picture cropped to the width at height 140,
// otherwise (or when the picture cannot be loaded) a box with a PDF symbol and the file name.
// The round "×" in the corner removes the attachment.
Item {
    id: root
    property url source
    property bool isImage: false
    property string fileName
    signal removeRequested()

    readonly property bool showsImage: isImage && image.status !== Image.Error
    implicitHeight: showsImage ? 140 : 72

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: Style.grey200
        clip: true

        Image {
            id: image
            objectName: "previewImage"
            anchors.fill: parent
            visible: root.showsImage
            source: root.isImage ? root.source : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        RowLayout {
            objectName: "filePlaceholder"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 48
            visible: !root.showsImage
            spacing: 12
            MaterialIcon { name: "picture_as_pdf"; color: Style.failure; size: 32 }
            Label {
                objectName: "fileNameText"
                text: root.fileName
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }
    }

    RoundButton {
        objectName: "removeAttachmentButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 4
        width: 32
        height: 32
        padding: 0
        contentItem: MaterialIcon { name: "close"; size: 18; color: "white" }
        background: Rectangle { radius: 16; color: "#99000000" }
        ToolTip.visible: hovered
        ToolTip.text: "Anhang entfernen"
        Accessible.name: "Anhang entfernen"
        onClicked: root.removeRequested()
    }
}
