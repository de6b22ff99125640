#include "backup_service.h"

#include "platform/app_paths.h"
#include "providers/app_provider.h"

#include <QDateTime>
#include <QDir>

namespace BackupService {

QString attachmentsDirectory()
{
    return QDir(AppPaths::documentsDirectory()).filePath(QStringLiteral("attachments"));
}

BackupArchive::Payload exportPayload(AppProvider &provider, bool includeAttachments)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!includeAttachments) { // straight from the rows, without the tree of maps
        QByteArray document;
        provider.writeExportDocument([&](const char *data, qsizetype size) { document.append(data, size); });
        return BackupArchive::documentPayload(std::move(document), now);
    }
    return BackupArchive::buildPayload(provider.exportData(), true, now);
}

QCoro::Task<int> importFile(AppProvider &provider, QString path, QString attachmentsDir)
{
    BackupArchive archive = BackupArchive::read(path, attachmentsDir);
    const int count = int(archive.rows().size());
    co_await provider.importData(std::move(archive.rows()));
    try {
        archive.commitAttachments();
    } catch (const RingfolioError &error) {
        // The rows are stored and point into the attachments folder: the files stay, and the
        // message says where.
        const QString kept = archive.keepStagedFiles();
        throw AttachmentsNotMovedError(
            count,
            QStringLiteral("%1 wiederhergestellt, aber die Anhänge konnten nicht nach „%2“ verschoben werden "
                           "(%3). Sie liegen in „%4“.")
                .arg(count == 1 ? QStringLiteral("1 Ergebnis") : QStringLiteral("%1 Ergebnisse").arg(count),
                     attachmentsDir, error.message(), kept),
            error.detail());
    }
    co_return count;
}

} // namespace BackupService
