import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// The main window's page: title bar, the selected destination's screen, and the navigation drawer.
Page {
    id: root
    objectName: "mainScreen"

    property alias controller: controller
    // The destination shown first, by its label; empty: the controller's own choice.
    property string firstDestination: ""

    function startLoading() { controller.startLoading() }
    function reload() { controller.reload() }

    function showDestination(label) {
        const index = controller.destinations.findIndex(d => d.label === label)
        if (index >= 0)
            controller.select(index)
    }

    MainScreenController {
        id: controller
        provider: AppProvider
        onDestinationsChanged: root.showCurrent()
    }

    // The watched folder of the settings, imported from while the window is open; its notices at
    // the bottom of the window.
    WatchedFolderController {
        id: watchedFolder
        objectName: "watchedFolderController"
        provider: AppProvider
        onNotice: (text, kind, durationMs) => {
            const window = root.ApplicationWindow.window
            if (window && window.showNotice)
                window.showNotice(text, kind, durationMs)
        }
    }

    // The shown screen's loader. A new screen is made in the other loader and shown at once; the
    // screen left is torn down after the next frame, so making one and tearing down the other do
    // not hold the same frame.
    property Loader body: firstBody

    function showCurrent() {
        const url = controller.currentScreenUrl
        if (body.shownUrl === url && body.shownLabel === controller.currentLabel)
            return
        const leaving = body
        const next = body === firstBody ? secondBody : firstBody
        next.setSource("") // should the last one left still be there
        next.shownUrl = url
        next.shownLabel = controller.currentLabel
        next.setSource(url)
        body = next
        leaving.shownUrl = ""
        leaving.shownLabel = ""
        if (leaving.item)
            leaving.emptyAfterFrame()
    }

    Component.onCompleted: {
        if (firstDestination !== "")
            showDestination(firstDestination)
        showCurrent()
    }

    function showStoredResult(id) {
        if (body.item && body.item.selectResult)
            body.item.selectResult(id)
    }

    // PDFs dropped anywhere on the main window are imported on the "Datei öffnen" screen, where the
    // progress and the failures are shown.
    function importDropped(urls) {
        showDestination("Datei öffnen")
        if (body.item && body.item.importDropped)
            body.item.importDropped(urls)
    }

    header: ToolBar {
        Material.background: Style.primaryContainer
        Material.foreground: Style.colorOnPrimaryContainer
        RowLayout {
            anchors.fill: parent
            spacing: 0
            ToolButton {
                objectName: "menuButton"
                contentItem: MaterialIcon { name: "menu"; color: Style.colorOnPrimaryContainer }
                onClicked: drawer.open()
                ToolTip.visible: hovered
                ToolTip.text: "Navigationsmenü öffnen"
            }
            Label {
                objectName: "titleLabel"
                text: controller.currentLabel
                font.pixelSize: Style.sp(Style.titleLarge)
                color: Style.colorOnPrimaryContainer
                elide: Label.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: 8
            }
        }
    }

    component ScreenLoader: Loader {
        id: loader
        property string shownUrl
        property string shownLabel
        objectName: root.body === loader ? "screenLoader" : "leftScreenLoader"
        visible: root.body === loader
        anchors.fill: parent
        function emptyAfterFrame() {
            const window = root.Window.window
            if (!window) {
                setSource("")
                return
            }
            waitingForFrame = true
            window.update()
        }
        property bool waitingForFrame: false
        function emptyIfLeft() {
            if (root.body !== loader)
                setSource("")
        }
        Connections {
            target: loader.waitingForFrame ? root.Window.window : null
            // Emptied in a turn of its own, not while the window is still drawing.
            function onFrameSwapped() {
                loader.waitingForFrame = false
                Qt.callLater(loader.emptyIfLeft)
            }
        }
    }
    ScreenLoader { id: firstBody }
    ScreenLoader { id: secondBody }

    DropArea {
        id: dropArea
        objectName: "fileDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (drop) => {
            if (!drop.hasUrls)
                return
            drop.accept(Qt.CopyAction)
            root.importDropped(drop.urls)
        }

        Rectangle {
            anchors.fill: parent
            visible: dropArea.containsDrag
            color: "#33006E1C"
            border.color: Style.primary
            border.width: 3
            Label {
                anchors.centerIn: parent
                text: "PDF-Dateien hier ablegen"
                font.pixelSize: Style.sp(Style.titleLarge)
                color: Style.primary
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "navigationDrawer"
        width: Math.min(root.width * 0.8, 304)
        height: root.height + (root.header ? root.header.height : 0)
        y: 0
        // The keyboard starts on the shown destination; Up/Down move, Enter or Space choose.
        onOpened: {
            entries.currentIndex = controller.currentIndex
            entries.forceActiveFocus()
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Label {
                text: "Ringfolio"
                font.pixelSize: Style.sp(Style.headlineSmall)
                font.weight: Font.Bold
                color: Style.primary
                Layout.leftMargin: 28
                Layout.topMargin: 20
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.bottomMargin: 8
                height: 1
                color: Style.outlineVariant
            }

            ListView {
                id: entries
                objectName: "drawerEntries"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: controller.destinations
                keyNavigationEnabled: true
                Keys.onReturnPressed: entries.choose(entries.currentIndex)
                Keys.onEnterPressed: entries.choose(entries.currentIndex)
                Keys.onSpacePressed: entries.choose(entries.currentIndex)
                function choose(index) {
                    controller.select(index)
                    drawer.close()
                }
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    width: entries.width
                    highlighted: index === controller.currentIndex
                    leftPadding: 28
                    contentItem: RowLayout {
                        spacing: 12
                        MaterialIcon {
                            name: modelData.icon
                            color: highlighted ? Style.colorOnSecondaryContainer : Style.colorOnSurfaceVariant
                        }
                        Label {
                            text: modelData.label
                            color: highlighted ? Style.colorOnSecondaryContainer : Style.colorOnSurfaceVariant
                            font.weight: highlighted ? Font.DemiBold : Font.Normal
                            Layout.fillWidth: true
                        }
                    }
                    background: Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        radius: height / 2
                        color: highlighted ? Style.secondaryContainer
                             : hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                        // The entry the keyboard is on.
                        border.width: entry.ListView.isCurrentItem && entries.activeFocus ? 2 : 0
                        border.color: Style.primary
                    }
                    onClicked: entries.choose(index)
                }
            }
        }
    }
}
