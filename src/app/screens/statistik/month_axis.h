#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The labels under the monthly bars: as many as fit the chart's width, never shortened. Each
// month has its own label when all fit; otherwise the months are labelled by quarter ("Q1/24"),
// and when those do not fit either, by year ("2024"). Bars stand at x = 0, 1, 2, ... (one per
// month with results, oldest first); a label stands in the middle of its bars.
namespace MonthAxis {

struct Range
{
    QString label;
    double at = 0; // x of the label: the middle of its bars
    friend bool operator==(const Range &, const Range &) = default;
};

// monthKeys ascending ("yyyy-MM"); plotWidth and labelWidth (a label with its gap) in pixels.
QList<Range> ranges(const QStringList &monthKeys, double plotWidth, double labelWidth);

} // namespace MonthAxis
