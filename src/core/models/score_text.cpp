#include "score_text.h"

#include <cmath>

namespace ScoreText {

QString formatFixed(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    const double rounded = std::round(value * factor) / factor; // std::round: half away from zero
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
}

QString primary(const Scheibe &s)
{
    return s.isZehntel() ? formatFixed(s.totalRing01, 1) : formatFixed(s.totalRing, 0);
}

QString secondary(const Scheibe &s)
{
    return s.isZehntel() ? formatFixed(s.totalRing, 0) : formatFixed(s.totalRing01, 1);
}

QString of(const Scheibe &s)
{
    return primary(s) + QStringLiteral(" (") + secondary(s) + QLatin1Char(')');
}

} // namespace ScoreText
