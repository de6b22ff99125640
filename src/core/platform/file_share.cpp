#include "file_share.h"

#include "ringfolio_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FileShare {

QString proposedName(const QString &sourcePath)
{
    return QFileInfo(sourcePath).fileName();
}

void saveCopy(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(sourcePath),
                             source.errorString());
    }
    if (QFileInfo(sourcePath).canonicalFilePath() == QFileInfo(targetPath).canonicalFilePath())
        return; // saving a file onto itself: it is already there
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(targetPath),
                             target.errorString());
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            target.cancelWriting();
            throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(sourcePath),
                                 source.errorString());
        }
        if (n == 0)
            break;
        if (target.write(buffer, n) != n) {
            target.cancelWriting();
            throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(targetPath),
                                 target.errorString());
        }
    }
    if (!target.commit()) {
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(targetPath),
                             target.errorString());
    }
}

} // namespace FileShare
