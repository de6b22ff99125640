import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts
import Ringfolio

// A value per month: one bar per month (oldest left; below them months, quarters or years, as
// many as fit) and the month table, newest first. Used for "Ergebnisse/Monat" and "Schüsse/Monat".
Item {
    id: root
    required property StatistikController controller
    // The number of months (bars) and the month table, as last taken from the controller.
    property int months: 0
    property var rows: []
    // Whether the bars count shots (else results).
    property bool shots: false
    property color barColor
    property int leftReserve: 28
    property string valueHeading
    readonly property bool wide: width >= AdaptiveLayout.Breakpoint
    readonly property alias barSet: barSet
    readonly property alias monthAxis: monthAxis
    // The labels under the bars ("03/24", "Q1/24" or "2024"): as many as fit.
    function labelMonths() {
        root.controller.labelMonthAxis(monthAxis, chart.plotArea.width)
    }
    // The bars, their axis and the table take the figures while the tab is shown; a hidden tab
    // takes them when it comes into view. Nothing of the chart is bound to the controller: a chart
    // draws itself again for each change, shown or not, and that costs frames with many months.
    property bool barsStale: true
    function fillBars() {
        if (!root.visible) {
            root.barsStale = true
            return
        }
        root.barsStale = false
        root.months = root.controller.monthLabels.length
        root.rows = root.shots ? root.controller.shotMonthRows : root.controller.resultMonthRows
        root.controller.fillBars(barSet, valueAxis, root.shots)
        relabel.restart()
    }
    onVisibleChanged: if (root.visible && root.barsStale) root.fillBars()
    Component.onCompleted: root.fillBars()

    EmptyState { visible: root.controller.ready && root.controller.empty }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        visible: !root.controller.empty
        columns: root.wide ? 2 : 1
        rowSpacing: 8
        columnSpacing: 16

        ChartView {
            id: chart
            objectName: "barChart"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 200
            theme: ChartView.ChartThemeLight
            antialiasing: true
            legend.visible: false
            backgroundColor: "transparent"
            margins { left: 0; right: 8; top: 8; bottom: 0 }
            // 14 logical pixels per bar, whatever the number of months: its share of a month's width
            readonly property real barShare: Math.min(1, 14 / Math.max(1, plotArea.width / Math.max(1, root.months)))

            // The series holds the values and carries the axes; its bars are drawn by monthBars,
            // over the plot area (hundreds of bars as the chart's own shapes cost many frames).
            BarSeries {
                id: bars
                objectName: "bars"
                visible: false
                barWidth: chart.barShare
                // As many labels as fit: months, quarters or years (never shortened with "…").
                axisX: CategoryAxis {
                    id: monthAxis
                    objectName: "monthAxis"
                    min: -0.5
                    max: Math.max(1, root.months) - 0.5
                    startValue: -0.5
                    // Each label stands on its value: the middle of the bars it names.
                    labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                    labelsFont.pixelSize: Style.sp(9)
                    gridVisible: false
                }
                // Range and steps come with the bars (fillBars).
                axisY: ValueAxis {
                    id: valueAxis
                    labelFormat: "%d"
                    labelsFont.pixelSize: Style.sp(10)
                }
                BarSet {
                    id: barSet
                    objectName: "barSet"
                    color: root.barColor
                    borderColor: root.barColor
                }
            }
            MonthBarsView {
                objectName: "monthBars"
                x: chart.plotArea.x
                y: chart.plotArea.y
                width: chart.plotArea.width
                height: chart.plotArea.height
                barSet: barSet
                maximum: valueAxis.max
                barWidth: chart.barShare
                color: root.barColor
            }
        }

        Timer {
            id: relabel
            interval: 0
            onTriggered: root.labelMonths()
        }
        Connections {
            target: root.controller
            function onDataChanged() { root.fillBars() }
        }
        Connections {
            target: chart
            function onPlotAreaChanged() { relabel.restart() }
        }
        Connections {
            target: monthAxis
            function onLabelsFontChanged() { relabel.restart() }
        }

        StatTable {
            objectName: "monthTable"
            Layout.fillWidth: !root.wide
            Layout.preferredWidth: root.wide ? Style.sp(300) : -1
            Layout.fillHeight: root.wide
            Layout.maximumHeight: root.wide ? -1 : root.height * 0.35
            Layout.preferredHeight: implicitHeight
            headings: ["Monat", root.valueHeading]
            columnWidths: [140, 100]
            rows: root.rows
        }
    }
}
