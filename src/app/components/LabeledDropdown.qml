import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ringfolio

// A compact outlined drop-down field with its label in the frame.
Item {
    id: root
    property string label
    property alias model: combo.model
    property alias currentIndex: combo.currentIndex
    readonly property alias currentText: combo.currentText
    property color backgroundColor: Material.backgroundColor
    signal activated(int index)

    // The keyboard goes to the drop-down itself.
    function focusField() { combo.forceActiveFocus(Qt.TabFocusReason) }

    implicitWidth: 160
    implicitHeight: Math.max(44, combo.implicitContentHeight + 20) + caption.height / 2

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.topMargin: caption.height / 2
        radius: 4
        color: "transparent"
        border.width: combo.activeFocus || combo.popup.visible ? 2 : 1
        border.color: combo.activeFocus || combo.popup.visible ? Style.primary : Style.outline
    }

    Rectangle { // opens a gap in the frame behind the label
        x: caption.x - 4
        y: 0
        width: caption.width + 8
        height: caption.height
        color: root.backgroundColor
    }

    Label {
        id: caption
        x: 12
        text: root.label
        font.pixelSize: Style.sp(Style.bodySmall)
        color: combo.popup.visible ? Style.primary : Style.colorOnSurfaceVariant
    }

    ComboBox {
        id: combo
        objectName: "combo"
        anchors.fill: frame
        flat: true
        topInset: 0
        bottomInset: 0
        leftPadding: 12
        background: Item {}
        Accessible.name: root.label
        onActivated: (index) => root.activated(index)
    }
}
