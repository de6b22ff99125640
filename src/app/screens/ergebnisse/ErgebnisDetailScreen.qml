import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt.labs.platform as Platform
import Ringfolio

// One stored result, opened from the results list: overview, series, attachment and, for
// developers, the raw database rows.
SubPage {
    id: root
    objectName: "ergebnisDetailScreen"

    // The Scheibe the screen is opened for (from ErgebnisseListModel.scheibeAt).
    property var scheibe
    property alias controller: controller
    property alias currentTab: tabs.currentIndex

    title: controller.title

    ErgebnisDetailController {
        id: controller
        provider: AppProvider
        scheibe: root.scheibe
        onCloseRequested: root.close()
        onNotice: (text, kind) => root.ApplicationWindow.window.showNotice(text, kind)
        // A new set of tabs starts again at the first one.
        onTabsChanged: tabs.currentIndex = 0
    }

    actions: [
        IconButton {
            id: printButton
            objectName: "printButton"
            iconName: "print"
            toolTipText: "Drucken / als PDF speichern"
            iconColor: Style.colorOnPrimaryContainer
            enabled: printing.ready && !printing.busy
            // Without a printer dialog in this build, straight to the file.
            onClicked: printing.canPrint ? printMenu.popup(printButton, 0, printButton.height) : pdfDialog.openInLastFolder()

            Menu {
                id: printMenu
                objectName: "printMenu"
                MenuItem {
                    objectName: "savePdfItem"
                    text: "Als PDF speichern …"
                    onTriggered: pdfDialog.openInLastFolder()
                }
                MenuItem {
                    objectName: "printItem"
                    text: "Drucken …"
                    onTriggered: printing.print()
                }
            }
        },
        IconButton {
            objectName: "deleteButton"
            iconName: "delete"
            toolTipText: "Ergebnis löschen"
            iconColor: Style.colorOnPrimaryContainer
            onClicked: deleteDialog.open()
        }
    ]

    ErgebnisDruckController {
        id: printing
        detail: controller
        onNotice: (text, kind) => root.ApplicationWindow.window.showNotice(text, kind)
    }

    FileChooser {
        id: pdfDialog
        objectName: "printPdfDialog"
        purpose: "printSheet"
        title: "Als PDF speichern"
        fileMode: Platform.FileDialog.SaveFile
        fallbackFolder: printing.proposedFolder
        proposedName: printing.proposedName
        nameFilters: ["PDF-Dokument (*.pdf)"]
        onAccepted: printing.saveTo(file)
    }

    headerExtension: TabBar {
        id: tabs
        objectName: "detailTabs"
        // Tab buttons the repeater has finished (a button joins the bar before it is finished).
        property int buttonsMade: 0
        width: parent.width
        Material.background: Style.primaryContainer
        Material.accent: Style.primary
        Material.foreground: Style.colorOnPrimaryContainer
        // The tabs built when first chosen. Handled here, not by Connections inside those tabs:
        // while the page was being built under load, such a Connections could meet the bar
        // before it was complete and warn that it had no such signal.
        onCurrentIndexChanged: {
            if (serienTab)
                Qt.callLater(serienTab.activateIfChosen)
            if (anhang && currentIndex === 2)
                anhang.active = true
        }
        Repeater {
            model: controller.tabs
            // Built in the background, the buttons may arrive in any order; the page opens on
            // the first tab whatever came first.
            onItemAdded: {
                ++tabs.buttonsMade
                tabs.currentIndex = 0
            }
            onItemRemoved: --tabs.buttonsMade
            delegate: TabButton {
                required property string modelData
                text: modelData
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex

        UebersichtTab {
            controller: controller
        }
        // Built once its tab is first shown, not with the page: a result selected in the list then
        // builds only what it shows.
        Loader {
            id: serienTab
            objectName: "serienTabLoader"
            active: false
            sourceComponent: SerienTab {
                controller: root.controller
            }
            // Looked at once the change has settled and every tab button is made: while the
            // buttons are made in the background, one that arrives before the first moves the
            // current index to 1 until the page turns back to the first tab, which must not build
            // this one.
            function activateIfChosen() {
                if (tabs.currentIndex === 1 && tabs.buttonsMade === controller.tabs.length)
                    active = true
            }
        }
        AnhangTab {
            id: anhang
            scheibe: root.scheibe
        }
        Loader {
            id: dbTab
            objectName: "dbTabLoader"
            // Built only in developer mode, when the tab exists.
            active: controller.tabs.length > 3
            sourceComponent: DbTab {
                scheibe: root.scheibe
                onEdited: controller.reload()
                onCloseRequested: root.close()
            }
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: "Ergebnis löschen?"
        message: "Das Ergebnis und alle zugehörigen Serien und Treffer werden unwiderruflich gelöscht."
        actionText: "Löschen"
        onConfirmed: controller.requestDelete()
    }
}
