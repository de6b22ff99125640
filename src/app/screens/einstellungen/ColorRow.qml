import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// One colour of the target diagram: label, six hex digits after a fixed "#", and a swatch that
// shows the colour only while the text is six hex digits.
RowLayout {
    id: root
    property string label
    property alias text: field.text
    property color swatch: "transparent"
    // The text cannot be stored: the field is drawn in the error colour and saving is refused.
    property bool invalid: false
    property alias field: field
    signal edited(string text)
    signal submitted()

    spacing: 12
    Layout.fillWidth: true

    Label {
        text: root.label
        Layout.fillWidth: true
        elide: Text.ElideRight
    }
    TextField {
        id: field
        objectName: "colorField"
        maximumLength: 6
        leftPadding: hash.implicitWidth + 8
        selectByMouse: true
        font.family: "monospace"
        Layout.preferredWidth: 120
        Accessible.name: root.label
        Accessible.description: root.invalid ? "Ungültige Farbe" : ""
        Material.accent: root.invalid ? Style.error : Style.primary
        color: root.invalid ? Style.error : Material.foreground
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        Label {
            id: hash
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            text: "#"
            color: Style.colorOnSurfaceVariant
        }
    }
    MaterialIcon {
        objectName: "invalidMark"
        visible: root.invalid
        name: "error_outline"
        size: 20
        color: Style.error
        ToolTip.visible: invalidHover.hovered
        ToolTip.text: "Sechs Hex-Ziffern, z. B. 00A078"
        HoverHandler { id: invalidHover }
    }
    Rectangle {
        objectName: "swatch"
        implicitWidth: 28
        implicitHeight: 28
        radius: 6
        color: root.swatch
        border.width: 1
        border.color: Style.grey
    }
}
