import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ringfolio

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1100
    height: 760
    minimumWidth: 420
    minimumHeight: 480
    visible: true
    // The window list and the task bar name the screen shown.
    title: mainScreen.controller.currentLabel + " – Ringfolio"

    Material.theme: Material.Light
    Material.primary: Style.primary
    Material.accent: Style.primary
    Material.background: Style.surface
    font.pixelSize: 14 * Style.textScale
    // Material writes button captions in capitals; the texts are shown as written ("Abbrechen").
    font.capitalization: Font.MixedCase

    // Sheets named on the command line (`ringfolio FILE.pdf…`), imported once the window is up.
    property var startupFiles: []

    readonly property string manualEntryUrl: "qrc:/Ringfolio/screens/erfassen/ErgebnisErfassenScreen.qml"

    // Pushes a page above the main window; it closes itself with StackView.view.pop().
    function openPage(url, properties) {
        return pageStack.push(url, properties || {})
    }

    // Closes the pages above the main window and shows the destination with this label.
    function showDestination(label) {
        if (pageStack.depth > 1)
            pageStack.pop(null)
        mainScreen.showDestination(label)
    }

    // A result stored by hand: the results list selects it (beside the list when wide).
    function showStoredResult(id) {
        mainScreen.showStoredResult(id)
    }

    function openManualEntry() {
        if (pageStack.currentItem && pageStack.currentItem.objectName === "ergebnisErfassenScreen")
            return
        openPage(manualEntryUrl)
    }

    Shortcut {
        sequence: "Ctrl+O"
        onActivated: window.showDestination("Datei öffnen")
    }
    Shortcut {
        sequence: "Ctrl+N"
        onActivated: window.openManualEntry()
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.showDestination("Einstellungen")
    }
    Shortcut {
        sequence: "F5"
        onActivated: mainScreen.reload()
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Qt.quit()
    }

    // kind: "success", "error", "partial" or "info"; durationMs: 0 or absent = 4 seconds
    function showNotice(text, kind, durationMs) {
        noticeBar.show(text, kind, durationMs || 0)
    }

    function hideNotice() {
        noticeBar.hide()
    }

    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: MainScreen {
            id: mainScreen
            // Started with sheets to import: the window opens on the screen that shows their
            // progress, without building the results list first.
            firstDestination: window.startupFiles.length > 0 ? "Datei öffnen" : ""
        }
    }

    NoticeBar {
        id: noticeBar
        objectName: "noticeBar"
    }

    // The stored results are loaded once the first frame is on screen, so the window appears at once.
    property bool firstFrameShown: false
    onFrameSwapped: {
        if (!firstFrameShown) {
            firstFrameShown = true
            mainScreen.startLoading()
            if (startupFiles.length > 0)
                mainScreen.importDropped(startupFiles)
        }
    }
}
