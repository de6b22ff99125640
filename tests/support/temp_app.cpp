#include "temp_app.h"

#include <QSettings>

namespace TestSupport {

TempApp::TempApp()
{
    auto database = std::make_unique<DatabaseHelper>(databasePath());
    db = database.get();
    provider = std::make_unique<AppProvider>(std::move(database), makeSettingsService());
}

QString TempApp::databasePath() const
{
    return dir.filePath(QStringLiteral("ringfolio.db"));
}

QString TempApp::preferencesPath() const
{
    return dir.filePath(QStringLiteral("preferences.ini"));
}

std::unique_ptr<AppProvider> TempApp::reopen() const
{
    return std::make_unique<AppProvider>(std::make_unique<DatabaseHelper>(databasePath()), makeSettingsService());
}

std::unique_ptr<SettingsService> TempApp::makeSettingsService() const
{
    return std::make_unique<SettingsService>(std::make_unique<QSettings>(preferencesPath(), QSettings::IniFormat),
                                             std::make_unique<InMemoryCredentialStore>(keyring));
}

} // namespace TestSupport
