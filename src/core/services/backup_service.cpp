#include "backup_service.h"

#include "off_thread.h"
#include "database/row_cells.h"
#include "platform/app_paths.h"
#include "services/backup_rows.h"
#include "services/csv_export.h"
#include "services/result_store.h"
#include "services/stored_rows_reader.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <chrono>
#include <memory>
#include <optional>

namespace BackupService {

namespace {

// Reading and extracting a backup of the largest size allowed (2 GiB unpacked), or reading the
// attachments into an export, ends well within this.
constexpr std::chrono::minutes readLimit{10};

// The backup as read on its own thread: the archive (with what it staged) and its rows as results.
struct ReadBackup
{
    std::shared_ptr<BackupArchive> archive;
    QList<ResultRecord> records;
};

// Why the attachments could not be moved in, and the folder where they stay.
struct NotMoved
{
    QString message;
    QString detail;
    QString kept;
};

// Lets the last reference to the archive go on a thread of its own: removing what it staged may
// touch thousands of files.
QCoro::Task<int> release(std::shared_ptr<BackupArchive> archive)
{
    return OffThread::run<int>(
        [archive = std::move(archive)]() mutable {
            archive.reset();
            return 0;
        },
        readLimit, RingfolioError(QStringLiteral("Das Aufräumen nach der Wiederherstellung dauert zu lange.")));
}

// A cell as the tree of maps holds it (BackupRows::exportRows).
RecordMap cellValue(const RowCells &row, int column)
{
    switch (row.type(column)) {
    case RowCells::Type::Integer:
        return row.integer(column);
    case RowCells::Type::Real:
        return row.real(column);
    case RowCells::Type::Null:
        return nullptr;
    case RowCells::Type::Text:
    case RowCells::Type::Blob:
        break;
    }
    return RecordFields::text(row.text(column));
}

// The entry that a result row's "pdfPath" names in the archive, when its file goes in.
std::optional<std::string> attachmentEntry(BackupArchive::Attachments &attachments, const RowCells &row)
{
    int pathColumn = -1;
    int idColumn = -1;
    for (int i = 0; i < row.count(); ++i) {
        if (qstrcmp(row.name(i), "pdfPath") == 0)
            pathColumn = i;
        else if (qstrcmp(row.name(i), "scheibenId") == 0)
            idColumn = i;
    }
    if (pathColumn < 0)
        return std::nullopt;
    const RowCells::Type type = row.type(pathColumn);
    if (type != RowCells::Type::Text && type != RowCells::Type::Blob)
        return std::nullopt;
    const RecordMap scheibenId = idColumn >= 0 ? cellValue(row, idColumn) : RecordMap(nullptr);
    const QString entry = attachments.add(scheibenId, row.text(pathColumn));
    if (entry.isEmpty())
        return std::nullopt;
    return entry.toStdString();
}

} // namespace

QString attachmentsDirectory()
{
    return QDir(AppPaths::documentsDirectory()).filePath(QStringLiteral("attachments"));
}

QCoro::Task<qsizetype> writeDocument(StoredRowsReader &reader, BackupDocumentWriter::Sink sink,
                                     WorkProgress::Report progress)
{
    auto count = std::make_shared<qsizetype>(0);
    QCoro::Task<void> writing = reader.readStored(
        [count, sink = std::move(sink), progress = std::move(progress)](DatabaseHelper &db) {
            *count = BackupDocumentWriter::write(db, sink, progress);
        });
    co_await std::move(writing);
    co_return *count;
}

QCoro::Task<BackupArchive::Payload> buildExport(StoredRowsReader &reader, bool includeAttachments,
                                                WorkProgress::Report progress)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!includeAttachments) { // straight from the rows, without the tree of maps
        auto document = std::make_shared<QByteArray>();
        QCoro::Task<qsizetype> writing = writeDocument(
            reader, [document](const char *data, qsizetype size) { document->append(data, size); }, progress);
        co_await std::move(writing);
        co_return BackupArchive::documentPayload(std::move(*document), now);
    }
    // The document is written straight from the rows as for JSON, its paths naming the entries
    // the attachments get; no tree of maps of the whole database is built (at 100,000 results it
    // takes gigabytes, and building and freeing them slows the whole process, the window too).
    struct Written
    {
        QByteArray document;
        BackupArchive::Attachments attachments;
    };
    auto written = std::make_shared<Written>();
    QCoro::Task<void> writing = reader.readStored(
        [written, progress = WorkProgress::slice(progress, 0.0, 0.5)](DatabaseHelper &db) {
            BackupDocumentWriter::write(
                db, [written](const char *data, qsizetype size) { written->document.append(data, size); },
                progress, [written](const RowCells &row) -> std::optional<std::string> {
                    return attachmentEntry(written->attachments, row);
                });
        });
    co_await std::move(writing);
    // The attachments are read and packed on a thread of their own, which also lets the document go.
    QCoro::Task<BackupArchive::Payload> building = OffThread::run<BackupArchive::Payload>(
        [written = std::exchange(written, {}), now, packed = WorkProgress::slice(progress, 0.5, 1.0)]() mutable {
            BackupArchive::Payload payload = BackupArchive::archivePayload(std::move(written->document),
                                                                           written->attachments, now, packed);
            written.reset();
            return payload;
        },
        readLimit, RingfolioError(QStringLiteral("Der Export dauert zu lange.")));
    BackupArchive::Payload payload = co_await std::move(building);
    co_return payload;
}

