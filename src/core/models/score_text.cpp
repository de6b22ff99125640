#include "score_text.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace ScoreText {

QString formatFixed(double value, int decimals)
{
    // Beyond this the double has no digit after the point left to round, and no sheet holds such
    // a figure: it is written as it is ("1e+300"), not as hundreds of digits.
    constexpr double plainLimit = 1e15;
    if (!std::isfinite(value) || std::abs(value) >= plainLimit)
        return QString::number(value, 'g', QLocale::FloatingPointShortest);

    // Rounded on the shortest decimal text that reads back as the value, the figure the user
    // entered or the sheet printed: 10.45 and the mean 380.15 round up, although the nearest
    // doubles lie a hair below.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed);
    const std::string_view text(buffer, std::size_t(written.ptr - buffer));
    const std::size_t point = text.find('.');
    std::string digits(text.substr(0, point));
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const std::size_t kept = std::min(fraction.size(), std::size_t(decimals));
    digits.append(fraction.substr(0, kept));
    digits.append(std::size_t(decimals) - kept, '0');
    if (fraction.size() > kept && fraction[kept] >= '5') { // half away from zero
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    QString result = QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    if (decimals > 0)
        result.insert(result.size() - decimals, QLatin1Char('.'));
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero)
        result.prepend(QLatin1Char('-'));
    return result;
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
