import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A label in a grey column 130 units wide (growing with the text size) and its value beside it;
// a value breaks between words only, so a number is never split.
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
        Layout.preferredWidth: Style.sp(130)
        Layout.alignment: Qt.AlignTop
        elide: Text.ElideRight
    }
    Label {
        id: valueText
        text: root.value
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
