#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The time labels under a chart: as many as fit the plot's width, each shown whole. Each month
// has its own label ("03/24") when all fit; otherwise the months are labelled by quarter
// ("Q1/24"), then by year ("2024"), then every 2nd, 5th, 10th ... year. A label stands in the
// middle of the points (bars or results) it names, moved inwards where it would stick out of the
// plot.
//
// Qt Charts draws a category label whole only when its text is at most the axis width divided by
// (number of categories + 1), less 2 × 4 px of padding, and otherwise shortens it to "…" and hides
// such a label where it overlaps the one before; it hides a label that sticks out on the left. The
// choice here keeps within all of that, so no label is shortened or hidden, and keeps a gap between
// neighbours.
namespace MonthAxis {

// The points of one month, oldest first: x of the first and of the last.
struct Run
{
    QString monthKey; // "yyyy-MM"
    double first = 0;
    double last = 0;
    friend bool operator==(const Run &, const Run &) = default;
};

struct Tick
{
    QString label;
    double at = 0; // x of the label
    friend bool operator==(const Tick &, const Tick &) = default;
};

// The plot the labels go under.
struct Space
{
    double min = 0; // axis values at the plot's left and right edge
    double max = 1;
    double plotWidth = 0; // pixels
    // The width in pixels that the chart gives a label's text (its box, margins included).
    std::function<double(const QString &)> textWidth;
};

// Qt Charts' padding on each side of an axis label.
inline constexpr double labelPadding = 4;

// runs ascending in time (and x); months without points have no run.
QList<Tick> ticks(const QList<Run> &runs, const Space &space);

// Bars at x = 0, 1, 2, ..., one per month key (ascending).
QList<Run> barRuns(const QStringList &monthKeys);

} // namespace MonthAxis
