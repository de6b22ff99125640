#include "month_axis.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace MonthAxis {

namespace {

// What one label names: a month, a quarter, or a year of which only every n-th is labelled.
struct Level
{
    enum Kind { Month, Quarter, Year } kind = Month;
    int every = 1;
};

// The points one label names, by x.
struct Group
{
    QString label;
    double first = 0;
    double last = 0;
};

QString labelOf(Level::Kind kind, const QString &key)
{
    switch (kind) {
    case Level::Month: // "2024-03" → "03/24"
        return key.mid(5, 2) + QLatin1Char('/') + key.mid(2, 2);
    case Level::Quarter: // "2024-03" → "Q1/24"
        return QStringLiteral("Q%1/").arg((key.mid(5, 2).toInt() - 1) / 3 + 1) + key.mid(2, 2);
    case Level::Year:
        break;
    }
    return key.left(4);
}

// Consecutive runs with the same label form one group; of the years only every n-th stays.
QList<Group> grouped(const QList<Run> &runs, const Level &level)
{
    QList<Group> groups;
    for (const Run &run : runs) {
        const QString label = labelOf(level.kind, run.monthKey);
        if (!groups.isEmpty() && groups.last().label == label)
            groups.last().last = run.last;
        else
            groups.append({label, run.first, run.last});
    }
    if (level.kind == Level::Year && level.every > 1)
        groups.removeIf([&](const Group &g) { return g.label.toInt() % level.every != 0; });
    return groups;
}

// The labels of the groups where each is shown whole and apart from its neighbours, or nothing.
std::optional<QList<Tick>> placed(const QList<Group> &groups, const Space &space)
{
    const double span = space.max - space.min;
    if (groups.isEmpty() || !(span > 0) || !(space.plotWidth > 0))
        return std::nullopt;
    const double scale = space.plotWidth / span;
    // The width the chart leaves each label before it shortens it: the same for all, however the
    // labels are spread.
    const double slot = space.plotWidth / double(groups.size() + 1) - 2 * labelPadding;
    QList<Tick> ticks;
    ticks.reserve(groups.size());
    double previousRight = -std::numeric_limits<double>::infinity();
    for (const Group &group : groups) {
        const double width = space.textWidth(group.label);
        if (!(width <= slot))
            return std::nullopt;
        const double middle = (group.first + group.last) / 2;
        const double wanted = (middle - space.min) * scale;
        // Inside the plot: the chart hides a label sticking out on the left (slot < plotWidth / 2,
        // so the bounds are in order).
        const double centre = std::clamp(wanted, width / 2, space.plotWidth - width / 2);
        if (centre - width / 2 < previousRight + 2 * labelPadding)
            return std::nullopt;
        previousRight = centre + width / 2;
        ticks.append({group.label, centre == wanted ? middle : space.min + centre / scale});
    }
    return ticks;
}

} // namespace

QList<Tick> ticks(const QList<Run> &runs, const Space &space)
{
    if (runs.isEmpty() || !space.textWidth)
        return {};
    for (const Level level : {Level{Level::Month}, Level{Level::Quarter}}) {
        if (auto list = placed(grouped(runs, level), space))
            return *list;
    }
    // Years, then every 2nd, 5th, 10th, 20th ... year, until one label is left.
    static constexpr int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    for (int every : steps) {
        const QList<Group> groups = grouped(runs, {Level::Year, every});
        if (auto list = placed(groups, space))
            return *list;
        if (groups.size() <= 1)
            break;
    }
    return {};
}

QList<Run> barRuns(const QStringList &monthKeys)
{
    QList<Run> runs;
    runs.reserve(monthKeys.size());
    for (qsizetype i = 0; i < monthKeys.size(); ++i)
        runs.append({monthKeys[i], double(i), double(i)});
    return runs;
}

} // namespace MonthAxis
