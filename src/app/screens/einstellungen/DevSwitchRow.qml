import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A developer switch with its title and a subtitle; it acts at once (Space or Enter toggle it).
RowLayout {
    id: root
    property string title
    property string subtitle
    property bool checked
    property alias toggle: toggle
    signal toggled(bool on)

    spacing: 12
    Layout.fillWidth: true

    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label {
            text: root.title
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
        Label {
            text: root.subtitle
            font.pixelSize: Style.sp(Style.bodySmall)
            color: Style.colorOnSurfaceVariant
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }
    Switch {
        id: toggle
        checked: root.checked
        Accessible.name: root.title
        onToggled: root.toggled(checked)
        Keys.onReturnPressed: { toggle.toggle(); root.toggled(toggle.checked) }
        Keys.onEnterPressed: { toggle.toggle(); root.toggled(toggle.checked) }
    }
}
