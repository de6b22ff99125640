#include "month_axis.h"

#include <functional>

namespace MonthAxis {

namespace {

// Consecutive bars with the same label form one range.
QList<Range> grouped(const QStringList &monthKeys, const std::function<QString(const QString &)> &labelOf)
{
    QList<Range> list;
    qsizetype first = 0; // the first bar of the last range
    for (qsizetype i = 0; i < monthKeys.size(); ++i) {
        const QString label = labelOf(monthKeys[i]);
        if (list.isEmpty() || list.last().label != label) {
            list.append({label, double(i)});
            first = i;
        }
        list.last().at = double(first + i) / 2;
    }
    return list;
}

QString monthLabel(const QString &key) // "2024-03" → "03/24"
{
    return key.mid(5, 2) + QLatin1Char('/') + key.mid(2, 2);
}

QString quarterLabel(const QString &key) // "2024-03" → "Q1/24"
{
    const int month = key.mid(5, 2).toInt();
    return QStringLiteral("Q%1/").arg((month - 1) / 3 + 1) + key.mid(2, 2);
}

QString yearLabel(const QString &key)
{
    return key.left(4);
}

} // namespace

QList<Range> ranges(const QStringList &monthKeys, double plotWidth, double labelWidth)
{
    const auto fits = [&](const QList<Range> &list) { return double(list.size()) * labelWidth <= plotWidth; };
    QList<Range> months = grouped(monthKeys, monthLabel);
    if (fits(months))
        return months;
    QList<Range> quarters = grouped(monthKeys, quarterLabel);
    if (fits(quarters))
        return quarters;
    return grouped(monthKeys, yearLabel);
}

} // namespace MonthAxis
