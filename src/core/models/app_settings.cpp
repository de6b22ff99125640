/*
 * Derives two checks from the settings and builds changed copies: copyWith starts from a full copy
 * of the current settings and overwrites only the fields whose optional in the changes is set, so
 * a default AppSettingsChanges gives a copy equal to the original.
 */
#include "app_settings.h"

bool AppSettings::apiConfigured() const
{
    // All three must be non-empty: an endpoint and login without a password still count as not
    // configured.
    return !apiEndpoint.isEmpty() && !apiLogin.isEmpty() && !apiPassword.isEmpty();
}

bool AppSettings::isAdminLogin() const
{
    return apiLogin.toLower() == QLatin1String("admin");
}

AppSettings AppSettings::copyWith(const AppSettingsChanges &c) const
{
    AppSettings s = *this;
    if (c.fontSize) s.fontSize = *c.fontSize;
    if (c.shooterOptions) s.shooterOptions = *c.shooterOptions;
    if (c.disciplineOptions) s.disciplineOptions = *c.disciplineOptions;
    if (c.scoringOptions) s.scoringOptions = *c.scoringOptions;
    if (c.targetFillColor) s.targetFillColor = *c.targetFillColor;
    if (c.shotColor10) s.shotColor10 = *c.shotColor10;
    if (c.shotColor9) s.shotColor9 = *c.shotColor9;
    if (c.shotColor8) s.shotColor8 = *c.shotColor8;
    if (c.apiEndpoint) s.apiEndpoint = *c.apiEndpoint;
    if (c.apiLogin) s.apiLogin = *c.apiLogin;
    if (c.apiPassword) s.apiPassword = *c.apiPassword;
    if (c.apiVorname) s.apiVorname = *c.apiVorname;
    if (c.apiNachname) s.apiNachname = *c.apiNachname;
    // The inner optional is assigned as it is, so a given std::nullopt clears the Sportpass
    // number.
    if (c.apiSportpassId) s.apiSportpassId = *c.apiSportpassId;
    if (c.watchedFolder) s.watchedFolder = *c.watchedFolder;
    return s;
}
