import QtQuick
import Ringfolio

// The target diagram as a square as wide as it is laid out, panned by dragging and zoomed by the
// mouse wheel or a pinch.
Item {
    id: root
    property alias targetType: diagram.targetType
    property alias treffer: diagram.treffer
    property alias shotNumbers: diagram.shotNumbers
    property alias targetStyle: diagram.targetStyle
    readonly property alias diagram: diagram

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
}
