#pragma once

#include "ringfolio_error.h"
#include "services/backup_archive.h"

#include <QCoroTask>
#include <QString>

class AppProvider;

// Backup export and restore over the application state, shared by the "Import / Export" screen
// and ringfolio-cli.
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

// The export file of every stored result with a fresh time stamp.
BackupArchive::Payload exportPayload(AppProvider &provider, bool includeAttachments);
// The same for a window: the attachments are read into the archive on a thread of their own.
QCoro::Task<BackupArchive::Payload> buildExport(AppProvider &provider, bool includeAttachments);

struct RestoreSummary
{
    int results = 0; // results the file held
    int droppedPaths = 0; // attachment paths stored as absent (see BackupArchive)
};

// Reads a backup file (".zip" in any letter case as an archive, anything else as JSON) on a
// thread of its own, stores its rows through the application state and only then moves its
// attachments in. A file that fails before its rows are stored changes neither the database nor
// the attachments folder; when only moving the attachments fails, it throws
// AttachmentsNotMovedError.
QCoro::Task<RestoreSummary> restoreFile(AppProvider &provider, QString path, QString attachmentsDir);
// The same, yielding the number of results the file held.
QCoro::Task<int> importFile(AppProvider &provider, QString path, QString attachmentsDir);

// " (N Anhänge … nicht übernommen)" for a restore that dropped paths, empty otherwise: the tail of
// the success message.
QString droppedPathsNote(int droppedPaths);

} // namespace BackupService
