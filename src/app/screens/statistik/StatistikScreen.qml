import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// How the filtered results develop: per discipline over time, results and shots per month, and
// where their shots lie.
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
            // Equal shares where the four fit whole; otherwise each as wide as its text, and the
            // bar scrolls sideways (no "…" in a tab's name).
            component StatTab: TabButton {
                width: Math.max(implicitWidth, root.width / tabs.count)
            }
            StatTab { text: "Verlauf" }
            StatTab { text: "Ergebnisse/Monat" }
            StatTab { text: "Schüsse/Monat" }
            StatTab { text: "Trefferbild" }
        }

        StackLayout {
            id: pages
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            VerlaufTab {
                objectName: "verlaufTab"
                controller: controller
            }
            // The month tabs are built when first shown: the first frame only needs the course. (Inside
            // them "controller" would name the tab's own property, hence root.controller.)
            Loader {
                property bool shown: tabs.currentIndex === 1
                active: shown
                onShownChanged: if (shown) active = true
                sourceComponent: MonatTab {
                    objectName: "monatErgebnisseTab"
                    controller: root.controller
                    barColor: Style.primary
                    leftReserve: 28
                    valueHeading: "Ergebnisse"
                }
            }
            Loader {
                property bool shown: tabs.currentIndex === 2
                active: shown
                onShownChanged: if (shown) active = true
                sourceComponent: MonatTab {
                    objectName: "monatSchuesseTab"
                    controller: root.controller
                    shots: true
                    barColor: Style.secondary
                    leftReserve: 36
                    valueHeading: "Schüsse"
                }
            }
            // Reads the shots of the filtered results only once it is shown.
            Loader {
                property bool shown: tabs.currentIndex === 3
                active: shown
                onShownChanged: if (shown) active = true
                sourceComponent: TrefferbildTab {
                    objectName: "trefferbildTab"
                }
            }
        }
    }

    // Until the first figures are made (off the window's thread) the course and month tabs show
    // that they are working; the shot picture has its own.
    BusyIndicator {
        objectName: "statistikBusy"
        x: pages.x + (pages.width - width) / 2
        y: pages.y + (pages.height - height) / 2
        running: !controller.ready && tabs.currentIndex < 3
        visible: running
    }
}
