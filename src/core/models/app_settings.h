#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Fields of AppSettings::copyWith: every field given replaces the current value. For
// apiSportpassId the outer optional says "given", the inner one holds the value, so that an
// explicitly given empty value clears the Sportpass number while an omitted one keeps it.
struct AppSettingsChanges
{
    std::optional<double> fontSize;
    std::optional<QStringList> shooterOptions;
    std::optional<QStringList> disciplineOptions;
    std::optional<QStringList> scoringOptions;
    std::optional<qint64> targetFillColor;
    std::optional<qint64> shotColor10;
    std::optional<qint64> shotColor9;
    std::optional<qint64> shotColor8;
    std::optional<QString> apiEndpoint;
    std::optional<QString> apiLogin;
    std::optional<QString> apiPassword;
    std::optional<QString> apiVorname;
    std::optional<QString> apiNachname;
    std::optional<std::optional<qint64>> apiSportpassId;
    std::optional<QString> watchedFolder;
};

// All user settings, changed only as a whole (copyWith + AppProvider::updateSettings).
struct AppSettings
{
    static QString defaultShooterName() { return QStringLiteral("Schütze 1"); }

    double fontSize = 14.0;
    QStringList shooterOptions{defaultShooterName()};
    QStringList disciplineOptions{QStringLiteral("LG"), QStringLiteral("LP")};
    QStringList scoringOptions{QStringLiteral("LG"), QStringLiteral("LG 0.1"), QStringLiteral("LP"),
                               QStringLiteral("LP 0.1")};
    qint64 targetFillColor = 0xFF00A078;
    qint64 shotColor10 = 0xFFFF0000;
    qint64 shotColor9 = 0xFFF3FB06;
    qint64 shotColor8 = 0xFF0008F9;
    QString apiEndpoint;
    QString apiLogin;
    QString apiPassword;
    QString apiVorname;
    QString apiNachname;
    std::optional<qint64> apiSportpassId;
    // The folder whose new result sheets are imported on their own (WatchedFolder); empty: none.
    QString watchedFolder;

    // Endpoint, login and password are all set.
    bool apiConfigured() const;
    // The login, lower-cased, is "admin": the main window shows the administration screen.
    bool isAdminLogin() const;

    AppSettings copyWith(const AppSettingsChanges &changes = {}) const;

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};
