import QtQuick
import QtQuick.Controls

// A picture fitted into the item that the user can zoom (wheel, pinch; up to 10 times) and pan
// while zoomed in.
Item {
    id: root
    property alias source: image.source
    readonly property alias status: image.status
    readonly property alias zoom: image.scale
    property real maximumZoom: 10

    clip: true

    function zoomAt(factor, px, py) {
        const s = image.scale
        const target = Math.max(1, Math.min(maximumZoom, s * factor))
        image.x = px - (px - image.x) * target / s
        image.y = py - (py - image.y) * target / s
        image.scale = target
        keepInside()
    }

    function panBy(dx, dy) {
        image.x += dx
        image.y += dy
        keepInside()
    }

    // The zoomed picture always covers the view; at zoom 1 it sits fitted.
    function keepInside() {
        image.x = Math.min(0, Math.max(width * (1 - image.scale), image.x))
        image.y = Math.min(0, Math.max(height * (1 - image.scale), image.y))
    }

    onWidthChanged: keepInside()
    onHeightChanged: keepInside()

    Image {
        id: image
        width: root.width
        height: root.height
        fillMode: Image.PreserveAspectFit
        transformOrigin: Item.TopLeft
        asynchronous: true
        smooth: true
        mipmap: true
    }

    DragHandler {
        target: null
        property vector2d last
        onActiveChanged: last = Qt.vector2d(0, 0)
        onTranslationChanged: {
            root.panBy(translation.x - last.x, translation.y - last.y)
            last = translation
        }
    }

    PinchHandler {
        target: null
        property real last: 1
        onActiveChanged: last = 1
        onActiveScaleChanged: {
            root.zoomAt(activeScale / last, centroid.position.x, centroid.position.y)
            last = activeScale
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: (wheel) => root.zoomAt(Math.pow(1.0015, wheel.angleDelta.y), wheel.x, wheel.y)
    }
}
