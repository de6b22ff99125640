/*
 * Builds an application over a temporary folder with a database file, an INI preference file and a
 * shared in-memory keyring state. reopen and makeSettingsService create further instances over the
 * same files and keyring.
 */
#include "temp_app.h"

#include <QSettings>

namespace TestSupport {

TempApp::TempApp()
{
    // db only aliases the checking helper, which keeps ownership.
    checking = std::make_unique<DatabaseHelper>(databasePath());
    db = checking.get();
    provider = std::make_unique<AppProvider>(databasePath(), makeSettingsService());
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
    return std::make_unique<AppProvider>(databasePath(), makeSettingsService());
}

std::unique_ptr<SettingsService> TempApp::makeSettingsService() const
{
    return std::make_unique<SettingsService>(std::make_unique<QSettings>(preferencesPath(), QSettings::IniFormat),
                                             std::make_unique<InMemoryCredentialStore>(keyring));
}

} // namespace TestSupport
