import QtQuick
import QtQuick.Controls
import Ringfolio

// A round tool button showing a Material icon, with an optional tooltip.
ToolButton {
    id: root
    property string iconName
    property string toolTipText
    property color iconColor: Style.colorOnSurfaceVariant

    contentItem: MaterialIcon {
        name: root.iconName
        color: root.enabled ? root.iconColor : Style.grey
    }
    ToolTip.visible: toolTipText.length > 0 && (hovered || pressed)
    ToolTip.delay: 500
    ToolTip.text: toolTipText
    Accessible.name: toolTipText
}
