import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Übersicht": the key figures of the result and its target with all shots.
Flickable {
    id: root
    required property ErgebnisDetailController controller

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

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

        TargetDiagramView {
            objectName: "overviewDiagram"
            visible: !root.controller.loading && root.controller.hasPositions
            Layout.fillWidth: true
            Layout.preferredHeight: width
            targetType: root.controller.currentTargetType
            treffer: root.controller.allTreffer
            shotNumbers: root.controller.shotNumbers
            targetFillColor: root.controller.targetFillColor
            shotColor10: root.controller.shotColor10
            shotColor9: root.controller.shotColor9
            shotColor8: root.controller.shotColor8
        }
    }
}
