#pragma once

#include "models/app_settings.h"
#include "platform/credential_store.h"

#include <QCoroTask>
#include <QSettings>
#include <memory>

// Loads and saves AppSettings: every field in the preference store under its own name, except the
// server password, which lives in the protected credential store under "apiPassword".
class SettingsService
{
public:
    SettingsService(std::unique_ptr<QSettings> preferences, std::unique_ptr<CredentialStore> credentials);
    ~SettingsService();

    QCoro::Task<AppSettings> load();
    // Writes every field. When the credential store cannot be reached, every other field is still
    // written, the password is kept for this run only, and the save fails with a clear message.
    QCoro::Task<void> save(AppSettings settings);

    // The preference store, shared with the application state for its filters and switches.
    QSettings &preferences() { return *m_preferences; }

private:
    std::unique_ptr<QSettings> m_preferences;
    std::unique_ptr<CredentialStore> m_credentials;
    std::optional<QString> m_sessionPassword; // kept when the keyring could not store it
};
