#pragma once

#include "models/block_list.h"
#include "models/local_clock.h"
#include "models/scheibe.h"
#include "month_axis.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <utility>

// Every number of the statistics screen, computed once from the filtered results (newest first):
// the course per discipline, the discipline table and the values per month. No QML here.
class StatistikData
{
public:
    struct Line
    {
        QString discipline;
        QColor color;
        // x = the result's place among all filtered results, oldest first (so one x is one moment
        // for every line), y = totalRing01
        QList<QPointF> points;
        // The moving average: at each result from the fifth on, the mean of it and the four
        // before it (empty for fewer than five results).
        QList<QPointF> average;
        // The personal best: the first result that reached the largest totalRing01.
        QPointF best;
    };
    // Results per moving-average window, and per "Ø letzte 10".
    static constexpr int averageWindow = 5;
    static constexpr int recentCount = 10;
    struct DisziplinRow
    {
        QString discipline;
        int count = 0;
        QString mean; // one decimal, point
        QString recentMean; // of the ten most recent results (all of them when fewer)
        QString best;
    };
    struct Month
    {
        QString key; // "yyyy-MM"
        int results = 0;
        qint64 shots = 0;
        QString barLabel;   // "03/24"
        QString tableLabel; // "Mär 2024"
    };
    // A value axis from 0 in whole steps.
    struct Scale
    {
        double max = 1;
        double step = 1;
    };

    // storedShots: the shots of each stored result with series, by id (see shotCount).
    static StatistikData from(const BlockList<Scheibe> &filtered, const QHash<qint64, qint64> &storedShots = {});

    // Month key → results of that month, keys in order of first appearance, lists in input order.
    static QList<std::pair<QString, QList<Scheibe>>> groupByMonth(const BlockList<Scheibe> &results);
    // "yyyy-MM" of the local date, as the shooter reads it.
    static QString monthKey(const Scheibe &scheibe, const LocalClock &clock = LocalClock());
    // The shots of the results: the stored shots where the result's series are known (a series
    // without stored shots counts ten), otherwise ten per series; a manual entry has none.
    static qint64 shotCount(const BlockList<Scheibe> &results, const QHash<qint64, qint64> &storedShots = {});
    static QString barLabel(const QString &monthKey);
    static QString tableLabel(const QString &monthKey);
    // One decimal, a point, half away from zero: ScoreText's rounding.
    static QString oneDecimal(double value);
    static const std::array<QColor, 6> &palette();
    // The smallest of 1, 2 or 5 times a power of ten that is at least raw.
    static double niceStep(double raw);
    // Whole-number steps of 1, 2 or 5 times a power of ten, about five of them, covering max.
    static Scale wholeScale(double max);

    bool isEmpty() const { return lines.isEmpty(); }

    QList<Line> lines;              // disciplines in order of first appearance
    QList<DisziplinRow> disziplinRows; // by discipline, character-code order
    QList<Month> months;            // ascending
    // The months of the line chart's x: where each month's results stand (for its time labels).
    QList<MonthAxis::Run> courseMonths;
    // Ranges for the line chart: x half a place beyond the first and the last result, y around
    // the values.
    double xMin = -0.5;
    double xMax = 0.5;
    double yMin = 0;
    double yMax = 1;
    double yStep = 1;
    Scale resultScale;
    Scale shotScale;
};
