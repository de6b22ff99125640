#pragma once

#include "services/backup_archive.h"

#include <QCoroTask>
#include <QString>

class AppProvider;

// Backup export and restore over the application state, shared by the "Import / Export" screen
// and ringfolio-cli.
namespace BackupService {

// "attachments" in the application documents folder: where restored attachments go.
QString attachmentsDirectory();

// The export file of every stored result with a fresh time stamp.
BackupArchive::Payload exportPayload(AppProvider &provider, bool includeAttachments);

// Reads a backup file (".zip" in any letter case as an archive, anything else as JSON), stores its
// rows through the application state and only then moves its attachments in. A file that fails
// at any point changes neither the database nor the attachments folder. Yields the number of
// results the file held.
QCoro::Task<int> importFile(AppProvider &provider, QString path, QString attachmentsDir);

} // namespace BackupService
