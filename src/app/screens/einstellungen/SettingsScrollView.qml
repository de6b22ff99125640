import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A vertically scrolling column of cards, at most 720 units wide and centred on wide windows. The
// field that gets the keyboard focus (Tab, Shift+Tab) is scrolled into view.
Flickable {
    id: root
    default property alias cards: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: Math.min(root.width - 32, 720)
        x: (root.width - width) / 2
        y: 16
        spacing: 12
    }

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const item = root.Window.window ? root.Window.window.activeFocusItem : null
            if (!item || !root.visible)
                return
            let parentItem = item.parent
            while (parentItem && parentItem !== column)
                parentItem = parentItem.parent
            if (!parentItem)
                return
            const top = item.mapToItem(column, 0, 0).y + column.y
            const bottom = top + item.height
            if (top - 16 < root.contentY)
                root.contentY = Math.max(0, top - 16)
            else if (bottom + 16 > root.contentY + root.height)
                root.contentY = Math.min(root.contentHeight - root.height, bottom + 16 - root.height)
        }
    }
}
