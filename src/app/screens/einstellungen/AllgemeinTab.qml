import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ringfolio

// "Allgemein": text size, target colours, server access and developer switches. The edits are
// stored together by "Einstellungen speichern" (or Enter in a field, or Ctrl+S); the switches act
// at once.
SettingsScrollView {
    id: root
    required property EinstellungenController controller

    SettingsCard {
        objectName: "darstellungCard"
        heading: "Darstellung"
        RowLayout {
            Layout.fillWidth: true
            Label { text: "Schriftgröße"; Layout.fillWidth: true }
            Label { objectName: "fontSizeText"; text: root.controller.fontSizeText; font.weight: Font.DemiBold }
        }
        Slider {
            id: slider
            objectName: "fontSlider"
            from: 10
            to: 22
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: root.controller.fontSize
            Layout.fillWidth: true
            Accessible.name: "Schriftgröße"
            onMoved: root.controller.fontSize = value
            ToolTip {
                parent: slider.handle
                visible: slider.pressed
                text: slider.value.toFixed(1)
            }
        }
        Label {
            objectName: "preview"
            text: "Vorschau: So sieht der Text aus."
            font.pixelSize: root.controller.fontSize * Style.textScale
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }

    SettingsCard {
        objectName: "scheibeCard"
        heading: "Scheibendarstellung"
        ColorRow {
            objectName: "targetFillColorRow"
            label: "Scheibenfüllung"
            text: root.controller.targetFillColorText
            swatch: root.controller.swatchColor(text)
            invalid: !root.controller.colorTextValid(text)
            onEdited: (t) => root.controller.targetFillColorText = t
            onSubmitted: root.controller.save()
        }
        ColorRow {
            objectName: "shotColor10Row"
            label: "Treffer Ring 10"
            text: root.controller.shotColor10Text
            swatch: root.controller.swatchColor(text)
            invalid: !root.controller.colorTextValid(text)
            onEdited: (t) => root.controller.shotColor10Text = t
            onSubmitted: root.controller.save()
        }
        ColorRow {
            objectName: "shotColor9Row"
            label: "Treffer Ring 9"
            text: root.controller.shotColor9Text
            swatch: root.controller.swatchColor(text)
            invalid: !root.controller.colorTextValid(text)
            onEdited: (t) => root.controller.shotColor9Text = t
            onSubmitted: root.controller.save()
        }
        ColorRow {
            objectName: "shotColor8Row"
            label: "Treffer Ring ≤8"
            text: root.controller.shotColor8Text
            swatch: root.controller.swatchColor(text)
            invalid: !root.controller.colorTextValid(text)
            onEdited: (t) => root.controller.shotColor8Text = t
            onSubmitted: root.controller.save()
        }
    }

    SettingsCard {
        objectName: "apiCard"
        heading: "Meyton API"
        SettingsField {
            objectName: "apiEndpointField"
            label: "API Endpunkt"
            placeholderText: "https://schiessstand.example.de/meyton"
            field.inputMethodHints: Qt.ImhUrlCharactersOnly
            text: root.controller.apiEndpoint
            onEdited: (t) => root.controller.apiEndpoint = t
            onSubmitted: root.controller.save()
            // An http address: the password travels in clear (red beyond the local network).
            trailing: Label {
                objectName: "endpointUnencrypted"
                visible: root.controller.endpointUnencrypted
                text: "unverschlüsselt"
                rightPadding: 8
                font.pixelSize: Style.sp(Style.bodySmall)
                color: root.controller.endpointBeyondLocalNetwork ? Style.error : Style.colorOnSurfaceVariant
            }
        }
        SettingsField {
            objectName: "apiLoginField"
            label: "Login"
            text: root.controller.apiLogin
            onEdited: (t) => root.controller.apiLogin = t
            onSubmitted: root.controller.save()
        }
        SettingsField {
            objectName: "apiPasswordField"
            label: "Passwort"
            echoMode: root.controller.passwordShown ? TextInput.Normal : TextInput.Password
            text: root.controller.apiPassword
            onEdited: (t) => root.controller.apiPassword = t
            onSubmitted: root.controller.save()
            trailing: IconButton {
                objectName: "passwordEye"
                iconName: root.controller.passwordShown ? "visibility_off" : "visibility"
                toolTipText: root.controller.passwordShown ? "Passwort verbergen" : "Passwort anzeigen"
                focusPolicy: Qt.NoFocus
                onClicked: root.controller.passwordShown = !root.controller.passwordShown
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 1
            color: Style.outlineVariant
        }
        Label {
            text: "Schütze (für Abfrage)"
            font.weight: Font.DemiBold
            color: Style.colorOnSurfaceVariant
        }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            SettingsField {
                objectName: "apiNachnameField"
                label: "Nachname"
                text: root.controller.apiNachname
                onEdited: (t) => root.controller.apiNachname = t
                onSubmitted: root.controller.save()
            }
            SettingsField {
                objectName: "apiVornameField"
                label: "Vorname"
                text: root.controller.apiVorname
                onEdited: (t) => root.controller.apiVorname = t
                onSubmitted: root.controller.save()
            }
        }
        SettingsField {
            objectName: "apiSportpassField"
            label: "SportpassID (optional, hat Vorrang vor Name)"
            field.inputMethodHints: Qt.ImhDigitsOnly
            text: root.controller.apiSportpass
            onEdited: (t) => root.controller.apiSportpass = t
            onSubmitted: root.controller.save()
        }
    }

    SettingsCard {
        objectName: "watchedFolderCard"
        heading: "Ordner überwachen"
        Label {
            text: "Neue Ergebnislisten (PDF), die in diesem Ordner ankommen, werden von selbst importiert."
            wrapMode: Text.Wrap
            color: Style.colorOnSurfaceVariant
            font.pixelSize: Style.sp(Style.bodySmall)
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon {
                name: root.controller.watchedFolder !== "" ? "folder_open" : "folder_off"
                color: Style.colorOnSurfaceVariant
            }
            Label {
                objectName: "watchedFolderPath"
                text: root.controller.watchedFolder !== "" ? root.controller.watchedFolder : "Kein Ordner gewählt"
                color: root.controller.watchedFolder !== "" ? Style.colorOnSurface : Style.colorOnSurfaceVariant
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "chooseWatchedFolderButton"
                text: root.controller.watchedFolder !== "" ? "Anderen Ordner wählen …" : "Ordner wählen …"
                onClicked: folderChooser.openInLastFolder()
            }
            Button {
                objectName: "clearWatchedFolderButton"
                visible: root.controller.watchedFolder !== ""
                flat: true
                text: "Nicht mehr überwachen"
                onClicked: root.controller.clearWatchedFolder()
            }
        }
        FolderChooser {
            id: folderChooser
            objectName: "watchedFolderChooser"
            purpose: "watchedFolder"
            title: "Ordner überwachen"
            onAccepted: root.controller.setWatchedFolder(folder)
        }
    }

    SettingsCard {
        objectName: "entwicklerCard"
        heading: "Entwickler"
        DevSwitchRow {
            objectName: "devModeSwitch"
            title: "Entwicklermodus"
            subtitle: "Zeigt zusätzliche DB-Infos und Parser-Optionen"
            checked: root.controller.devMode
            onToggled: (on) => root.controller.setDevMode(on)
        }
        DevSwitchRow {
            objectName: "devModeEditSwitch"
            visible: root.controller.devMode
            title: "DB-Werte editierbar"
            subtitle: "Erlaubt direkte Bearbeitung der Datenbankwerte"
            checked: root.controller.devModeEdit
            onToggled: (on) => root.controller.setDevModeEdit(on)
        }
        DevSwitchRow {
            objectName: "devModeAllowDuplicatesSwitch"
            visible: root.controller.devMode
            title: "Duplikate beim Import erlauben"
            subtitle: "Einträge mit gleicher Scheiben-ID werden nicht überschrieben"
            checked: root.controller.devModeAllowDuplicates
            onToggled: (on) => root.controller.setDevModeAllowDuplicates(on)
        }
    }

    Button {
        id: saveButton
        objectName: "saveButton"
        highlighted: true
        Material.accent: Style.primary
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        Accessible.name: text
        text: root.controller.saved ? "Gespeichert" : "Einstellungen speichern"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: root.controller.save()
        contentItem: Item {
            implicitWidth: saveRow.implicitWidth
            implicitHeight: saveRow.implicitHeight
            Row {
            id: saveRow
            spacing: 8
            anchors.centerIn: parent
            MaterialIcon {
                name: root.controller.saved ? "check" : "save"
                size: 20
                color: Style.colorOnPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: saveButton.text
                color: Style.colorOnPrimary
                font.weight: Font.Medium
                anchors.verticalCenter: parent.verticalCenter
            }
            }
        }
    }
}