QCoro::Task<BackupArchive::Payload> buildCsv(StoredRowsReader &reader, bool shots, WorkProgress::Report progress)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Read and written in one job on the database's thread: the rows never come to the caller.
    auto bytes = std::make_shared<QByteArray>();
    QCoro::Task<void> writing = reader.readStored([bytes, shots, progress = std::move(progress)](DatabaseHelper &db) {
        RecordMap rows = BackupRows::exportRows(db.exportAll());
        WorkProgress::tell(progress, 1, 2);
        *bytes = shots ? CsvExport::shots(rows) : CsvExport::results(rows);
        WorkProgress::tell(progress, 2, 2);
    });
    co_await std::move(writing);
    co_return BackupArchive::Payload{std::move(*bytes), shots ? CsvExport::shotsFileName(now) : CsvExport::fileName(now)};
}

QCoro::Task<void> writeFile(QString path, QByteArray bytes, WorkProgress::Report progress)
{
    QCoro::Task<int> writing = OffThread::run<int>(
        [path, bytes = std::move(bytes), progress = std::move(progress)]() mutable {
            QSaveFile file(path);
            bool written = file.open(QIODevice::WriteOnly);
            constexpr qsizetype piece = qsizetype(4) << 20;
            for (qsizetype at = 0; written && at < bytes.size(); at += piece) {
                const qsizetype size = std::min(piece, bytes.size() - at);
                written = file.write(bytes.constData() + at, size) == size;
                WorkProgress::tell(progress, at + size, bytes.size());
            }
            if (!written || !file.commit())
                throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path),
                                     file.errorString());
            bytes = {};
            WorkProgress::tell(progress, 1, 1);
            return 0;
        },
        readLimit, RingfolioError(QStringLiteral("Das Schreiben der Datei %1 dauert zu lange.").arg(path)));
    co_await std::move(writing);
}

QCoro::Task<RestoreSummary> restoreFile(ResultStore &store, QString path, QString attachmentsDir,
                                        WorkProgress::Report progress)
{
    // Parsing, extracting, checking the paths and reading the rows into results touch large
    // files: never on the caller's thread. (Each task is held in a variable and awaited as a
    // whole: g++ 12 mishandles temporaries that live across a co_await.)
    // The archive comes back in a slot that this frame empties; its last reference goes on a
    // thread of its own as soon as the restore ends, however it ends.
    using Slot = std::shared_ptr<ReadBackup>;
    QCoro::Task<Slot> reading = OffThread::run<Slot>(
        [path, attachmentsDir, unpacked = WorkProgress::slice(progress, 0.0, 0.45)] {
            auto read = std::make_shared<ReadBackup>();
            read->archive = std::make_shared<BackupArchive>(
                BackupArchive::read(path, attachmentsDir, BackupArchive::Limits(), unpacked));
            read->records = BackupRows::readRows(read->archive->rows());
            read->archive->rows() = {};
            return read;
        },
        readLimit, RingfolioError(QStringLiteral("Das Lesen der Sicherung dauert zu lange."), path));
    const Slot slot = co_await std::move(reading);
    std::shared_ptr<BackupArchive> archive = std::exchange(slot->archive, {});
    QList<ResultRecord> records = std::exchange(slot->records, {});
    RestoreSummary summary;
    summary.results = int(records.size());
    summary.droppedPaths = archive->droppedPaths();
    WorkProgress::tell(progress, 45, 100);
    std::exception_ptr failure;
    std::optional<NotMoved> notMoved;
    try {
        QCoro::Task<void> storing = store.addResults(std::move(records), WorkProgress::slice(progress, 0.45, 0.95));
        co_await std::move(storing);
        // Moving the attachments in: renames within one file system, but possibly thousands.
        QCoro::Task<std::optional<NotMoved>> moving = OffThread::run<std::optional<NotMoved>>(
            [archive]() mutable -> std::optional<NotMoved> {
                std::optional<NotMoved> notMoved;
                try {
                    archive->commitAttachments();
                } catch (const RingfolioError &error) {
                    notMoved = NotMoved{error.message(), error.detail(), archive->keepStagedFiles()};
                }
                archive.reset(); // before the caller hears of the end: the release below is the last
                return notMoved;
            },
            readLimit, RingfolioError(QStringLiteral("Das Verschieben der Anhänge dauert zu lange."), attachmentsDir));
        notMoved = co_await std::move(moving);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever happened, what was staged is gone when the restore ends.
    QCoro::Task<int> releasing = release(std::move(archive));
    co_await std::move(releasing);
    if (failure)
        std::rethrow_exception(failure);
    if (notMoved) {
        // The rows are stored and point into the attachments folder: the files stay, and the
        // message says where.
        const int count = summary.results;
        throw AttachmentsNotMovedError(
            count,
            QStringLiteral("%1 wiederhergestellt, aber die Anhänge konnten nicht nach „%2“ verschoben werden "
                           "(%3). Sie liegen in „%4“.")
                .arg(count == 1 ? QStringLiteral("1 Ergebnis") : QStringLiteral("%1 Ergebnisse").arg(count),
                     attachmentsDir, notMoved->message, notMoved->kept),
            notMoved->detail);
    }
    WorkProgress::tell(progress, 1, 1);
    co_return summary;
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
