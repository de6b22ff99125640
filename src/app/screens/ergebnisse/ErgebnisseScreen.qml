import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// The stored results: filter bar, the list (flat, or grouped by month from 21 results on) and the
// floating button that opens the manual entry. In a wide window the selected result is shown
// beside the list instead of on a page of its own. Keys: Up/Down select, Enter opens, Delete asks
// to delete, Escape/Alt+Left close the result beside the list, Ctrl+F shows the filter row.
Item {
    id: root
    objectName: "ergebnisseScreen"

    property alias controller: controller
    // Two panes only when there is something to list; an empty list keeps the whole width.
    readonly property bool twoPane: layout.wide && controller.model.resultCount > 0
    readonly property string detailUrl: "qrc:/Ringfolio/screens/ergebnisse/ErgebnisDetailScreen.qml"
    // The card the keys act on is outlined once the keys are used (not for mouse users).
    property bool keyboardUsed: false

    AdaptiveLayout {
        id: layout
        windowWidth: root.Window.width
    }

    ErgebnisseController {
        id: controller
        provider: AppProvider
        autoSelect: root.twoPane
        onNotice: (text, kind) => root.ApplicationWindow.window.showNotice(text, kind)
        onSelectionChanged: root.showSelected()
        onSelectedRowChanged: {
            if (controller.selectedRow >= 0)
                list.positionViewAtIndex(controller.selectedRow, ListView.Contain)
        }
    }

    // Other rows than before (a filter, a new result): the list from its top, the selection in view.
    Connections {
        target: controller.model
        function onRowsRenewed() {
            list.positionViewAtBeginning()
            if (controller.selectedRow >= 0)
                list.positionViewAtIndex(controller.selectedRow, ListView.Contain)
        }
    }

    onTwoPaneChanged: showSelected()
    Component.onCompleted: list.forceActiveFocus()
    onVisibleChanged: {
        if (visible)
            list.forceActiveFocus()
    }

    // A card was clicked or Enter pressed on it: beside the list when wide, else on its own page.
    function openDetail(row) {
        controller.selectRow(row)
        list.forceActiveFocus()
        if (root.twoPane)
            return
        const scheibe = controller.model.scheibeAt(row)
        if (scheibe !== undefined)
            ApplicationWindow.window.openPage(detailUrl, { scheibe: scheibe })
    }

    function openSelected() {
        if (controller.selectedRow < 0)
            return
        if (root.twoPane && detailPane.item)
            detailPane.item.focusContent()
        else
            openDetail(controller.selectedRow)
    }

    function askDelete() {
        if (controller.selectedId >= 0)
            deleteDialog.open()
    }

    // The pane beside the list shows the selected result; a new selection gets a fresh page, as
    // opening a card on a narrow window does.
    function showSelected() {
        if (!root.twoPane || controller.selectedId < 0)
            detailPane.clear()
        else
            detailPane.show(controller.selectedId, controller.selectedScheibe)
    }

    // Selects a result just stored (it shows beside the list when wide).
    function selectResult(id) {
        controller.selectResult(id)
    }

    function showManualEntry() {
        ApplicationWindow.window.openPage("qrc:/Ringfolio/screens/erfassen/ErgebnisErfassenScreen.qml")
    }

    function showFileImport() {
        const window = ApplicationWindow.window
        if (window && window.showDestination)
            window.showDestination("Datei öffnen")
    }

    Shortcut {
        sequence: "Ctrl+F"
        enabled: root.visible
        onActivated: {
            controller.showFilter = true
            disciplineFilter.focusField()
        }
    }
    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        enabled: root.visible && root.twoPane && controller.selectedId >= 0
        onActivated: {
            controller.clearSelection()
            list.forceActiveFocus()
        }
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "listDeleteDialog"
        title: "Ergebnis löschen?"
        message: "Das Ergebnis und alle zugehörigen Serien und Treffer werden unwiderruflich gelöscht."
        actionText: "Löschen"
        onConfirmed: controller.deleteSelected()
        onClosed: list.forceActiveFocus()
    }

    Item {
        id: listPane
        objectName: "listPane"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: root.twoPane ? layout.listPaneWidth : parent.width

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Filter bar
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.topMargin: 4
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "filterButton"
                    flat: true
                    text: controller.showFilter ? "Filter ausblenden" : "Filter"
                    icon.width: 0
                    leftPadding: 12
                    rightPadding: 12
                    contentItem: Row {
                        spacing: 8
                        MaterialIcon {
                            name: controller.showFilter ? "filter_list_off" : "filter_list"
                            size: 18
                            color: Style.primary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: controller.showFilter ? "Filter ausblenden" : "Filter"
                            color: Style.primary
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    onClicked: controller.toggleFilter()
                }
            }

            RowLayout {
                objectName: "filterRow"
                visible: controller.showFilter
                spacing: 12
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8

                LabeledDropdown {
                    id: disciplineFilter
                    objectName: "disciplineFilter"
                    label: "Disziplin"
                    model: controller.disciplineEntries
                    currentIndex: controller.disciplineIndex
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onActivated: (index) => controller.chooseDiscipline(index)
                }
                LabeledDropdown {
                    objectName: "shooterFilter"
                    label: "Schütze"
                    model: controller.shooterEntries
                    currentIndex: controller.shooterIndex
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onActivated: (index) => controller.chooseShooter(index)
                }
            }

            // Stored results that cannot be read are left out of the list; this line says so,
            // above an otherwise empty list too. The details are in the log.
            Rectangle {
                objectName: "unreadableNotice"
                visible: controller.unreadableNotice !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.bottomMargin: 4
                implicitHeight: unreadableRow.implicitHeight + 16
                radius: 8
                color: Style.surfaceTint
                border.color: Style.outlineVariant

                RowLayout {
                    id: unreadableRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    MaterialIcon {
                        name: "warning"
                        size: 18
                        color: Style.partial
                    }
                    Label {
                        objectName: "unreadableText"
                        text: controller.unreadableNotice
                        color: Style.colorOnSurfaceVariant
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // The list first: the states below lie above it, so that their buttons take the clicks.
                ListView {
                    id: list
                    objectName: "resultList"
                    anchors.fill: parent
                    clip: true
                    model: controller.model
                    reuseItems: true
                    // Space below the last card, so that the add button never covers it.
                    footer: Item { height: 16 + addButton.height + 16 }
                    ScrollBar.vertical: ScrollBar {}
                    // The selection moves by the controller, which skips the month headers.
                    keyNavigationEnabled: false
                    currentIndex: controller.selectedRow
                    highlightFollowsCurrentItem: false
                    activeFocusOnTab: true
                    Keys.onUpPressed: { root.keyboardUsed = true; controller.moveSelection(-1) }
                    Keys.onDownPressed: { root.keyboardUsed = true; controller.moveSelection(1) }
                    Keys.onReturnPressed: { root.keyboardUsed = true; root.openSelected() }
                    Keys.onEnterPressed: { root.keyboardUsed = true; root.openSelected() }
                    Keys.onDeletePressed: { root.keyboardUsed = true; root.askDelete() }

                    // Each row creates only what it shows: a month header or a result card.
                    delegate: Loader {
                        id: row
                        required property int index
                        required property bool isHeader
                        required property string title
                        required property string subtitle
                        required property string dateText
                        required property string circleText
                        required property string scoreText
                        required property bool expanded
                        required property bool sumsDisagree

                        width: list.width
                        sourceComponent: isHeader ? headerRow : cardRow

                        Component {
                            id: headerRow
                            ExpandableSection {
                                width: row.width
                                autoToggle: false
                                title: row.title
                                subtitle: row.subtitle
                                expanded: row.expanded
                                titleWeight: 600
                                onToggled: controller.model.toggleGroup(row.index)
                            }
                        }

                        Component {
                            id: cardRow
                            Item {
                                width: row.width
                                height: card.height + 8
                                ScheibeCard {
                                    id: card
                                    x: 12
                                    y: 4
                                    width: parent.width - 24
                                    discipline: row.title
                                    shooter: row.subtitle
                                    dateText: row.dateText
                                    circleText: row.circleText
                                    scoreText: row.scoreText
                                    sumsDisagree: row.sumsDisagree
                                    selected: root.twoPane && row.index === controller.selectedRow
                                    keyFocus: root.keyboardUsed && list.activeFocus && row.index === controller.selectedRow
                                    onClicked: {
                                        root.keyboardUsed = false
                                        root.openDetail(row.index)
                                    }
                                }
                            }
                        }
                    }
                }

                // Until the stored results have been read: busy, not "empty".
                ColumnLayout {
                    objectName: "loadingState"
                    anchors.centerIn: parent
                    visible: controller.loading
                    spacing: 12

                    BusyIndicator {
                        objectName: "loadingIndicator"
                        running: controller.loading
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Label {
                        objectName: "loadingText"
                        text: "Ergebnisse werden geladen …"
                        color: Style.colorOnSurfaceVariant
                        Layout.alignment: Qt.AlignHCenter
                    }
                }

                ColumnLayout {
                    objectName: "emptyState"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 480)
                    visible: controller.model.resultCount === 0 && !controller.loading && controller.loadError === ""
                    spacing: 12

                    Label {
                        objectName: "emptyText"
                        text: "Keine Ergebnisse vorhanden"
                        color: Style.colorOnSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    // With nothing stored at all (not just filtered away): how results get in.
                    Label {
                        objectName: "emptyHint"
                        visible: controller.nothingStored
                        text: "PDF-Datei hierher ziehen, eine Datei öffnen oder ein Ergebnis erfassen"
                        color: Style.colorOnSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Flow {
                        visible: controller.nothingStored
                        spacing: 12
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: parent.width
                        Layout.preferredWidth: openFileButton.implicitWidth + addEntryButton.implicitWidth + spacing
                        Button {
                            id: openFileButton
                            objectName: "emptyOpenFileButton"
                            text: "Datei öffnen"
                            onClicked: root.showFileImport()
                        }
                        Button {
                            id: addEntryButton
                            objectName: "emptyAddButton"
                            text: "Ergebnis erfassen"
                            highlighted: true
                            onClicked: root.showManualEntry()
                        }
                    }
                }

                // The stored results could not be read: say why, name the file, offer to try again.
                // Imports and manual entry are refused meanwhile, so the file stays as it is.
                ColumnLayout {
                    objectName: "loadErrorState"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 560)
                    visible: controller.loadError !== "" && !controller.loading
                    spacing: 12

                    MaterialIcon {
                        name: "error_outline"
                        size: 48
                        color: Style.error
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Label {
                        text: "Die gespeicherten Ergebnisse konnten nicht gelesen werden."
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "loadErrorText"
                        text: controller.loadError
                        color: Style.colorOnSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        text: "Die Datei bleibt unverändert. Importieren und Erfassen sind gesperrt, bis sie gelesen werden kann."
                        color: Style.colorOnSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "retryLoadButton"
                        text: "Erneut versuchen"
                        highlighted: true
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: controller.retryLoading()
                    }
                }
            }
        }

        FloatingButton {
            id: addButton
            objectName: "addButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            iconName: "add"
            toolTipText: "Ergebnis erfassen"
            onClicked: root.showManualEntry()
        }
    }

    Rectangle {
        objectName: "paneDivider"
        visible: root.twoPane
        anchors.left: listPane.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Style.outlineVariant
    }

    // The selected result's page is built in the background, a little in each frame, as it is too
    // much for one; the page shown so far stays until the new one is complete, unless its result
    // has been deleted.
    Item {
        id: detailPane
        objectName: "detailPane"
        // The page shown and the id of its result (-1: none).
        readonly property Item item: shown && shown.item && shown.item.controller.stored ? shown.item : null
        property var shownId: -1
        property Loader shown: null
        // The id of the result whose page is being built (-1: none).
        property var buildingId: -1
        readonly property Loader spare: shown === firstPage ? secondPage : firstPage

        visible: root.twoPane
        anchors.left: listPane.right
        anchors.leftMargin: 1
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        function show(id, scheibe) {
            if (id === buildingId)
                return
            if (id === shownId && item) {
                spare.setSource("")
                buildingId = -1
                return
            }
            buildingId = id
            // Created at its final size, so its tab bar lays out once and its marker sits right.
            spare.setSource(root.detailUrl, { scheibe: scheibe, width: width, height: height })
        }

        function clear() {
            shown = null
            shownId = -1
            buildingId = -1
            firstPage.setSource("")
            secondPage.setSource("")
        }

        // Called once a page is complete: built, and its result's series read (or failed to read),
        // so the page never shows half its content. Its layout runs before the frame that shows it.
        function built(page) {
            if (page === shown || !page.complete)
                return
            const old = shown
            // The keyboard stays in the result pane when it was there.
            const hadFocus = old !== null && old.item !== null && old.item.activeFocus
            shown = page
            shownId = buildingId
            buildingId = -1
            if (old)
                old.setSource("")
            if (hadFocus)
                page.item.focusContent()
        }

        Loader {
            id: firstPage
            anchors.fill: parent
            asynchronous: true
            visible: detailPane.shown === firstPage && detailPane.item !== null
            readonly property bool complete: status === Loader.Ready && item !== null && item.controller.settled
            onCompleteChanged: detailPane.built(firstPage)
        }
        Loader {
            id: secondPage
            anchors.fill: parent
            asynchronous: true
            visible: detailPane.shown === secondPage && detailPane.item !== null
            readonly property bool complete: status === Loader.Ready && item !== null && item.controller.settled
            onCompleteChanged: detailPane.built(secondPage)
        }
    }

    Connections {
        target: detailPane.shown ? detailPane.shown.item : null
        ignoreUnknownSignals: true
        // Closed from inside (after a deletion the next card is already selected).
        function onDismissed() {
            if (detailPane.shownId === controller.selectedId)
                controller.clearSelection()
            list.forceActiveFocus()
        }
    }

    Label {
        objectName: "noSelectionText"
        visible: root.twoPane && controller.selectedId < 0
        anchors.centerIn: detailPane
        text: "Ergebnis in der Liste auswählen"
        color: Style.colorOnSurfaceVariant
    }
}
