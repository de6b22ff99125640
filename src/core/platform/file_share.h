#pragma once

#include <QString>

// Handing an attachment to the user. On the desktop there is no share sheet: the user picks a
// target in a save dialog and the file is copied there.
namespace FileShare {

// The file name proposed in the save dialog.
QString proposedName(const QString &sourcePath);

// Copies the attachment at sourcePath to targetPath. Only what AttachmentFile reads is copied (a
// regular PDF or picture within the size cap), so a path pointing at a device or a foreign file
// never fills the disk or leaks that file. The target appears only complete: a failed copy leaves
// an existing target as it was. Blocks on the file system: call it off the UI thread. Throws
// RingfolioError with a German message.
void saveCopy(const QString &sourcePath, const QString &targetPath);

} // namespace FileShare
