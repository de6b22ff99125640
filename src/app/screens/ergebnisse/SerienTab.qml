import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Serien": the target with the shots of the chosen series, the series filter, and one expandable
// card per series with its shot table.
Item {
    id: root
    required property ErgebnisDetailController controller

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

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        spacing: 8
        visible: !root.controller.loading && root.controller.hasSerien

        TargetDiagramView {
            objectName: "seriesDiagram"
            visible: root.controller.hasPositions
            readonly property real side: Math.min(root.width - 32, 300)
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: side
            Layout.preferredHeight: side
            targetType: root.controller.openedTargetType
            treffer: root.controller.filteredTreffer
            shotNumbers: root.controller.shotNumbers
            targetFillColor: root.controller.targetFillColor
            shotColor10: root.controller.shotColor10
            shotColor9: root.controller.shotColor9
            shotColor8: root.controller.shotColor8
        }

        Flickable {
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

        ListView {
            id: seriesList
            objectName: "seriesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: root.controller.serien
            header: Item { height: 4 }
            footer: Item { height: 16 }
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: seriesRow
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
