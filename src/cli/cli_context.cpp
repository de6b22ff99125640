/*
 * Builds a command's application state lazily: the database path falls back to the application's
 * default once and is kept, and the provider is created on the first request, then loaded only as
 * far as a caller asks.
 */
#include "cli_context.h"

#include "platform/app_paths.h"
#include "platform/keychain_credential_store.h"
#include "providers/app_provider.h"

#include "sync_wait.h"

CliContext::CliContext(QString databasePath, QStringList args, QList<QByteArray> nativeArgs)
    : m_databasePath(std::move(databasePath))
    , m_args(std::move(args))
    , m_nativeArgs(std::move(nativeArgs))
    , m_out(stdout)
    , m_err(stderr)
{
}

CliContext::~CliContext() = default;

QString CliContext::databasePath()
{
    if (m_databasePath.isEmpty())
        m_databasePath = AppPaths::defaultDatabasePath();
    return m_databasePath;
}

AppProvider &CliContext::provider(Load load)
{
    if (!m_provider) {
        auto settings = std::make_unique<SettingsService>(std::make_unique<QSettings>(),
                                                          std::make_unique<KeychainCredentialStore>());
        m_provider = std::make_unique<AppProvider>(databasePath(),
                                                   std::move(settings));
        m_provider->loadFilters();
    }
    // A SwitchesOnly call followed by an Everything call loads the data at that point; m_loaded
    // keeps it to one load.
    if (load == Load::Everything && !m_loaded) {
        SyncWait::run(m_provider->loadData());
        m_loaded = true;
    }
    return *m_provider;
}
