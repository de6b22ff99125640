#include "score_text.h"

#include <cmath>

namespace ScoreText {

QString formatFixed(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    const double rounded = std::round(value * factor) / factor; // std::round: half away from zero
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString of(const QString &scoringFormat, double totalRing, double totalRing01)
{
    const QString whole = formatFixed(totalRing, 0);
    const QString tenth = formatFixed(totalRing01, 1);
    if (scoringFormat == QLatin1String("zehntel"))
        return tenth + QStringLiteral(" (") + whole + QLatin1Char(')');
    return whole + QStringLiteral(" (") + tenth + QLatin1Char(')');
}

QString of(const Scheibe &s)
{
    return of(s.scoringFormat, s.totalRing, s.totalRing01);
}

} // namespace ScoreText
