import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// The stored results: filter bar, the list (flat, or grouped by month from 21 results on) and the
// floating button that opens the manual entry.
Item {
    id: root
    objectName: "ergebnisseScreen"

    property alias controller: controller

    ErgebnisseController {
        id: controller
        provider: AppProvider
    }

    function openDetail(row) {
        const scheibe = controller.model.scheibeAt(row)
        if (scheibe !== undefined)
            ApplicationWindow.window.openPage("qrc:/Ringfolio/screens/ergebnisse/ErgebnisDetailScreen.qml",
                                              { scheibe: scheibe })
    }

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

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: controller.model.resultCount === 0
                text: "Keine Ergebnisse vorhanden"
                color: Style.colorOnSurfaceVariant
            }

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
                                onClicked: root.openDetail(row.index)
                            }
                        }
                    }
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
        onClicked: ApplicationWindow.window.openPage("qrc:/Ringfolio/screens/erfassen/ErgebnisErfassenScreen.qml")
    }
}
