import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// The figures of a group of shots as a card: the MPI's offset in words, then spread, mean radius,
// covering circle and CEP; or, when there is no group, why not. Takes a group info map of the
// detail controller. Compact, the figures run on as pairs that wrap, for a narrow column.
TitledCard {
    id: root
    property var info: ({})
    property bool compact: false

    title: root.info.title || ""

    Label {
        objectName: "groupOffset"
        visible: root.info.available === true
        text: root.info.offset || ""
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Repeater {
        model: root.compact ? [] : (root.info.rows || [])
        delegate: InfoRow {
            required property var modelData
            label: modelData.label
            value: modelData.value
        }
    }
    Flow {
        visible: root.compact
        spacing: 12
        Layout.fillWidth: true
        Repeater {
            model: root.compact ? (root.info.rows || []) : []
            delegate: Row {
                required property var modelData
                spacing: 4
                Label {
                    text: modelData.label
                    color: Style.grey600
                }
                Label {
                    text: modelData.value
                }
            }
        }
    }
    Label {
        objectName: "groupNote"
        visible: text.length > 0
        text: root.info.note || ""
        color: Style.colorOnSurfaceVariant
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
