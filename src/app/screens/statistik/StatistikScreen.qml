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
    // The tab whose page is in view: the chosen one once its page is made.
    readonly property alias shownTab: pages.currentIndex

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

        // The chosen tab's page once it is made: the month charts and the shot picture are made
        // in the background when first chosen, and until then the page shown before stays in view.
        StackLayout {
            id: pages
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: 0

            function showChosen() {
                const chosen = tabs.currentIndex
                const page = [verlauf, ergebnisse, schuesse, trefferbild][chosen]
                if (page === verlauf || page.status === Loader.Ready)
                    currentIndex = chosen
            }
            Connections {
                target: tabs
                function onCurrentIndexChanged() { pages.showChosen() }
            }

            VerlaufTab {
                id: verlauf
                objectName: "verlaufTab"
                controller: controller
            }
            // Inside the month tabs "controller" would name the tab's own property, hence root.controller.
            Loader {
                id: ergebnisse
                property bool chosen: tabs.currentIndex === 1
                active: chosen
                onChosenChanged: if (chosen) active = true
                asynchronous: true
                onLoaded: pages.showChosen()
                sourceComponent: MonatTab {
                    objectName: "monatErgebnisseTab"
                    controller: root.controller
                    barColor: Style.primary
                    leftReserve: 28
                    valueHeading: "Ergebnisse"
                }
            }
            Loader {
                id: schuesse
                property bool chosen: tabs.currentIndex === 2
                active: chosen
                onChosenChanged: if (chosen) active = true
                asynchronous: true
                onLoaded: pages.showChosen()
                sourceComponent: MonatTab {
                    objectName: "monatSchuesseTab"
                    controller: root.controller
                    shots: true
                    barColor: Style.secondary
                    leftReserve: 36
                    valueHeading: "Schüsse"
                }
            }
            // Reads the shots of the filtered results only once it is chosen.
            Loader {
                id: trefferbild
                property bool chosen: tabs.currentIndex === 3
                active: chosen
                onChosenChanged: if (chosen) active = true
                asynchronous: true
                onLoaded: pages.showChosen()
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
        running: !controller.ready && pages.currentIndex < 3
        visible: running
    }
}
