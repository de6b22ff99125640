import QtQuick
import Qt.labs.platform as Platform
import Ringfolio

// The folder dialog of every screen, the counterpart of FileChooser: the desktop's own where Qt has
// one, otherwise Qt's widget dialog (German, a typed full path is taken). It opens where the last
// folder for the same purpose was chosen (the preferences' group "dialogs/").
Platform.FolderDialog {
    id: dialog

    // Key of the remembered place ("watchedFolder", ...).
    property string purpose
    // Where the dialog opens while nothing is remembered (or the remembered place is gone).
    property url fallbackFolder: Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)

    acceptLabel: "Auswählen"
    rejectLabel: "Abbrechen"

    // Call instead of open().
    function openInLastFolder() {
        folder = AppProvider.dialogFolder(purpose, fallbackFolder)
        open()
    }

    // The next dialog opens beside the chosen folder.
    onAccepted: AppProvider.rememberDialogFile(purpose, folder)
}
