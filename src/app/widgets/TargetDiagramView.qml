import QtQuick
import QtQuick.Controls
import Ringfolio

// The target diagram as a square as wide as it is laid out, panned by dragging and zoomed by the
// mouse wheel or a pinch. Given a group, a chip "Gruppe anzeigen" in its top left corner asks for
// the group to be drawn; whoever holds that choice answers showGroupToggled by setting showGroup.
Item {
    id: root
    property alias targetType: diagram.targetType
    property alias treffer: diagram.treffer
    property alias shotNumbers: diagram.shotNumbers
    property alias targetStyle: diagram.targetStyle
    property alias group: diagram.group
    property alias showGroup: diagram.showGroup
    readonly property alias diagram: diagram
    signal showGroupToggled(bool show)

    implicitWidth: 300
    implicitHeight: width

    TargetDiagram {
        id: diagram
        width: root.width
        height: root.width
    }

    DragHandler {
        id: drag
        target: null
        property vector2d last
        onActiveChanged: last = Qt.vector2d(0, 0)
        onTranslationChanged: {
            diagram.panBy(translation.x - last.x, translation.y - last.y)
            last = translation
        }
    }

    PinchHandler {
        target: null
        property real last: 1
        onActiveChanged: last = 1
        onActiveScaleChanged: {
            diagram.zoomAt(activeScale / last, centroid.position.x, centroid.position.y)
            last = activeScale
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => diagram.zoomAt(Math.pow(1.0015, wheel.angleDelta.y), wheel.x, wheel.y)
    }

    // Last, so that it takes the clicks over the pan and zoom handlers.
    Rectangle {
        visible: root.group.shots > 0
        x: 8
        y: 8
        width: groupToggle.width
        height: groupToggle.height
        radius: 8
        // The page's surface, a little see-through, so the chip reads over any part of the target.
        color: Qt.rgba(Style.surface.r, Style.surface.g, Style.surface.b, 0.9)

        SelectableChip {
            id: groupToggle
            objectName: "groupToggle"
            text: "Gruppe anzeigen"
            selected: root.showGroup
            onClicked: root.showGroupToggled(!root.showGroup)
        }
    }
}
