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
    return BackupArchive::buildPayload(provider.exportData(), includeAttachments,
                                       QDateTime::currentMSecsSinceEpoch());
}

QCoro::Task<int> importFile(AppProvider &provider, QString path, QString attachmentsDir)
{
    BackupArchive archive = BackupArchive::read(path, attachmentsDir);
    const int count = int(archive.rows().size());
    co_await provider.importData(std::move(archive.rows()));
    archive.commitAttachments();
    co_return count;
}

} // namespace BackupService
