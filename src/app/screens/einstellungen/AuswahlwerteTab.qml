import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Auswahlwerte": the option lists of the manual entry. Every change is stored at once.
SettingsScrollView {
    id: root
    required property EinstellungenController controller
    property alias addDialog: addDialog

    OptionsCard {
        objectName: "shooterCard"
        heading: "Schütze"
        listName: "shooter"
        entries: root.controller.shooterOptions
        onAddRequested: addDialog.openFor(listName, heading)
        onDeleteRequested: (index) => root.controller.deleteOptionNamed(listName, index)
        onMoveRequested: (from, to) => root.controller.reorderNamed(listName, from, to)
    }
    OptionsCard {
        objectName: "disciplineCard"
        heading: "Disziplin"
        listName: "discipline"
        entries: root.controller.disciplineOptions
        onAddRequested: addDialog.openFor(listName, heading)
        onDeleteRequested: (index) => root.controller.deleteOptionNamed(listName, index)
        onMoveRequested: (from, to) => root.controller.reorderNamed(listName, from, to)
    }
    OptionsCard {
        objectName: "scoringCard"
        heading: "Wertungsart"
        listName: "scoring"
        entries: root.controller.scoringOptions
        onAddRequested: addDialog.openFor(listName, heading)
        onDeleteRequested: (index) => root.controller.deleteOptionNamed(listName, index)
        onMoveRequested: (from, to) => root.controller.reorderNamed(listName, from, to)
    }
    Label {
        text: "Erster Eintrag = Standardwert.\nZiehen zum Umsortieren."
        font.pixelSize: Style.sp(Style.bodySmall)
        color: Style.grey600
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.topMargin: 4
    }

    AddOptionDialog {
        id: addDialog
        objectName: "addOptionDialog"
        parent: Overlay.overlay
        onAdded: (list, text) => root.controller.addOptionNamed(list, text)
    }
}
