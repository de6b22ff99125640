/*
 * Copies an attachment to a target the user picked, going through AttachmentFile::read and writing
 * through QSaveFile.
 */
#include "file_share.h"

#include "platform/attachment_file.h"
#include "ringfolio_error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace FileShare {

QString proposedName(const QString &sourcePath)
{
    return QFileInfo(sourcePath).fileName();
}

void saveCopy(const QString &sourcePath, const QString &targetPath)
{
    const QByteArray bytes = AttachmentFile::read(sourcePath);
    // The read comes first, so a bad source throws even when it equals the target; an absent
    // target has an empty canonical path and never matches the source.
    if (QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath())
        return; // saving a file onto itself: it is already there
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(targetPath),
                             target.errorString());
}

} // namespace FileShare
