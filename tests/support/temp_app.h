#pragma once

#include "in_memory_credential_store.h"
#include "record_builders.h"
#include "providers/app_provider.h"

#include <QTemporaryDir>
#include <memory>

namespace TestSupport {

// An application state over a fresh temporary folder: database file, INI preference file and an
// in-memory keyring. Not loaded yet; call SyncWait::run(app.provider->loadData()) when needed.
struct TempApp
{
    TempApp();

    QString databasePath() const;
    QString preferencesPath() const;
    // A second application state over the same files, as after a restart.
    std::unique_ptr<AppProvider> reopen() const;
    // A second SettingsService over the same preference file and keyring state.
    std::unique_ptr<SettingsService> makeSettingsService() const;

    QTemporaryDir dir;
    std::shared_ptr<InMemoryCredentialStore::State> keyring = std::make_shared<InMemoryCredentialStore::State>();
    std::unique_ptr<AppProvider> provider;
    // A connection of the test's own to the database under provider, for checks of what was
    // stored (opened on its first use; the application itself has only its worker's).
    std::unique_ptr<DatabaseHelper> checking;
    DatabaseHelper *db = nullptr;
};

} // namespace TestSupport
