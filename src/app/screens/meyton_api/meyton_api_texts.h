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

} // namespace MeytonApiTexts
