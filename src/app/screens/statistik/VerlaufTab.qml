import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtCharts
import Ringfolio

// "Verlauf": one line per discipline (x = the result's place among all results, oldest first;
// the months, quarters or years below), the legend and the discipline table. Wide windows put the
// table beside the chart.
Item {
    id: root
    required property StatistikController controller
    readonly property bool wide: width >= AdaptiveLayout.Breakpoint
    readonly property alias timeAxis: axisX

    EmptyState { visible: root.controller.ready && root.controller.empty }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        visible: !root.controller.empty
        columns: root.wide ? 2 : 1
        rowSpacing: 8
        columnSpacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4

            ChartView {
                id: chart
                objectName: "verlaufChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 200
                theme: ChartView.ChartThemeLight
                antialiasing: true
                legend.visible: false
                backgroundColor: "transparent"
                // The lines move into their new places, unless there are so many results that each
                // step of the animation (the whole chart drawn again) would cost more than a frame.
                animationOptions: results <= 500 ? ChartView.SeriesAnimations : ChartView.NoAnimation
                animationDuration: 150
                animationEasingCurve.type: Easing.Linear
                margins { left: 0; right: 8; top: 8; bottom: 8 }

                // When the results were shot: as many month, quarter or year labels as fit, each
                // under the middle of its results, with its grid line.
                CategoryAxis {
                    id: axisX
                    objectName: "timeAxis"
                    // Range set with each rebuild, like the lines.
                    labelsPosition: CategoryAxis.AxisLabelsPositionOnValue
                    labelsFont.pixelSize: Style.sp(9)
                    gridVisible: true
                }
                // Range and steps set with each rebuild (scaleCourseAxis).
                ValueAxis {
                    id: axisY
                    labelFormat: "%.1f"
                    labelsFont.pixelSize: Style.sp(10)
                    gridVisible: true
                }

                // The results' lines first (series i is discipline i), then their bests, then, when
                // switched on, the moving averages: bold in the line's colour, the results' line faded behind them.
                // A long line, its best and its average are hidden from the chart and drawn by
                // courseLines off the window's thread; the chart draws the short ones, animated.
                // Nothing of the chart is bound to the controller: a chart draws itself again for
                // each change, shown or not, so a hidden tab takes the figures when it is shown.
                property real results: 0
                function rebuild() {
                    results = root.controller.xMax - root.controller.xMin
                    axisX.min = root.controller.xMin
                    axisX.max = root.controller.xMax
                    axisX.startValue = root.controller.xMin
                    root.controller.scaleCourseAxis(axisY)
                    removeAllSeries()
                    const lines = root.controller.lines
                    const averages = root.controller.movingAverage
                    for (let i = 0; i < lines.length; ++i) {
                        const series = createSeries(ChartView.SeriesTypeLine, lines[i].name, axisX, axisY)
                        series.color = averages && lines[i].hasAverage ? Qt.rgba(lines[i].color.r, lines[i].color.g, lines[i].color.b, 0.35) : lines[i].color
                        series.width = lines[i].dense ? 1 : 2
                        series.pointsVisible = !lines[i].dense
                        series.visible = !lines[i].dense
                        root.controller.fillLine(series, i)
                    }
                    // Each line's personal best as a larger amber dot (one point of its own: marking
                    // a point of a long line would make Qt Charts draw every point one by one).
                    for (let b = 0; b < lines.length; ++b) {
                        const best = createSeries(ChartView.SeriesTypeScatter, lines[b].name + " Best", axisX, axisY)
                        best.color = root.controller.bestColor
                        best.borderColor = "white"
                        best.markerSize = 13
                        best.visible = !lines[b].dense
                        best.append(lines[b].bestX, lines[b].bestY)
                    }
                    if (!averages)
                        return
                    for (let j = 0; j < lines.length; ++j) {
                        if (!lines[j].hasAverage)
                            continue
                        const average = createSeries(ChartView.SeriesTypeLine, lines[j].name + " Ø5", axisX, axisY)
                        average.color = lines[j].color
                        average.width = lines[j].dense ? 1 : 3
                        average.visible = !lines[j].dense
                        root.controller.fillAverage(average, j)
                    }
                }
                // The lines take the figures while the tab is shown; a hidden tab takes them when it
                // comes into view (a chart redraws itself for each change, shown or not).
                property bool stale: true
                function refresh() {
                    if (!root.visible) {
                        stale = true
                        return
                    }
                    stale = false
                    rebuild()
                    courseLines.redraw()
                    // Labelled in the same turn where the plot area is known, so the chart is drawn
                    // once for the new lines and labels together (each drawing costs the whole chart).
                    if (plotArea.width > 0)
                        root.controller.labelCourseAxis(axisX, plotArea.width)
                    else
                        relabel.restart()
                }
                Component.onCompleted: refresh()
                Connections {
                    target: root
                    function onVisibleChanged() {
                        if (root.visible && chart.stale)
                            chart.refresh()
                    }
                }
                Connections {
                    target: root.controller
                    function onDataChanged() { chart.refresh() }
                    function onMovingAverageChanged() { chart.refresh() }
                }
                ChartSeriesView {
                    id: courseLines
                    objectName: "courseLines"
                    x: chart.plotArea.x
                    y: chart.plotArea.y
                    width: chart.plotArea.width
                    height: chart.plotArea.height
                    chart: chart
                    axisX: axisX
                    axisY: axisY
                }
                // After the range and the plot area have settled.
                Timer {
                    id: relabel
                    interval: 0
                    onTriggered: root.controller.labelCourseAxis(axisX, chart.plotArea.width)
                }
                onPlotAreaChanged: relabel.restart()
                Connections {
                    target: axisX
                    function onLabelsFontChanged() { relabel.restart() }
                }
            }

            Flow {
                objectName: "legend"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                spacing: 16
                Switch {
                    id: averageSwitch
                    objectName: "movingAverageSwitch"
                    text: "Gleitender Schnitt"
                    checked: root.controller.movingAverage
                    onToggled: root.controller.movingAverage = checked
                    font.pixelSize: Style.sp(12)
                    height: implicitHeight
                }
                Row {
                    spacing: 6
                    height: averageSwitch.height
                    Rectangle {
                        width: 10
                        height: 10
                        radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: root.controller.bestColor
                    }
                    Label {
                        text: "Bestleistung"
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: Style.sp(12)
                    }
                }
                Repeater {
                    model: root.controller.lines
                    delegate: Row {
                        required property var modelData
                        spacing: 6
                        height: averageSwitch.height
                        Rectangle {
                            width: 16
                            height: 4
                            anchors.verticalCenter: parent.verticalCenter
                            color: modelData.color
                        }
                        Label {
                            text: modelData.name
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: Style.sp(12)
                        }
                    }
                }
            }
        }

        StatTable {
            objectName: "disziplinTable"
            Layout.fillWidth: !root.wide
            Layout.preferredWidth: root.wide ? tableWidth : -1
            Layout.fillHeight: root.wide
            Layout.maximumHeight: root.wide ? -1 : root.height * 0.35
            Layout.preferredHeight: implicitHeight
            headings: ["Disziplin", "Anz.", "Ø Zehntel", "Ø letzte 10", "Best"]
            columnWidths: [110, 48, 92, 108, 64]
            rows: root.controller.disziplinRows
        }
    }
}
