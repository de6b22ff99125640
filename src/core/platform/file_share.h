#pragma once

#include <QString>

// Handing a file to the user. On the desktop there is no share sheet: the user picks a target in
// a save dialog and the file is copied there.
namespace FileShare {

// The file name proposed in the save dialog.
QString proposedName(const QString &sourcePath);

// Copies sourcePath to targetPath. The target appears only complete: a failed copy leaves an
// existing target as it was. Throws RingfolioError with a German message.
void saveCopy(const QString &sourcePath, const QString &targetPath);

} // namespace FileShare
