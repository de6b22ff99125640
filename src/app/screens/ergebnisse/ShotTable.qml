import QtQuick
import QtQuick.Controls
import Ringfolio

// The shots of one series: number over the whole result and the two ring values.
Column {
    id: root
    property var shots: []
    property string firstHeader
    property string secondHeader
    readonly property real valueWidth: (width - 32 - 50) / 2

    bottomPadding: 8

    Label {
        visible: root.shots.length === 0
        x: 16
        height: 40
        verticalAlignment: Text.AlignVCenter
        text: "Keine Treffer vorhanden"
        color: Style.colorOnSurfaceVariant
    }

    Rectangle {
        visible: root.shots.length > 0
        x: 16
        width: root.width - 32
        height: 32
        color: Style.grey200
        Row {
            anchors.fill: parent
            Label { width: 50; height: parent.height; leftPadding: 8; verticalAlignment: Text.AlignVCenter; text: "#"; font.bold: true }
            Label { width: root.valueWidth; height: parent.height; verticalAlignment: Text.AlignVCenter; text: root.firstHeader; font.bold: true }
            Label { width: root.valueWidth; height: parent.height; verticalAlignment: Text.AlignVCenter; text: root.secondHeader; font.bold: true }
        }
    }

    Repeater {
        model: root.shots
        delegate: Row {
            required property var modelData
            x: 16
            height: 28
            Label { width: 50; height: parent.height; leftPadding: 8; verticalAlignment: Text.AlignVCenter; text: modelData.number }
            Label { width: root.valueWidth; height: parent.height; verticalAlignment: Text.AlignVCenter; text: modelData.first }
            Label { width: root.valueWidth; height: parent.height; verticalAlignment: Text.AlignVCenter; text: modelData.second }
        }
    }
}
