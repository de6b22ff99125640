import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A German date picker: month pages with arrows, days outside the bounds not choosable.
// Months are 1-12 in the interface; bounds are "yyyy-MM-dd".
Dialog {
    id: root
    property int year: 2000
    property int month: 1
    property int day: 1
    property string minimumDay: "1900-01-01"
    property string maximumDay: "2999-12-31"
    signal picked(int year, int month, int day)

    // Shown month (1-12) and the day chosen so far.
    property int shownYear: year
    property int shownMonth: month
    property int chosenYear: year
    property int chosenMonth: month
    property int chosenDay: day

    readonly property var germanLocale: Qt.locale("de_DE")

    function isoOf(y, m, d) {
        return String(y).padStart(4, "0") + "-" + String(m).padStart(2, "0") + "-" + String(d).padStart(2, "0")
    }
    function choosable(y, m, d) {
        const iso = isoOf(y, m, d)
        return iso >= minimumDay && iso <= maximumDay
    }
    function openAt(y, m, d) {
        year = y; month = m; day = d
        shownYear = y; shownMonth = m
        chosenYear = y; chosenMonth = m; chosenDay = d
        open()
    }
    function step(delta) {
        let m = shownMonth + delta
        let y = shownYear
        if (m < 1) { m = 12; y -= 1 }
        if (m > 12) { m = 1; y += 1 }
        shownMonth = m
        shownYear = y
    }
    readonly property bool canGoBack: isoOf(shownYear, shownMonth, 1) > minimumDay.substring(0, 8) + "01"
    readonly property bool canGoForward: isoOf(shownYear, shownMonth, 1) < maximumDay.substring(0, 8) + "01"

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 8
    title: "Datum auswählen"
    onAccepted: picked(chosenYear, chosenMonth, chosenDay)

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened
        onActivated: root.accept()
    }

    contentItem: ColumnLayout {
        spacing: 8

        Label {
            objectName: "chosenDateText"
            text: new Date(root.chosenYear, root.chosenMonth - 1, root.chosenDay)
                      .toLocaleDateString(root.germanLocale, "ddd, d. MMMM yyyy")
            font.pixelSize: Style.sp(Style.titleLarge)
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            IconButton {
                objectName: "previousMonth"
                iconName: "chevron_left"
                toolTipText: "Vorheriger Monat"
                enabled: root.canGoBack
                onClicked: root.step(-1)
            }
            Label {
                objectName: "monthTitle"
                text: root.germanLocale.standaloneMonthName(root.shownMonth - 1) + " " + root.shownYear
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "nextMonth"
                iconName: "chevron_right"
                toolTipText: "Nächster Monat"
                enabled: root.canGoForward
                onClicked: root.step(1)
            }
        }
        DayOfWeekRow {
            locale: root.germanLocale
            Layout.fillWidth: true
            delegate: Label {
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                color: Style.colorOnSurfaceVariant
                font.pixelSize: Style.sp(Style.bodySmall)
            }
        }
        MonthGrid {
            id: grid
            objectName: "monthGrid"
            locale: root.germanLocale
            year: root.shownYear
            month: root.shownMonth - 1
            Layout.fillWidth: true
            Layout.preferredWidth: 7 * 40
            delegate: Item {
                id: cell
                required property var model
                readonly property bool inMonth: model.month === grid.month
                readonly property bool allowed: inMonth && root.choosable(model.year, model.month + 1, model.day)
                readonly property bool chosen: inMonth && model.year === root.chosenYear
                                               && model.month + 1 === root.chosenMonth && model.day === root.chosenDay
                implicitWidth: 40
                implicitHeight: 40
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: cell.chosen ? Style.primary : "transparent"
                    border.width: cell.model.today && !cell.chosen ? 1 : 0
                    border.color: Style.primary
                }
                Label {
                    anchors.centerIn: parent
                    text: cell.model.day
                    visible: cell.inMonth
                    color: cell.chosen ? Style.colorOnPrimary : cell.allowed ? Style.colorOnSurface : Style.grey
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.allowed
                    onClicked: {
                        root.chosenYear = cell.model.year
                        root.chosenMonth = cell.model.month + 1
                        root.chosenDay = cell.model.day
                    }
                }
            }
        }
    }

    footer: DialogButtonRow {
        dialog: root
    }
}
