import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A text field with its caption above it. Enter in the field runs submitted() (saving the form).
ColumnLayout {
    id: root
    property string label
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias echoMode: field.echoMode
    property alias field: field
    property alias trailing: trailingSlot.data
    signal edited(string text)
    signal submitted()

    spacing: 0
    Layout.fillWidth: true

    Label {
        text: root.label
        font.pixelSize: Style.sp(Style.bodySmall)
        color: field.activeFocus ? Style.primary : Style.colorOnSurfaceVariant
        Layout.fillWidth: true
        elide: Text.ElideRight
    }
    TextField {
        id: field
        Layout.fillWidth: true
        rightPadding: trailingSlot.width + 4
        selectByMouse: true
        Accessible.name: root.label
        passwordCharacter: "•"
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        Row {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
