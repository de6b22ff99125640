#include "backup_service.h"

#include "off_thread.h"
#include "platform/app_paths.h"
#include "providers/app_provider.h"

#include <QDateTime>
#include <QDir>
#include <chrono>
#include <memory>

namespace BackupService {

namespace {

// Reading and extracting a backup of the largest size allowed (2 GiB unpacked), or reading the
// attachments into an export, ends well within this.
constexpr std::chrono::minutes readLimit{10};

} // namespace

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

QCoro::Task<BackupArchive::Payload> buildExport(AppProvider &provider, bool includeAttachments)
{
    if (!includeAttachments)
        co_return exportPayload(provider, false);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QCoro::Task<BackupArchive::Payload> building = OffThread::run<BackupArchive::Payload>(
        [rows = provider.exportData(), now] { return BackupArchive::buildPayload(rows, true, now); }, readLimit,
        RingfolioError(QStringLiteral("Der Export dauert zu lange.")));
    BackupArchive::Payload payload = co_await std::move(building);
    co_return payload;
}

QCoro::Task<RestoreSummary> restoreFile(AppProvider &provider, QString path, QString attachmentsDir)
{
    // Parsing, extracting and checking the paths touch large files: never on the caller's thread.
    // (Each task is held in a variable and awaited as a whole: g++ 12 mishandles temporaries that
    // live across a co_await.)
    // The archive comes back in a slot that this frame empties: it is then owned here alone, so
    // what it staged is removed on this thread as soon as the restore ends, however it ends (a
    // copy left in the future's result store would keep it until the worker thread lets go).
    using Slot = std::shared_ptr<std::unique_ptr<BackupArchive>>;
    QCoro::Task<Slot> reading = OffThread::run<Slot>(
        [path, attachmentsDir] {
            return std::make_shared<std::unique_ptr<BackupArchive>>(
                std::make_unique<BackupArchive>(BackupArchive::read(path, attachmentsDir)));
        },
        readLimit, RingfolioError(QStringLiteral("Das Lesen der Sicherung dauert zu lange."), path));
    const Slot slot = co_await std::move(reading);
    const std::unique_ptr<BackupArchive> archive = std::move(*slot);
    RestoreSummary summary;
    summary.results = int(archive->rows().size());
    summary.droppedPaths = archive->droppedPaths();
    QCoro::Task<void> storing = provider.importData(std::move(archive->rows()));
    co_await std::move(storing);
    try {
        archive->commitAttachments();
    } catch (const RingfolioError &error) {
        // The rows are stored and point into the attachments folder: the files stay, and the
        // message says where.
        const QString kept = archive->keepStagedFiles();
        const int count = summary.results;
        throw AttachmentsNotMovedError(
            count,
            QStringLiteral("%1 wiederhergestellt, aber die Anhänge konnten nicht nach „%2“ verschoben werden "
                           "(%3). Sie liegen in „%4“.")
                .arg(count == 1 ? QStringLiteral("1 Ergebnis") : QStringLiteral("%1 Ergebnisse").arg(count),
                     attachmentsDir, error.message(), kept),
            error.detail());
    }
    co_return summary;
}

QCoro::Task<int> importFile(AppProvider &provider, QString path, QString attachmentsDir)
{
    QCoro::Task<RestoreSummary> restoring = restoreFile(provider, std::move(path), std::move(attachmentsDir));
    const RestoreSummary summary = co_await std::move(restoring);
    co_return summary.results;
}

QString droppedPathsNote(int droppedPaths)
{
    if (droppedPaths <= 0)
        return {};
    return droppedPaths == 1
               ? QStringLiteral(" (1 Anhang nicht übernommen: keine Datei der Sicherung und kein PDF oder Bild)")
               : QStringLiteral(" (%1 Anhänge nicht übernommen: keine Datei der Sicherung und kein PDF oder Bild)")
                     .arg(droppedPaths);
}

} // namespace BackupService
