import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// "Trefferbild": every positioned shot of the filtered results on one target per target type, with
// the combined mean point of impact, mean-radius and covering circles and the offset in words; the
// chips choose the most recent 5, 10 or 20 results or all. The picture is made off the UI thread;
// the last one stays until the next is ready.
Item {
    id: root
    readonly property bool wide: width >= AdaptiveLayout.Breakpoint
    readonly property alias controller: pictures

    ShotPictureController {
        id: pictures
        provider: AppProvider
    }

    EmptyState { visible: pictures.empty }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        visible: !pictures.empty

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [{ text: "letzte 5", last: 5 }, { text: "letzte 10", last: 10 },
                        { text: "letzte 20", last: 20 }, { text: "alle", last: 0 }]
                delegate: SelectableChip {
                    required property var modelData
                    objectName: "lastChip" + modelData.last
                    text: modelData.text
                    selected: pictures.last === modelData.last
                    onClicked: pictures.last = modelData.last
                }
            }
            BusyIndicator {
                objectName: "pictureBusy"
                running: pictures.busy && pictures.ready
                visible: running
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
            }
            Item { Layout.fillWidth: true }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: !pictures.ready
                visible: running
            }
            Label {
                objectName: "noPositions"
                anchors.centerIn: parent
                visible: pictures.ready && pictures.targets.length === 0
                text: "Keine Ergebnisse mit Trefferpositionen"
                color: Style.colorOnSurfaceVariant
                font.pixelSize: Style.sp(Style.bodyLarge)
            }

            Flickable {
                id: flick
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: grid.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                GridLayout {
                    id: grid
                    width: flick.width
                    // Two types side by side on a wide window; one type beside its numbers.
                    readonly property int targetCount: pictures.targets.length
                    readonly property bool beside: root.wide && targetCount === 1
                    readonly property int across: root.wide ? Math.max(1, Math.min(2, targetCount)) : 1
                    readonly property real cellWidth: (width - columnSpacing * (across - 1)) / across
                    // Room for the target: the cell's width, the visible height less the texts.
                    readonly property real side: Math.max(200, Math.min(beside ? cellWidth - Style.sp(320) : cellWidth,
                                                                        flick.height - (beside ? 0 : Style.sp(110))))
                    columns: across
                    columnSpacing: 16
                    rowSpacing: 16

                    Repeater {
                        model: pictures.targets
                        delegate: GridLayout {
                            id: cell
                            required property var modelData
                            required property int index
                            objectName: "pictureCell"
                            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
                            columns: grid.beside ? 2 : 1
                            columnSpacing: 24
                            rowSpacing: 4

                            ShotPictureView {
                                objectName: "shotPicture"
                                controller: pictures
                                index: cell.index
                                Layout.preferredWidth: grid.side
                                Layout.preferredHeight: grid.side
                                Layout.alignment: Qt.AlignHCenter
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.alignment: grid.beside ? Qt.AlignTop : Qt.AlignHCenter
                                Layout.maximumWidth: grid.beside ? Style.sp(300) : grid.side
                                Label {
                                    text: cell.modelData.title
                                    font.pixelSize: Style.sp(Style.titleMedium)
                                    font.weight: Font.Medium
                                }
                                Label {
                                    text: cell.modelData.counts
                                    color: Style.colorOnSurfaceVariant
                                }
                                Label {
                                    objectName: "offsetText"
                                    text: cell.modelData.offset
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.WordWrap
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: cell.modelData.figures
                                    color: Style.colorOnSurfaceVariant
                                    wrapMode: Text.WordWrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
