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

    // Pushes a page above the main window; it closes itself with StackView.view.pop().
    function openPage(url, properties) {
        return pageStack.push(url, properties || {})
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
        anchors.fill: parent
        initialItem: MainScreen {
            id: mainScreen
        }
    }

    NoticeBar {
        id: noticeBar
    }

    // The stored results are loaded once the first frame is on screen, so the window appears at once.
    property bool firstFrameShown: false
    onFrameSwapped: {
        if (!firstFrameShown) {
            firstFrameShown = true
            mainScreen.startLoading()
        }
    }
}
