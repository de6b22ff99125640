import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// "DB": the stored rows of the result, its series and shots, single values edited in place while
// "DB-Werte editierbar" is on, and re-parsing the result from its PDF.
Flickable {
    id: root
    property alias controller: controller
    property var scheibe
    property alias editDialog: editDialog
    property alias reparseDialog: reparseDialog
    // The detail screen reads its series again / closes.
    signal edited()
    signal closeRequested()
    // Looked up here: inside the controller's handlers the attached property would belong to the
    // controller, which is no item and has no window.
    readonly property var appWindow: ApplicationWindow.window

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    DbTabController {
        id: controller
        provider: AppProvider
        scheibe: root.scheibe
        onNotice: (text, kind) => root.appWindow.showNotice(text, kind)
        onEdited: {
            editDialog.close()
            root.edited()
        }
        onEditFailed: (message) => editDialog.error = message
        onCloseRequested: root.closeRequested()
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0

        Button {
            objectName: "reparseButton"
            Layout.fillWidth: true
            flat: false
            Material.background: "transparent"
            Material.elevation: 0
            enabled: controller.reparseEnabled
            Accessible.name: controller.reparseLabel
            onClicked: reparseDialog.open()
            background: Rectangle {
                implicitHeight: 40
                radius: height / 2
                color: "transparent"
                border.width: parent.visualFocus ? 2 : 1
                border.color: parent.visualFocus ? Style.primary
                            : controller.reparseEnabled ? Style.outline : Style.outlineVariant
            }
            contentItem: Item {
                implicitWidth: reparseRow.implicitWidth
                implicitHeight: reparseRow.implicitHeight
                Row {
                    id: reparseRow
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        name: "refresh"
                        size: 18
                        color: controller.reparseEnabled ? Style.primary : Style.grey
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        objectName: "reparseLabel"
                        text: controller.reparseLabel
                        color: controller.reparseEnabled ? Style.primary : Style.grey
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        DbSection {
            objectName: "scheibeSection"
            Layout.topMargin: 16
            heading: controller.scheibeTitle
            rows: controller.scheibeRows
            onEditRequested: (key, text) => editDialog.openFor("scheiben", controller.scheibeId, key, text)
        }

        BusyIndicator {
            visible: controller.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
        }

        Repeater {
            model: controller.serien
            delegate: ColumnLayout {
                id: serieBlock
                required property var modelData
                required property int index
                objectName: "serie" + index
                spacing: 0
                Layout.fillWidth: true
                Layout.topMargin: 12

                DbSection {
                    objectName: "serieSection"
                    heading: serieBlock.modelData.title
                    rows: serieBlock.modelData.rows
                    onEditRequested: (key, text) => editDialog.openFor("serien", serieBlock.modelData.id, key, text)
                }
                DbShotTable {
                    objectName: "shotTable"
                    visible: serieBlock.modelData.shots.length > 0
                    Layout.topMargin: 6
                    heading: serieBlock.modelData.shotTitle
                    shots: serieBlock.modelData.shots
                    headers: controller.shotHeaders
                    columns: controller.shotColumns
                    editable: controller.shotEditable
                    onEditRequested: (id, key, text) => editDialog.openFor("treffer", id, key, text)
                }
            }
        }
    }

    DbEditDialog {
        id: editDialog
        objectName: "dbEditDialog"
        parent: Overlay.overlay
        onSaveRequested: (table, id, key, text) => controller.save(table, id, key, text)
    }

    ConfirmDialog {
        id: reparseDialog
        objectName: "reparseDialog"
        parent: Overlay.overlay
        title: "PDF neu parsen?"
        message: "Der Eintrag wird gelöscht und aus dem gespeicherten PDF neu importiert. Fortfahren?"
        actionText: "Neu parsen"
        onConfirmed: controller.reparse()
    }
}
