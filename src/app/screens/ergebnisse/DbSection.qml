import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// One stored row of the database view: the table and id as title, then one line per column with
// its value and, while editing is allowed, a pencil that opens the edit dialog.
TitledCard {
    id: root
    property string heading
    property var rows: []
    signal editRequested(string column, string editText)

    padding: 12
    Layout.fillWidth: true

    Label {
        text: root.heading
        font.pixelSize: Style.sp(Style.titleSmall)
        font.weight: Font.DemiBold
        Layout.fillWidth: true
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.outlineVariant
    }
    Repeater {
        model: root.rows
        delegate: RowLayout {
            required property var modelData
            objectName: "dbRow_" + modelData.key
            spacing: 8
            Layout.fillWidth: true
            Layout.minimumHeight: 30
            Label {
                text: modelData.key
                color: Style.grey600
                font.pixelSize: Style.sp(Style.bodySmall)
                Layout.preferredWidth: 140
                elide: Text.ElideRight
            }
            Label {
                objectName: "value"
                text: modelData.value
                font.pixelSize: Style.sp(Style.bodySmall)
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "pencil"
                visible: modelData.editable
                iconName: "edit"
                toolTipText: modelData.key + " bearbeiten"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 28
                padding: 0
                topInset: 0
                bottomInset: 0
                contentItem: MaterialIcon { name: "edit"; size: 16; color: Style.colorOnSurfaceVariant }
                onClicked: root.editRequested(modelData.key, modelData.editText)
            }
        }
    }
}
