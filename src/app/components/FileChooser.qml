import QtQuick
import Qt.labs.platform as Platform
import Ringfolio

// The file dialog of every screen. Where the desktop offers its own (the GTK dialog, or the
// desktop portal's) Qt uses that; otherwise Qt's widget dialog, not the Qt Quick one: it selects
// several files with Ctrl/Shift and the keyboard, reads a typed full path, speaks German (Qt's
// own translations) and enables its button as soon as a name is typed. It opens in the folder last
// chosen for the same purpose (the preferences' group "dialogs/") and, for saving, proposes
// proposedName there.
Platform.FileDialog {
    id: dialog

    // Key of the remembered folder ("sheets", "backup", "attachment", ...).
    property string purpose
    // Where the dialog opens while no folder is remembered (or the remembered one is gone).
    property url fallbackFolder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
    // SaveFile: the file name proposed in the opening folder.
    property string proposedName

    acceptLabel: fileMode === Platform.FileDialog.SaveFile ? "Speichern" : "Öffnen"
    rejectLabel: "Abbrechen"

    // Call instead of open(): picks the folder (and the proposed name) first.
    function openInLastFolder() {
        const start = AppProvider.dialogFolder(purpose, fallbackFolder)
        folder = start
        open()
        // Once open: Qt hands a proposed name to the dialog only while it is shown.
        if (fileMode === Platform.FileDialog.SaveFile && proposedName !== "")
            currentFile = start + "/" + encodeURIComponent(proposedName)
    }

    onAccepted: {
        const chosen = fileMode === Platform.FileDialog.OpenFiles ? files : [file]
        if (chosen.length > 0)
            AppProvider.rememberDialogFile(purpose, chosen[0])
    }
}
