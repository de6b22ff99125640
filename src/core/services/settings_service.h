#pragma once

#include "models/app_settings.h"
#include "platform/credential_store.h"

#include <QCoroTask>
#include <QSettings>
#include <QStringList>
#include <memory>
#include <optional>

// The two filters of the results list; absent means "Alle".
struct ListFilters
{
    std::optional<QString> discipline;
    std::optional<QString> name;

    friend bool operator==(const ListFilters &, const ListFilters &) = default;
};

// The three developer switches.
struct DevSwitches
{
    bool devMode = false;
    bool devModeEdit = false;
    bool devModeAllowDuplicates = false;
};

// Loads and saves AppSettings: every field in the preference store under its own name, except the
// server password, which lives in the protected credential store under "apiPassword". The list
// filters and the developer switches of the application state live in the same preference store.
//
// The keyring is a D-Bus round trip: it is read once per run and then known (what was read or
// written since). A keyring that cannot be read leaves the password unknown; it is read again on
// the next load, and a save never takes the empty password of such a load for "cleared".
class SettingsService
{
public:
    SettingsService(std::unique_ptr<QSettings> preferences, std::unique_ptr<CredentialStore> credentials);
    ~SettingsService();

    QCoro::Task<AppSettings> load();
    // Writes every field. When the credential store cannot be reached, every other field is still
    // written, the password is kept for this run only, and the save fails with a clear message.
    // An empty password removes the stored one only when the stored one is known (read or written
    // in this run): an unknown password stays as the keyring holds it.
    QCoro::Task<void> save(AppSettings settings);

    // A stored filter that is not a text (a hand-edited file) counts as no filter.
    ListFilters loadFilters() const;
    // Absent filters are removed from the store.
    void saveFilters(const ListFilters &filters);
    DevSwitches loadSwitches() const;
    // Throws when the store cannot be written.
    void saveSwitches(const DevSwitches &switches);
    // The folder a file dialog for this purpose ("sheets", "backup", ...) last chose a file in,
    // under "dialogs/<purpose>"; empty when none is stored.
    QString dialogFolder(const QString &purpose) const;
    void saveDialogFolder(const QString &purpose, const QString &folder);

    // The endpoints the user agreed to send the password to unencrypted (exact texts).
    QStringList loadClearTextEndpoints() const;
    // Adds one to them; throws when the store cannot be written.
    void allowClearText(const QString &endpoint);

private:
    enum class PasswordState {
        Unknown, // not read yet, or the keyring could not be read
        Stored, // m_password is what the keyring holds (none: no entry)
        ThisRunOnly, // the keyring refused m_password; it holds until the application ends
    };

    QCoro::Task<void> readPasswordOnce();
    QCoro::Task<void> storePassword(const std::optional<QString> &password);
    void removeLegacyPassword();

    std::unique_ptr<QSettings> m_preferences;
    std::unique_ptr<CredentialStore> m_credentials;
    PasswordState m_passwordState = PasswordState::Unknown;
    std::optional<QString> m_password;
};
