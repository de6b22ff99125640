import QtQuick
import QtQuick.Controls

// One icon of the Material Icons font, named by its ligature ("delete", "filter_list", ...).
Label {
    property string name
    property real size: 24

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
