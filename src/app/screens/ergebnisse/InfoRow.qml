import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A label in a 130-unit grey column and its value beside it.
RowLayout {
    id: root
    property string label
    property string value
    property alias valueLabel: valueText

    spacing: 8
    Layout.fillWidth: true

    Label {
        text: root.label
        color: Style.grey600
        Layout.preferredWidth: 130
        Layout.alignment: Qt.AlignTop
        elide: Text.ElideRight
    }
    Label {
        id: valueText
        text: root.value
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
