#pragma once

#include <QString>

// Where the application keeps its files. The organisation and application names must be set
// (AppPaths::initApplicationNames) before any of these are asked.
namespace AppPaths {

void initApplicationNames();
// "ringfolio.db" in the application data directory (created when missing).
QString defaultDatabasePath();
// The application documents directory (restored attachments, downloaded sheets).
QString documentsDirectory();
// The folder "attachments" in the documents directory: restored and downloaded attachments.
QString attachmentsDirectory();

} // namespace AppPaths
