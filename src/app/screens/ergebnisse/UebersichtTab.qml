import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Übersicht": the key figures of the result, the figures of its group, and its target with all
// shots. In a wide window the
// figures stand left of the target, which is as large as the visible height allows.
Flickable {
    id: root
    objectName: "overviewTab"
    required property ErgebnisDetailController controller

    // The figures' column grows with the text size; the target stands beside them only while it
    // keeps at least minSide, otherwise below them at the full width.
    readonly property real minSide: 320
    readonly property real wideInfoWidth: Math.min(width - 32,
                                                   layout.infoColumnWidth((width - 32) / Style.textScale) * Style.textScale)
    readonly property real sideRoom: width - 32 - wideInfoWidth - column.columnSpacing
    readonly property real sideSide: layout.squareSide(sideRoom, height - 32)
    // Decided by the width alone, so that the layout does not flip while the page is being sized.
    readonly property bool sideBySide: layout.wide && sideRoom >= minSide
    readonly property real infoWidth: sideBySide ? wideInfoWidth : width - 32
    readonly property real diagramSide: sideBySide ? sideSide : Math.floor(width - 32)

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    AdaptiveLayout {
        id: layout
        windowWidth: root.Window.width
    }

    GridLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        columns: root.sideBySide ? 2 : 1
        rowSpacing: 12
        columnSpacing: 16

        ColumnLayout {
            objectName: "infoColumn"
            spacing: 12
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: !root.sideBySide
            Layout.preferredWidth: root.infoWidth

            TitledCard {
                objectName: "personCard"
                Layout.fillWidth: true
                Repeater {
                    model: root.controller.personRows
                    delegate: InfoRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }

            TitledCard {
                objectName: "figureCard"
                Layout.fillWidth: true
                InfoRow {
                    label: "Ergebnis"
                    value: root.controller.resultText
                    valueLabel.font.pixelSize: Style.sp(Style.titleLarge)
                    valueLabel.font.weight: 700
                    valueLabel.color: Style.primary
                }
                Repeater {
                    model: root.controller.figureRows
                    delegate: InfoRow {
                        required property var modelData
                        label: modelData.label
                        value: modelData.value
                    }
                }
            }

            // The printed sums that do not add up, one line each; the result stays as read.
            TitledCard {
                id: sumsCard
                objectName: "sumsCard"
                visible: root.controller.sumWarnings.length > 0
                Layout.fillWidth: true
                outlineColor: Style.partial
                outlineWidth: 2
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    MaterialIcon {
                        name: "warning"
                        size: 20
                        color: Style.partial
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        spacing: 4
                        Layout.fillWidth: true
                        Repeater {
                            // No lines while hidden: a wrapping text without a width to wrap in
                            // would keep the layouts measuring.
                            model: sumsCard.visible ? root.controller.sumWarnings : []
                            delegate: Label {
                                required property string modelData
                                text: modelData
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
            }

            GroupCard {
                objectName: "groupCard"
                visible: !root.controller.loading
                Layout.fillWidth: true
                info: root.controller.resultGroupInfo
            }
        }

        TargetDiagramView {
            objectName: "overviewDiagram"
            visible: !root.controller.loading && root.controller.hasPositions
            // Beside the figures it is centred in the room left of them.
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: root.diagramSide
            Layout.preferredWidth: root.diagramSide
            Layout.preferredHeight: root.diagramSide
            targetType: root.controller.currentTargetType
            treffer: root.controller.allTreffer
            shotNumbers: root.controller.shotNumbers
            targetStyle: root.controller.targetStyle
            group: root.controller.resultGroup
            showGroup: root.controller.showGroup
            onShowGroupToggled: (show) => root.controller.showGroup = show
        }
    }
}
