import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Serien": the target with the shots of the chosen series, the series filter, the group of the
// chosen series, and one expandable card per series with its shot table. In a wide window the
// target, the filter and the group stand left of the series, the target as large as the height allows.
Item {
    id: root
    required property ErgebnisDetailController controller

    readonly property bool sideBySide: layout.wide && root.controller.hasPositions
    readonly property real listWidth: layout.infoColumnWidth(width - 32)
    readonly property real diagramSide: sideBySide
        ? layout.squareSide(width - listWidth - 16 - 32,
                            height - 16 - seriesFilter.height - 8 - selectionGroupCard.height - 8 - 16)
        : Math.min(root.width - 32, 300)

    AdaptiveLayout {
        id: layout
        windowWidth: root.Window.width
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: root.controller.loading
        visible: running
    }

    Label {
        objectName: "noSeriesText"
        anchors.centerIn: parent
        visible: !root.controller.loading && !root.controller.hasSerien
        text: "Keine Serien vorhanden"
        color: Style.colorOnSurfaceVariant
    }

    GridLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        columns: root.sideBySide ? 2 : 1
        rowSpacing: 8
        columnSpacing: 0
        visible: !root.controller.loading && root.controller.hasSerien

        ColumnLayout {
            objectName: "seriesTargetColumn"
            visible: root.controller.hasPositions
            spacing: 8
            Layout.fillWidth: true
            Layout.fillHeight: root.sideBySide
            Layout.alignment: Qt.AlignTop

            // The square sits in a row of the column, sized by the room rather than by the layout.
            Item {
                visible: root.controller.hasPositions
                Layout.fillWidth: true
                Layout.preferredHeight: root.diagramSide

                TargetDiagramView {
                    objectName: "seriesDiagram"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.diagramSide
                    height: root.diagramSide
                    targetType: root.controller.openedTargetType
                    treffer: root.controller.filteredTreffer
                    shotNumbers: root.controller.shotNumbers
                    targetStyle: root.controller.targetStyle
                    group: root.controller.selectionGroup
                    showGroup: root.controller.showGroup
                    onShowGroupToggled: (show) => root.controller.showGroup = show
                }
            }

            Flickable {
                id: seriesFilter
                objectName: "seriesFilter"
                visible: root.controller.hasPositions
                Layout.fillWidth: true
                Layout.preferredHeight: chipRow.height
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                contentWidth: chipRow.width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: chipRow
                    spacing: 8
                    Repeater {
                        model: root.controller.chips
                        delegate: SelectableChip {
                            required property var modelData
                            required property int index
                            text: modelData.label
                            selected: modelData.selected
                            onClicked: root.controller.chooseChip(index)
                        }
                    }
                }
            }

            GroupCard {
                id: selectionGroupCard
                objectName: "selectionGroupCard"
                visible: root.controller.hasPositions
                compact: true
                padding: 12
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                info: root.controller.selectionGroupInfo
            }

            Item { // the rest of the left column
                visible: root.sideBySide
                Layout.fillHeight: true
            }
        }

        ListView {
            id: seriesList
            objectName: "seriesList"
            Layout.fillWidth: !root.sideBySide
            Layout.preferredWidth: root.sideBySide ? root.listWidth + 16 : -1
            Layout.fillHeight: true
            clip: true
            spacing: 8
            // The rows are made once the list is complete: the first row, made while the tab was
            // still being built, never laid out its card (Qt 6.4) and "Serie 1" had no height.
            Component.onCompleted: model = Qt.binding(() => root.controller.serien)
            header: Item { height: 4 }
            footer: Item { height: 16 }
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: seriesRow
                objectName: "seriesRow"
                required property int index
                required property string title
                required property string subtitle
                required property var shots
                required property bool expanded

                width: seriesList.width
                height: card.height

                TitledCard {
                    id: card
                    x: 16
                    width: parent.width - 32
                    padding: 0

                    ExpandableSection {
                        Layout.fillWidth: true
                        title: seriesRow.title
                        subtitle: seriesRow.subtitle
                        expanded: seriesRow.expanded
                        autoToggle: false
                        onToggled: root.controller.serien.toggleExpanded(seriesRow.index)

                        ShotTable {
                            width: parent.width
                            shots: seriesRow.shots
                            firstHeader: root.controller.firstColumnHeader
                            secondHeader: root.controller.secondColumnHeader
                        }
                    }
                }
            }
        }
    }
}
