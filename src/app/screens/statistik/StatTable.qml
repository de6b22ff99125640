import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A small table: a heading row and rows of texts; the first column left-aligned, the others right.
// It scrolls sideways when it is wider than its place and downwards when it is taller. Rows are
// made as they come into view, so a table of hundreds of months costs what it shows.
ListView {
    id: root
    property var headings: []
    property var rows: []
    property var columnWidths: []

    readonly property real tableWidth: {
        let w = 0
        for (let i = 0; i < columnWidths.length; ++i)
            w += Style.sp(columnWidths[i])
        return w + 32
    }
    readonly property real headingHeight: Style.sp(40) + 1 // its row and the line below
    readonly property real rowHeight: Style.sp(32)

    implicitHeight: headingHeight + rows.length * rowHeight
    // The layout gives the table its height. Until then it has none: an item takes its implicit
    // height until it is given one, and the list would make a row for every entry of a long table
    // when it is completed, only to drop them again when the layout shrinks it.
    height: 0
    contentWidth: Math.max(width, tableWidth)
    flickableDirection: Flickable.AutoFlickIfNeeded
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.horizontal: ScrollBar { policy: root.tableWidth > root.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
    ScrollBar.vertical: ScrollBar {}

    component TableRow: RowLayout {
        id: line
        property var cells: []
        property bool heading: false
        spacing: 0
        x: 16
        width: root.tableWidth - 32
        height: heading ? Style.sp(40) : root.rowHeight
        Repeater {
            model: line.cells
            delegate: Label {
                required property var modelData
                required property int index
                text: modelData
                horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                font.weight: line.heading ? Font.DemiBold : Font.Normal
                color: line.heading ? Style.colorOnSurface : Style.colorOnSurfaceVariant
                elide: Text.ElideRight
                Layout.preferredWidth: Style.sp(root.columnWidths[index] || 80)
                Layout.fillWidth: index === 0
            }
        }
    }

    header: Column {
        width: root.contentWidth
        TableRow {
            objectName: "tableHeading"
            cells: root.headings
            heading: true
        }
        Rectangle {
            x: 16
            width: root.tableWidth - 32
            height: 1
            color: Style.outlineVariant
        }
    }
    model: root.rows
    delegate: TableRow {
        required property var modelData
        cells: modelData
    }
}
