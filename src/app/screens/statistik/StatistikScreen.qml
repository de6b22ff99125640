import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// How the filtered results develop: per discipline over time, results and shots per month.
Item {
    id: root
    objectName: "statistikScreen"

    property alias controller: controller
    property alias currentTab: tabs.currentIndex

    StatistikController {
        id: controller
        provider: AppProvider
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TabBar {
            id: tabs
            objectName: "statistikTabs"
            Layout.fillWidth: true
            Material.background: Style.primaryContainer
            Material.accent: Style.primary
            Material.foreground: Style.colorOnPrimaryContainer
            TabButton { text: "Verlauf" }
            TabButton { text: "Ergebnisse/Monat" }
            TabButton { text: "Schüsse/Monat" }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            VerlaufTab {
                objectName: "verlaufTab"
                controller: controller
            }
            MonatTab {
                objectName: "monatErgebnisseTab"
                controller: controller
                values: controller.resultCounts
                axisMax: controller.resultAxisMax
                axisStep: controller.resultAxisStep
                barColor: Style.primary
                leftReserve: 28
                valueHeading: "Ergebnisse"
                rows: controller.resultMonthRows
            }
            MonatTab {
                objectName: "monatSchuesseTab"
                controller: controller
                values: controller.shotCounts
                axisMax: controller.shotAxisMax
                axisStep: controller.shotAxisStep
                barColor: Style.secondary
                leftReserve: 36
                valueHeading: "Schüsse"
                rows: controller.shotMonthRows
            }
        }
    }
}
