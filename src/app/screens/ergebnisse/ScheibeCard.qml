import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ringfolio

// One result in the list: the primary score in a circle, discipline, shooter and date, and the
// score text, marked in orange when the printed sums of the result disagree; tapping it opens
// the result.
TitledCard {
    id: root
    property string discipline
    property string shooter
    property string dateText
    property string circleText
    property string scoreText
    property bool sumsDisagree: false
    // The result shown beside the list (wide windows).
    property bool selected: false
    // The card the arrow keys are on, while the list has the keyboard.
    property bool keyFocus: false

    clickable: true
    padding: 12
    fillColor: selected ? Style.secondaryContainer : Style.surfaceTint
    outlineColor: Style.primary
    outlineWidth: keyFocus ? 2 : 0

    RowLayout {
        spacing: 16
        Layout.fillWidth: true

        Rectangle {
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Style.primaryContainer
            Label {
                anchors.centerIn: parent
                text: root.circleText
                font.pixelSize: Style.sp(12)
                font.bold: true
                color: Style.colorOnPrimaryContainer
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: root.discipline
                font.pixelSize: Style.sp(Style.bodyLarge)
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                visible: root.shooter.length > 0
                text: root.shooter
                color: Style.colorOnSurfaceVariant
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: root.dateText
                color: Style.colorOnSurfaceVariant
                Layout.fillWidth: true
            }
        }

        MaterialIcon {
            objectName: "sumsMark"
            visible: root.sumsDisagree
            name: "warning"
            size: 20
            color: Style.partial
            Accessible.ignored: false
            Accessible.role: Accessible.StaticText
            Accessible.name: "Summen stimmen nicht"
        }

        Label {
            text: root.scoreText
            font.pixelSize: Style.sp(Style.titleSmall)
            font.weight: Font.Medium
        }
    }
}
