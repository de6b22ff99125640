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
        if (ok)
            s.apiSportpassId = id;
    }

    if (m_sessionPassword) {
        // The keyring refused the last save in this run; the password entered then is the current one.
        s.apiPassword = *m_sessionPassword;
        co_return s;
    }
    std::optional<QString> stored;
    try {
        stored = co_await m_credentials->read(passwordKey);
    } catch (const CredentialStoreUnavailable &e) {
        // Without a keyring the rest of the settings must still load; the password then comes from
        // an older store that kept it in the preferences, or stays empty.
        qCInfo(lcSettings).noquote() << "password not read from the keyring:" << e.detail();
    }
    if (stored)
        s.apiPassword = *stored;
    else if (prefs.contains(passwordKey))
        s.apiPassword = prefs.value(passwordKey).toString();
    co_return s;
}

QCoro::Task<void> SettingsService::save(AppSettings s)
{
    QSettings &prefs = *m_preferences;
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
    prefs.sync();
    if (prefs.status() != QSettings::NoError)
        throw RingfolioError(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden"),
                             QStringLiteral("QSettings status %1 for %2").arg(int(prefs.status())).arg(prefs.fileName()));

    bool stored = false;
    QString failure;
    try {
        if (s.apiPassword.isEmpty())
            co_await m_credentials->remove(passwordKey);
        else
            co_await m_credentials->write(passwordKey, s.apiPassword);
        stored = true;
    } catch (const CredentialStoreUnavailable &e) {
        failure = e.detail();
    }
    if (stored) {
        m_sessionPassword.reset();
        // An older store kept the password in the preferences in clear text; it now lives in the keyring.
        if (prefs.contains(passwordKey)) {
            prefs.remove(passwordKey);
            prefs.sync();
        }
        co_return;
    }
    m_sessionPassword = s.apiPassword;
    qCWarning(lcSettings).noquote() << "password kept for this run only:" << failure;
    throw CredentialStoreUnavailable(
        QStringLiteral("Das Passwort konnte nicht sicher gespeichert werden, weil der Schlüsselbund des Systems "
                       "nicht erreichbar ist. Es gilt nur bis zum Beenden der Anwendung; alle anderen "
                       "Einstellungen wurden gespeichert."),
        failure);
}
