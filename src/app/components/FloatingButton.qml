import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ringfolio

// A floating action button with a Material icon; small = the 40-unit variant.
RoundButton {
    id: root
    property string iconName
    property string toolTipText
    property bool small: false

    width: small ? 40 : 56
    height: width
    radius: small ? 12 : 16
    Material.background: Style.primaryContainer
    Material.elevation: 6
    contentItem: MaterialIcon {
        name: root.iconName
        color: Style.colorOnPrimaryContainer
        size: root.small ? 20 : 24
    }
    ToolTip.visible: toolTipText.length > 0 && (hovered || pressed)
    ToolTip.delay: 500
    ToolTip.text: toolTipText
    Accessible.name: toolTipText
}
