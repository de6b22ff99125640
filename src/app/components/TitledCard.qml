import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A rounded card; with a title, the title heads the content column.
Pane {
    id: root
    property string title
    property bool clickable: false
    property color fillColor: Style.surfaceTint
    // An outline, e.g. around the card the keyboard is on.
    property color outlineColor: "transparent"
    property real outlineWidth: 0
    default property alias content: column.data
    signal clicked()

    padding: 16
    contentWidth: column.implicitWidth
    contentHeight: column.implicitHeight
    background: Item {
        Rectangle { // soft shadow, drawn without shader effects so it renders everywhere
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: 12
            color: "#26000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: area.pressed ? Qt.darker(root.fillColor, 1.04) : root.fillColor
            border.color: root.outlineColor
            border.width: root.outlineWidth
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        Label {
            visible: root.title.length > 0
            text: root.title
            font.pixelSize: Style.sp(Style.titleMedium)
            font.weight: Font.DemiBold
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -root.padding
        enabled: root.clickable
        visible: enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
