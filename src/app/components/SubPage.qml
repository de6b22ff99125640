import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A page pushed above the main window: a title bar with a back arrow, the title and optional
// actions; an optional bar below the title (tabs).
Page {
    id: root
    property alias actions: actionRow.data
    property alias headerExtension: extension.data

    function close() {
        if (StackView.view)
            StackView.view.pop()
    }

    header: ToolBar {
        Material.background: Style.primaryContainer
        Material.foreground: Style.colorOnPrimaryContainer
        Material.elevation: 0

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                spacing: 0
                Layout.fillWidth: true
                Layout.preferredHeight: 56

                IconButton {
                    iconName: "arrow_back"
                    toolTipText: "Zurück"
                    iconColor: Style.colorOnPrimaryContainer
                    onClicked: root.close()
                }
                Label {
                    text: root.title
                    font.pixelSize: Style.sp(Style.titleLarge)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                }
                Row { id: actionRow }
            }
            Item {
                id: extension
                Layout.fillWidth: true
                implicitHeight: childrenRect.height
                visible: children.length > 0
            }
        }
    }
}
