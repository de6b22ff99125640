/*
 * Loads and saves the application settings. Plain values go to QSettings, lists as JSON text, and
 * the API password to the credential store. m_passwordState is Unknown until a keyring read or
 * write succeeds, Stored while the keyring holds m_password, and ThisRunOnly after a failed write,
 * when the value lives only in memory. save writes and syncs the preferences before it touches the
 * keyring, so a keyring failure leaves the other settings stored.
 */
#include "settings_service.h"

#include "ringfolio_logging.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

const QString passwordKey = QStringLiteral("apiPassword");

QStringList readList(const QSettings &prefs, const QString &key, const QStringList &fallback)
{
    if (!prefs.contains(key))
        return fallback;
    const std::string text = prefs.value(key).toString().toStdString();
    // Parsing without exceptions: text that is not JSON gives a discarded value, which is not an
    // array and so takes the fallback.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) {
        // Only save() writes these keys; anything else is a damaged store: keep the defaults.
        qCWarning(lcSettings) << "preference" << key << "is not a JSON array; using the default list";
        return fallback;
    }
    QStringList list;
    for (const auto &element : json)
        list << QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump());
    return list;
}

QString writeList(const QStringList &list)
{
    nlohmann::json json = nlohmann::json::array();
    for (const QString &entry : list)
        json.push_back(entry.toStdString());
    return QString::fromStdString(json.dump());
}

