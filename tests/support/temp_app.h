#pragma once

#include "in_memory_credential_store.h"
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
};

// A plausible result with the given source id (no id, series and shots built separately).
Scheibe makeScheibe(qint64 scheibenId, const QString &date = QStringLiteral("2024-03-01T14:30:00.000"),
                    const QString &shooter = QStringLiteral("Muster, Max"),
                    const QString &discipline = QStringLiteral("LG"));
// n series of shotsPerSerie shots each, with positions when withPositions.
QList<Serie> makeSerien(int n);
QList<QList<Treffer>> makeTreffer(int n, int shotsPerSerie, bool withPositions = true);

} // namespace TestSupport
