import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// A page pushed above the main window: a title bar with a back arrow, the title and optional
// actions; an optional bar below the title (tabs). Escape and Alt+Left go back as the arrow does.
// Shown inside another screen (the selected result beside the list) it has no back arrow, and
// closing it tells the host through dismissed().
Page {
    id: root
    property alias actions: actionRow.data
    property alias headerExtension: extension.data
    // Whether Escape goes back too (off on forms, where Escape belongs to the fields).
    property bool escapeGoesBack: true
    readonly property bool stacked: StackView.view !== null
    signal dismissed()

    function close() {
        if (StackView.view)
            StackView.view.pop()
        else
            root.dismissed()
    }

    // Gives the keyboard to the page: its tab bar when it has one, else the page.
    function focusContent() {
        const bar = extension.children.length > 0 ? extension.children[0] : null
        const target = bar ? (bar.currentItem || bar) : root
        target.forceActiveFocus(Qt.TabFocusReason)
    }

    Shortcut {
        sequences: root.escapeGoesBack ? ["Esc", "Alt+Left"] : ["Alt+Left"]
        // The top page only; it answers at once, also while its opening animation runs (and a page
        // on its way out does not).
        enabled: root.StackView.view !== null && root.StackView.index === root.StackView.view.depth - 1
                 && (root.StackView.status === StackView.Active || root.StackView.status === StackView.Activating)
        onActivated: root.close()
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
                    objectName: "backButton"
                    visible: root.stacked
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
                    Layout.leftMargin: root.stacked ? 8 : 16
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
