import QtQuick
import QtQuick.Controls
import Ringfolio

// The short notice at the bottom of the window: 4 seconds, green for success, red for a failure,
// orange for a partly failed batch; "info" (dark) for a running step that a later notice replaces.
// A new notice replaces the one shown.
Item {
    id: root
    property int duration: 4000
    readonly property bool shown: timer.running
    readonly property string text: label.text
    readonly property string kind: internal.kind

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.height + 16
    z: 1000

    function show(text, kind, durationMs) {
        label.text = text
        internal.kind = kind === "error" || kind === "partial" || kind === "info" ? kind : "success"
        timer.interval = durationMs > 0 ? durationMs : root.duration
        timer.restart()
    }

    function hide() { timer.stop() }

    QtObject {
        id: internal
        property string kind: "success"
    }

    Timer {
        id: timer
        interval: root.duration
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        height: label.implicitHeight + 28
        radius: 4
        color: internal.kind === "error" ? Style.failure
             : internal.kind === "partial" ? Style.partial
             : internal.kind === "info" ? "#323232" : Style.success
        opacity: timer.running ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Label {
            id: label
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            color: "white"
            wrapMode: Text.Wrap
        }

        MouseArea { // a tap dismisses the notice early
            anchors.fill: parent
            onClicked: timer.stop()
        }
    }
}
