import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// A card of the settings screen: its title in the small title style, a divider, then its rows.
TitledCard {
    id: root
    property string heading
    default property alias rows: body.data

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
    ColumnLayout {
        id: body
        spacing: 8
        Layout.fillWidth: true
    }
}
