import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// One option list of the manual entry: heading with "Hinzufügen", then one 56-unit row per entry.
// The first entry is the default ("Standard"); rows are reordered by dragging their handle only.
TitledCard {
    id: root
    property string heading
    property string listName
    property var entries: []
    signal addRequested()
    signal deleteRequested(int index)
    // to: the drop position counted in the list before the row is taken out
    signal moveRequested(int from, int to)

    readonly property int rowHeight: 56

    Layout.fillWidth: true

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: root.heading
            font.pixelSize: Style.sp(Style.titleSmall)
            font.weight: Font.DemiBold
            Layout.fillWidth: true
        }
        Button {
            objectName: "addButton"
            flat: true
            Material.foreground: Style.primary
            Accessible.name: "Hinzufügen"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: root.addRequested()
            contentItem: Row {
                spacing: 6
                MaterialIcon { name: "add"; size: 20; color: Style.primary; anchors.verticalCenter: parent.verticalCenter }
                Label { text: "Hinzufügen"; color: Style.primary; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.outlineVariant
    }

    Label {
        visible: root.entries.length === 0
        text: "Keine Einträge"
        color: Style.colorOnSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.preferredHeight: root.rowHeight
        verticalAlignment: Text.AlignVCenter
    }

    Item {
        id: rows
        objectName: "optionRows"
        visible: root.entries.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: root.entries.length * root.rowHeight

        Repeater {
            model: root.entries
            delegate: Item {
                id: row
                required property string modelData
                required property int index
                objectName: "optionRow" + index
                width: rows.width
                height: root.rowHeight
                y: index * root.rowHeight
                z: handleArea.drag.active ? 2 : 1

                Rectangle {
                    anchors.fill: parent
                    color: handleArea.drag.active ? Style.secondaryContainer : "transparent"
                    radius: 8
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    spacing: 4
                    ColumnLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        Label {
                            text: row.modelData
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            visible: row.index === 0
                            text: "Standard"
                            color: Style.primary
                            font.pixelSize: Style.sp(11)
                            font.weight: Font.DemiBold
                        }
                    }
                    IconButton {
                        objectName: "deleteOption"
                        visible: root.entries.length > 1
                        iconName: "delete"
                        toolTipText: "Löschen"
                        onClicked: root.deleteRequested(row.index)
                    }
                    MaterialIcon {
                        objectName: "dragHandle"
                        name: "drag_handle"
                        color: Style.colorOnSurfaceVariant
                        Layout.preferredWidth: 40
                        Layout.fillHeight: true

                        MouseArea {
                            id: handleArea
                            anchors.fill: parent
                            cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                            drag.target: row
                            drag.axis: Drag.YAxis
                            drag.threshold: 0
                            // The list scrolls; a drag on the handle always moves the row.
                            preventStealing: true
                            drag.minimumY: 0
                            drag.maximumY: rows.height - root.rowHeight
                            onReleased: {
                                const from = row.index
                                // The slot whose centre lies nearest to the dragged row's top edge,
                                // counted without the row itself; then as a drop position in the
                                // list before the row is taken out.
                                const slot = Math.max(0, Math.min(root.entries.length - 1,
                                                                  Math.round(row.y / root.rowHeight)))
                                row.y = Qt.binding(() => row.index * root.rowHeight)
                                if (slot !== from)
                                    root.moveRequested(from, slot > from ? slot + 1 : slot)
                            }
                        }
                    }
                }
            }
        }
    }
}
