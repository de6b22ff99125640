#pragma once

#include "ringfolio_error.h"

#include <QString>

// Texts shared by the two scoring-server screens.
namespace MeytonApiTexts {

inline QString allChip()
{
    return QStringLiteral("Alle");
}

// "1 Scheibe", "2 Scheiben"
inline QString scheiben(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Scheibe") : QStringLiteral(" Scheiben"));
}

inline QString connectFailed(const std::exception &error)
{
    return QStringLiteral("Verbindung fehlgeschlagen:\n") + errorDisplayText(error);
}

// While the user has not agreed to send the password unencrypted to this endpoint.
inline QString clearTextRefused(const QString &endpoint)
{
    return QStringLiteral("Nicht verbunden:\nDas Passwort würde unverschlüsselt an %1 gesendet. Verbinden nur nach "
                          "Zustimmung oder mit einer https-Adresse in den Einstellungen.")
        .arg(endpoint);
}

// The question before the password goes unencrypted to an address beyond the local network.
inline QString clearTextQuestion(const QString &endpoint)
{
    return QStringLiteral("%1 ist unverschlüsselt (http) und liegt nicht im lokalen Netz: Login und Passwort "
                          "gingen lesbar über das Netz. Trotzdem verbinden? Für diese Adresse wird nicht wieder "
                          "gefragt.")
        .arg(endpoint);
}

} // namespace MeytonApiTexts
