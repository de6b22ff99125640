import QtQuick
import Qt.labs.platform as Platform
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// "Ergebnis erfassen": a result entered by hand, with an optional photo or PDF of the target card.
SubPage {
    id: root
    objectName: "ergebnisErfassenScreen"
    title: "Ergebnis erfassen"
    // Escape belongs to the fields and pickers here; a slip must not throw the entry away.
    escapeGoesBack: false

    property alias controller: controller

    // The window's notice bar (attached properties resolve on this item, not on the controller).
    function showNotice(text, kind, durationMs) { ApplicationWindow.window.showNotice(text, kind, durationMs) }
    function hideNotice() { ApplicationWindow.window.hideNotice() }
    property alias datePicker: datePicker
    property alias timePicker: timePicker

    ErgebnisErfassenController {
        id: controller
        shooterOptions: AppProvider.shooterOptions
        disciplineOptions: AppProvider.disciplineOptions
        scoringOptions: AppProvider.scoringOptions
        store: AppProvider
        noticeTarget: root.ApplicationWindow.window
        onCloseRequested: root.close()
        // The list beside shows the new result.
        onSaved: (id) => {
            const window = root.ApplicationWindow.window
            if (window && window.showStoredResult)
                window.showStoredResult(id)
        }
        onNotice: (text, kind) => root.showNotice(text, kind)
    }

    PhotoCapture {
        id: photo
        onCaptured: (file) => {
            cameraDialog.close()
            controller.setAttachment(file)
        }
        onFailed: {
            cameraDialog.close()
            root.showNotice("Kamera nicht verfügbar", "error")
        }
    }

    function pickCamera() {
        if (!photo.available) {
            root.showNotice("Kamera nicht verfügbar", "error")
            return
        }
        cameraDialog.open()
    }

    component FieldError: Label {
        property string message
        visible: message.length > 0
        text: message
        color: Style.error
        font.pixelSize: Style.sp(Style.bodySmall)
        Layout.fillWidth: true
    }

    component HalfButton: Button {
        property string iconName
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        icon.width: 0
        contentItem: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            MaterialIcon { name: iconName; size: 20; color: Style.primary }
            Label { text: label; color: Style.primary; font.weight: Font.Medium }
            Item { Layout.fillWidth: true }
        }
        background: Rectangle {
            implicitHeight: 44
            radius: height / 2
            color: parent.down ? Style.surfaceTint : "transparent"
            border.width: parent.visualFocus ? 2 : 1
            border.color: parent.visualFocus ? Style.primary : Style.outline
        }
    }

    ScrollView {
        id: scroll
        objectName: "formScroll"
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 32, 640)
            x: (scroll.availableWidth - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 4 }

            TitledCard {
                title: "Datum & Uhrzeit"
                Layout.fillWidth: true
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    HalfButton {
                        objectName: "dateButton"
                        iconName: "calendar_today"
                        label: controller.dateText
                        onClicked: datePicker.openAt(controller.year, controller.month, controller.day)
                    }
                    HalfButton {
                        objectName: "timeButton"
                        iconName: "schedule"
                        label: controller.timeText
                        onClicked: timePicker.openAt(controller.hour, controller.minute)
                    }
                }
            }

            TitledCard {
                title: "Schütze"
                Layout.fillWidth: true
                ComboBox {
                    objectName: "shooterCombo"
                    model: controller.shooterOptions
                    currentIndex: controller.shooterIndex
                    Layout.fillWidth: true
                    Accessible.name: "Schütze"
                    onActivated: (index) => controller.chooseShooter(index)
                }
                FieldError { objectName: "shooterError"; message: controller.shooterError }
            }

            TitledCard {
                title: "Disziplin"
                Layout.fillWidth: true
                ComboBox {
                    objectName: "disciplineCombo"
                    model: controller.disciplineOptions
                    currentIndex: controller.disciplineIndex
                    Layout.fillWidth: true
                    Accessible.name: "Disziplin"
                    onActivated: (index) => controller.chooseDiscipline(index)
                }
                FieldError { objectName: "disciplineError"; message: controller.disciplineError }
            }

            TitledCard {
                title: "Wertungsart"
                Layout.fillWidth: true
                ComboBox {
                    objectName: "scoringCombo"
                    model: controller.scoringOptions
                    currentIndex: controller.scoringIndex
                    Layout.fillWidth: true
                    Accessible.name: "Wertungsart"
                    onActivated: (index) => controller.chooseScoring(index)
                }
                FieldError { objectName: "scoringError"; message: controller.scoringError }
            }

            TitledCard {
                objectName: "resultCard"
                title: controller.resultTitle
                Layout.fillWidth: true
                TextField {
                    objectName: "resultField"
                    text: controller.resultText
                    placeholderText: controller.resultHint
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    selectByMouse: true
                    Layout.fillWidth: true
                    Accessible.name: controller.resultTitle
                    onTextEdited: controller.resultText = text
                    onAccepted: controller.save()
                }
                FieldError { objectName: "resultError"; message: controller.resultError }
            }

            TitledCard {
                title: "Anhang (optional)"
                Layout.fillWidth: true
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    HalfButton {
                        objectName: "cameraButton"
                        iconName: "photo_camera"
                        label: "Kamera"
                        onClicked: root.pickCamera()
                    }
                    HalfButton {
                        objectName: "fileButton"
                        iconName: "attach_file"
                        label: "Datei"
                        onClicked: fileDialog.openInLastFolder()
                    }
                }
                AttachmentPreview {
                    objectName: "attachmentPreview"
                    visible: controller.hasAttachment
                    source: controller.attachmentUrl
                    isImage: controller.attachmentIsImage
                    fileName: controller.attachmentName
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    onRemoveRequested: controller.removeAttachment()
                }
            }

            Button {
                objectName: "saveButton"
                highlighted: true
                enabled: !controller.saving
                Layout.fillWidth: true
                Layout.topMargin: 4
                icon.width: 0
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        objectName: "savingSpinner"
                        visible: controller.saving
                        running: visible
                        padding: 0
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                    }
                    MaterialIcon {
                        visible: !controller.saving
                        name: "save"
                        size: 20
                        color: Style.colorOnPrimary
                    }
                    Label {
                        text: "Speichern"
                        color: controller.saving ? Style.grey600 : Style.colorOnPrimary
                        font.weight: Font.Medium
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: controller.save()
            }

            Item { Layout.preferredHeight: 24 }
        }
    }

    DatePickerDialog {
        id: datePicker
        objectName: "datePicker"
        minimumDay: controller.minimumDay
        maximumDay: controller.maximumDay
        onPicked: (year, month, day) => controller.pickDate(year, month, day)
    }

    TimePickerDialog {
        id: timePicker
        objectName: "timePicker"
        onPicked: (hour, minute) => controller.pickTime(hour, minute)
    }

    FileChooser {
        id: fileDialog
        objectName: "attachmentDialog"
        purpose: "attachment"
        title: "Anhang auswählen"
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: ["Bilder und PDF (*.jpg *.jpeg *.png *.pdf *.JPG *.JPEG *.PNG *.PDF)"]
        onAccepted: controller.setAttachment(file)
    }

    CameraDialog {
        id: cameraDialog
        capture: photo
    }
}
