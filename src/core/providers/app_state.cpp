/*
 * Builds the application provider over the given database path, with settings kept in QSettings
 * and secrets in the system keychain credential store.
 */
#include "app_state.h"

#include "platform/keychain_credential_store.h"
#include "providers/app_provider.h"

#include <QSettings>

namespace AppState {

std::unique_ptr<AppProvider> open(const QString &databasePath)
{
    auto settings = std::make_unique<SettingsService>(std::make_unique<QSettings>(),
                                                      std::make_unique<KeychainCredentialStore>());
    return std::make_unique<AppProvider>(databasePath, std::move(settings));
}

} // namespace AppState
