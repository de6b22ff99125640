#pragma once

#include "ringfolio_error.h"
#include "services/backup_archive.h"
#include "services/backup_document_writer.h"
#include "work_progress.h"

#include <QCoroTask>
#include <QString>

class ResultStore;
class StoredRowsReader;

// Backup export and restore, shared by the "Import / Export" screen and ringfolio-cli. The rows
// are read and stored where the database's connection lives (StoredRowsReader, ResultStore);
// files are read, packed, unpacked and written on threads of their own, so none of it holds the
// caller's thread. Each long step can report its progress (WorkProgress::Report, from the thread
// doing it).
namespace BackupService {

// The results of a backup were stored, but its attachments could not all be moved into the
// attachments folder. Nothing is undone and nothing deleted: the files not moved stay in the
// folder that the message names, so the user can move them by hand.
class AttachmentsNotMovedError : public RingfolioError
{
public:
    AttachmentsNotMovedError(int restored, const QString &message, const QString &detail)
        : RingfolioError(message, detail)
        , m_restored(restored)
    {
    }
    int restored() const { return m_restored; }

private:
    int m_restored;
};

// "attachments" in the application documents folder: where restored attachments go.
QString attachmentsDirectory();

// The JSON backup document of every stored result, handed to sink piece by piece (on the
// database's thread); yields the number of results.
QCoro::Task<qsizetype> writeDocument(StoredRowsReader &reader, BackupDocumentWriter::Sink sink,
                                     WorkProgress::Report progress = {});
// The export file of every stored result with a fresh time stamp: JSON, or a ZIP with the
// attachments.
QCoro::Task<BackupArchive::Payload> buildExport(StoredRowsReader &reader, bool includeAttachments,
                                                WorkProgress::Report progress = {});
// The stored results as a spreadsheet file (CsvExport): one row per result, or one per shot.
QCoro::Task<BackupArchive::Payload> buildCsv(StoredRowsReader &reader, bool shots, WorkProgress::Report progress = {});
// Writes bytes to path; an existing file is replaced only once the new one is complete.
QCoro::Task<void> writeFile(QString path, QByteArray bytes, WorkProgress::Report progress = {});

struct RestoreSummary
{
    int results = 0; // results the file held
    int droppedPaths = 0; // attachment paths stored as absent (see BackupArchive)
};

// Reads a backup file (".zip" in any letter case as an archive, anything else as JSON), stores its
// rows through store and only then moves its attachments in. A file that fails before its rows
// are stored changes neither the database nor the attachments folder; when only moving the
// attachments fails, it throws AttachmentsNotMovedError.
QCoro::Task<RestoreSummary> restoreFile(ResultStore &store, QString path, QString attachmentsDir,
                                        WorkProgress::Report progress = {});

// " (N Anhänge … nicht übernommen)" for a restore that dropped paths, empty otherwise: the tail of
// the success message.
QString droppedPathsNote(int droppedPaths);

} // namespace BackupService
