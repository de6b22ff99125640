import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// The settings: "Allgemein" (saved together) and "Auswahlwerte" (stored at each change). The main
// window's title bar reads "Einstellungen"; the screen has none of its own.
Item {
    id: root
    objectName: "einstellungenScreen"
    property alias controller: controller
    property alias currentTab: tabs.currentIndex
    property alias auswahlwerte: auswahlwerte
    // Looked up here: inside the controller's handlers the attached property would belong to the
    // controller, which is no item and has no window.
    readonly property var appWindow: ApplicationWindow.window

    EinstellungenController {
        id: controller
        provider: AppProvider
        onNotice: (text, kind) => root.appWindow.showNotice(text, kind)
    }

    Shortcut {
        sequence: StandardKey.Save
        enabled: tabs.currentIndex === 0
        onActivated: controller.save()
    }

    TabBar {
        id: tabs
        objectName: "settingsTabs"
        anchors.left: parent.left
        anchors.right: parent.right
        Material.accent: Style.primary
        TabButton { text: "Allgemein" }
        TabButton { text: "Auswahlwerte" }
    }

    StackLayout {
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: tabs.currentIndex

        AllgemeinTab {
            objectName: "allgemeinTab"
            controller: controller
        }
        AuswahlwerteTab {
            id: auswahlwerte
            objectName: "auswahlwerteTab"
            controller: controller
        }
    }
}
