import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// The shots of one series as stored, in a table that scrolls sideways. While editing is allowed
// the five value columns carry a pencil in their header and a tap on a cell opens the edit dialog
// with the cell's full value.
TitledCard {
    id: root
    property string heading
    property var shots: []
    property var headers: []
    property var columns: []
    property var editable: []
    signal editRequested(var shotId, string column, string editText)

    readonly property int columnWidth: 76
    readonly property int columnSpacing: 16

    padding: 12
    Layout.fillWidth: true

    Label {
        text: root.heading
        font.pixelSize: Style.sp(Style.titleSmall)
        font.weight: Font.DemiBold
        Layout.fillWidth: true
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.outlineVariant
    }

    Flickable {
        id: scroller
        objectName: "shotScroller"
        Layout.fillWidth: true
        // Room below the rows for the horizontal scroll bar.
        Layout.preferredHeight: table.height + 14
        contentWidth: table.width
        contentHeight: table.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar { policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: table
            Row {
                spacing: root.columnSpacing
                height: 32
                Repeater {
                    model: root.headers
                    delegate: Label {
                        required property string modelData
                        width: root.columnWidth
                        height: 32
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        font.bold: true
                        font.pixelSize: Style.sp(Style.bodySmall)
                    }
                }
            }
            Repeater {
                model: root.shots
                delegate: Row {
                    id: shotRow
                    required property var modelData
                    required property int index
                    objectName: "shotRow" + index
                    spacing: root.columnSpacing
                    height: 28
                    Repeater {
                        model: shotRow.modelData.cells
                        delegate: Label {
                            id: cell
                            required property string modelData
                            required property int index
                            readonly property bool tappable: root.editable[index] === true
                            objectName: "cell_" + root.columns[index]
                            width: root.columnWidth
                            height: 28
                            verticalAlignment: Text.AlignVCenter
                            text: modelData
                            font.pixelSize: Style.sp(Style.bodySmall)
                            color: tappable && cellArea.containsMouse ? Style.primary : Style.colorOnSurface
                            MouseArea {
                                id: cellArea
                                anchors.fill: parent
                                enabled: cell.tappable
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.editRequested(shotRow.modelData.id, root.columns[cell.index],
                                                              shotRow.modelData.editTexts[cell.index])
                            }
                        }
                    }
                }
            }
        }
    }
}
