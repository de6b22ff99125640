/*
 * Builds the application's paths under Qt's standard locations, which depend on the names that
 * initApplicationNames sets.
 */
#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

void initApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Ringfolio"));
    QCoreApplication::setApplicationName(QStringLiteral("Ringfolio"));
}

QString defaultDatabasePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The data directory is created before the path of the file inside it is returned.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("ringfolio.db"));
}

QString documentsDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the data directory where the platform reports no documents location.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("Ringfolio"));
}

QString attachmentsDirectory()
{
    return QDir(documentsDirectory()).filePath(QStringLiteral("attachments"));
}

} // namespace AppPaths