qint64 readInt(const QSettings &prefs, const QString &key, qint64 fallback)
{
    if (!prefs.contains(key))
        return fallback;
    bool ok = false;
    // A value that does not convert, such as "abc", gives the fallback rather than 0.
    const qint64 value = prefs.value(key).toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

SettingsService::SettingsService(std::unique_ptr<QSettings> preferences, std::unique_ptr<CredentialStore> credentials)
    : m_preferences(std::move(preferences))
    , m_credentials(std::move(credentials))
{
}

SettingsService::~SettingsService() = default;

QCoro::Task<AppSettings> SettingsService::load()
{
    QSettings &prefs = *m_preferences;
    const AppSettings defaults;
    AppSettings s;
    if (prefs.contains(QStringLiteral("fontSize"))) {
        bool ok = false;
        const double size = prefs.value(QStringLiteral("fontSize")).toDouble(&ok);
        // The settings screen offers 10 to 22; anything else (a hand-edited file, "nan") would
        // make the whole interface unreadable, so it falls back to the default.
        s.fontSize = ok && std::isfinite(size) && size >= 10 && size <= 22 ? size : defaults.fontSize;
    }
    s.shooterOptions = readList(prefs, QStringLiteral("shooterOptions"), defaults.shooterOptions);
    s.disciplineOptions = readList(prefs, QStringLiteral("disciplineOptions"), defaults.disciplineOptions);
    s.scoringOptions = readList(prefs, QStringLiteral("scoringOptions"), defaults.scoringOptions);
    s.targetFillColor = readInt(prefs, QStringLiteral("targetFillColor"), defaults.targetFillColor);
    s.shotColor10 = readInt(prefs, QStringLiteral("shotColor10"), defaults.shotColor10);
    s.shotColor9 = readInt(prefs, QStringLiteral("shotColor9"), defaults.shotColor9);
    s.shotColor8 = readInt(prefs, QStringLiteral("shotColor8"), defaults.shotColor8);
    s.apiEndpoint = prefs.value(QStringLiteral("apiEndpoint")).toString();
    s.apiLogin = prefs.value(QStringLiteral("apiLogin")).toString();
    s.apiVorname = prefs.value(QStringLiteral("apiVorname")).toString();
    s.apiNachname = prefs.value(QStringLiteral("apiNachname")).toString();
    if (prefs.contains(QStringLiteral("apiSportpassId"))) {
        bool ok = false;
        const qint64 id = prefs.value(QStringLiteral("apiSportpassId")).toLongLong(&ok);
        // A stored id that is not a number leaves apiSportpassId as AppSettings initialises it.
        if (ok)
            s.apiSportpassId = id;
    }
    s.watchedFolder = prefs.value(QStringLiteral("watchedFolder")).toString();

    // The keyring is read only after every preference, so an unreachable keyring still leaves them
    // filled in.
    co_await readPasswordOnce();
    // m_password is empty both when the keyring has no entry and when it could not be read; only
    // then does the clear-text preference count.
    if (m_password)
        s.apiPassword = *m_password;
    else if (prefs.contains(passwordKey))
        s.apiPassword = prefs.value(passwordKey).toString(); // an older store kept it in clear text
    co_return s;
}

QCoro::Task<void> SettingsService::readPasswordOnce()
{
    // A failed read leaves the state Unknown, so the next load asks the keyring again.
    if (m_passwordState != PasswordState::Unknown)
        co_return;
    try {
        std::optional<QString> stored = co_await m_credentials->read(passwordKey);
        // A save that finished while the read was under way knows better.
        if (m_passwordState == PasswordState::Unknown) {
            m_password = std::move(stored);
            m_passwordState = PasswordState::Stored;
        }
    } catch (const CredentialStoreUnavailable &e) {
        // Without a keyring the rest of the settings must still load; the password then comes from
        // an older store that kept it in the preferences, or stays empty for now.
        qCInfo(lcSettings).noquote() << "password not read from the keyring:" << e.detail();
    }
}

QCoro::Task<void> SettingsService::save(AppSettings s)
{
    QSettings &prefs = *m_preferences;
    // Every preference is written and synced before the password is handled, so a failing
    // preference store throws before the keyring is touched.
    prefs.setValue(QStringLiteral("fontSize"), s.fontSize);
    prefs.setValue(QStringLiteral("shooterOptions"), writeList(s.shooterOptions));
    prefs.setValue(QStringLiteral("disciplineOptions"), writeList(s.disciplineOptions));
    prefs.setValue(QStringLiteral("scoringOptions"), writeList(s.scoringOptions));
    prefs.setValue(QStringLiteral("targetFillColor"), qlonglong(s.targetFillColor));
    prefs.setValue(QStringLiteral("shotColor10"), qlonglong(s.shotColor10));
    prefs.setValue(QStringLiteral("shotColor9"), qlonglong(s.shotColor9));
    prefs.setValue(QStringLiteral("shotColor8"), qlonglong(s.shotColor8));
    prefs.setValue(QStringLiteral("apiEndpoint"), s.apiEndpoint);
    prefs.setValue(QStringLiteral("apiLogin"), s.apiLogin);
    prefs.setValue(QStringLiteral("apiVorname"), s.apiVorname);
    prefs.setValue(QStringLiteral("apiNachname"), s.apiNachname);
    if (s.apiSportpassId)
        prefs.setValue(QStringLiteral("apiSportpassId"), qlonglong(*s.apiSportpassId));
    else
        prefs.remove(QStringLiteral("apiSportpassId"));
    if (s.watchedFolder.isEmpty())
        prefs.remove(QStringLiteral("watchedFolder"));
    else
        prefs.setValue(QStringLiteral("watchedFolder"), s.watchedFolder);
    prefs.sync();
    if (prefs.status() != QSettings::NoError)
        throw RingfolioError(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden"),
                             QStringLiteral("QSettings status %1 for %2").arg(int(prefs.status())).arg(prefs.fileName()));

    // An empty password means no entry: the keyring entry is removed rather than set to an empty
    // text.
    const std::optional<QString> wanted = s.apiPassword.isEmpty() ? std::nullopt : std::optional(s.apiPassword);
    if (m_passwordState == PasswordState::Unknown && !wanted) {
        // The keyring could not be read, so the empty password says nothing about its entry: it
        // stays. Only the clear-text copy of an older store, which the user did see, goes.
        removeLegacyPassword();
        co_return;
    }
    // Comparing the optionals, an empty wanted value matches a keyring known to have no entry, so
    // nothing is removed twice.
    if (m_passwordState == PasswordState::Stored && m_password == wanted) {
        removeLegacyPassword();
        co_return; // the keyring holds it already
    }
    // Reached when the value changed, when the last write failed (ThisRunOnly), or when the
    // keyring was never read but a password is to be stored.
    co_await storePassword(wanted);
}

QCoro::Task<void> SettingsService::storePassword(const std::optional<QString> &password)
{
    QString failure;
    try {
        if (password)
            co_await m_credentials->write(passwordKey, *password);
        else
            co_await m_credentials->remove(passwordKey);
        // The state changes only after the keyring call succeeded, and the clear-text copy is
        // removed only once the keyring holds the value.
        m_password = password;
        m_passwordState = PasswordState::Stored;
        removeLegacyPassword();
        co_return;
    } catch (const CredentialStoreUnavailable &e) {
        failure = e.detail();
    }
    // Reached only after the keyring call failed. The password still applies until the application
    // ends. ThisRunOnly matches neither early return in save, so the next save tries the keyring
    // again.
    m_password = password;
    m_passwordState = PasswordState::ThisRunOnly;
    qCWarning(lcSettings).noquote() << "password kept for this run only:" << failure;
    // The preferences were already synced by save, so this error concerns the password alone.
    throw CredentialStoreUnavailable(
        QStringLiteral("Das Passwort konnte nicht sicher gespeichert werden, weil der Schlüsselbund des Systems "
                       "nicht erreichbar ist. Es gilt nur bis zum Beenden der Anwendung; alle anderen "
                       "Einstellungen wurden gespeichert."),
        failure);
}

void SettingsService::removeLegacyPassword()
{
    // An older store kept the password in the preferences in clear text; it now lives in the keyring.
    if (m_preferences->contains(passwordKey)) {
        // Written out at once, so the clear-text copy does not stay in the store.
        m_preferences->remove(passwordKey);
        m_preferences->sync();
    }
}

namespace {

const QString keyFilterDiscipline = QStringLiteral("filterDiscipline");
const QString keyFilterName = QStringLiteral("filterName");
const QString keyDevMode = QStringLiteral("devMode");
const QString keyDevModeEdit = QStringLiteral("devModeEdit");
const QString keyDevModeAllowDuplicates = QStringLiteral("devModeAllowDuplicates");
const QString keyClearTextEndpoints = QStringLiteral("apiClearTextEndpoints");

// A stored filter is a text; anything else (a list, a number written by hand) counts as no filter.
std::optional<QString> storedFilter(const QSettings &prefs, const QString &key)
{
    // A missing key gives an invalid variant, which counts as no filter without a warning.
    const QVariant value = prefs.value(key);
    if (value.typeId() != QMetaType::QString) {
        if (value.isValid())
            qCWarning(lcSettings) << "stored filter" << key << "is not a text; ignored";
        return std::nullopt;
    }
    return value.toString();
}

void storeFilter(QSettings &prefs, const QString &key, const std::optional<QString> &value)
{
    // An absent filter removes the key, so loading it again gives no filter rather than an empty
    // text.
    if (value)
        prefs.setValue(key, *value);
    else
        prefs.remove(key);
}

} // namespace

ListFilters SettingsService::loadFilters() const
{
    return {storedFilter(*m_preferences, keyFilterDiscipline), storedFilter(*m_preferences, keyFilterName)};
}

void SettingsService::saveFilters(const ListFilters &filters)
{
    storeFilter(*m_preferences, keyFilterDiscipline, filters.discipline);
    storeFilter(*m_preferences, keyFilterName, filters.name);
    m_preferences->sync();
}

namespace {
QString dialogKey(const QString &purpose)
{
    // All purposes share one group; a purpose "import" is stored under "dialogs/import".
    return QStringLiteral("dialogs/") + purpose;
}
} // namespace

QString SettingsService::dialogFolder(const QString &purpose) const
{
    const QVariant stored = m_preferences->value(dialogKey(purpose));
    // A stored value that is not text gives an empty folder, the same as a missing one.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

void SettingsService::saveDialogFolder(const QString &purpose, const QString &folder)
{
    m_preferences->setValue(dialogKey(purpose), folder);
    m_preferences->sync();
}

DevSwitches SettingsService::loadSwitches() const
{
    const QSettings &prefs = *m_preferences;
    // Switches missing from the store read as off.
    return {prefs.value(keyDevMode, false).toBool(), prefs.value(keyDevModeEdit, false).toBool(),
            prefs.value(keyDevModeAllowDuplicates, false).toBool()};
}

QStringList SettingsService::loadClearTextEndpoints() const
{
    return m_preferences->value(keyClearTextEndpoints).toStringList();
}

void SettingsService::allowClearText(const QString &endpoint)
{
    QSettings &prefs = *m_preferences;
    QStringList endpoints = loadClearTextEndpoints();
    // An endpoint already listed leaves the store untouched, so the list holds each endpoint once.
    if (endpoints.contains(endpoint))
        return;
    endpoints.append(endpoint);
    prefs.setValue(keyClearTextEndpoints, endpoints);
    prefs.sync();
    // Unlike the filters and dialog folders, a failed write here throws, so the caller learns that
    // the endpoint was not kept.
    if (prefs.status() != QSettings::NoError)
        throw RingfolioError(QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                             QStringLiteral("QSettings status %1 for %2").arg(int(prefs.status())).arg(prefs.fileName()));
}

void SettingsService::saveSwitches(const DevSwitches &switches)
{
    QSettings &prefs = *m_preferences;
    prefs.setValue(keyDevMode, switches.devMode);
    prefs.setValue(keyDevModeEdit, switches.devModeEdit);
    prefs.setValue(keyDevModeAllowDuplicates, switches.devModeAllowDuplicates);
    prefs.sync();
    // A failed sync throws with the status and the file name in the detail.
    if (prefs.status() != QSettings::NoError)
        throw RingfolioError(QStringLiteral("Die Einstellung konnte nicht gespeichert werden"),
                             QStringLiteral("QSettings status %1 for %2").arg(int(prefs.status())).arg(prefs.fileName()));
}
