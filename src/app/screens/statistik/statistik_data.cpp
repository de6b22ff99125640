/*
 * Builds every figure of the statistics screen from one filtered result list. from orders the
 * results by time and gives each discipline a line of points, with its best result, a moving
 * average over averageWindow results and a table row. It also finds the course's y range on round
 * steps and counts results and shots per local month. The month key from the local wall clock ties
 * together the course's month runs, the monthly bars and the table labels. niceStep and wholeScale
 * pick the axis steps.
 */
#include "statistik_data.h"

#include "models/score_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

const std::array<QColor, 6> &StatistikData::palette()
{
    // from gives the lines these colours in turn, by index modulo six, so a seventh discipline
    // takes the first colour again.
    static const std::array<QColor, 6> colors{QColor(0x21, 0x96, 0xF3), QColor(0xF4, 0x43, 0x36),
                                              QColor(0x4C, 0xAF, 0x50), QColor(0xFF, 0x98, 0x00),
                                              QColor(0x9C, 0x27, 0xB0), QColor(0x00, 0x96, 0x88)};
    return colors;
}

QString StatistikData::monthKey(const Scheibe &scheibe, const LocalClock &clock)
{
    return clock.wallClock(scheibe.date).monthKey(); // the local month, as the results list groups
}

// Groups keep the order in which their month first appears, and each group keeps its results in
// input order. The hash maps a key to its group, so no lookup scans the groups.
QList<std::pair<QString, QList<Scheibe>>> StatistikData::groupByMonth(const BlockList<Scheibe> &results)
{
    QList<std::pair<QString, QList<Scheibe>>> groups;
    QHash<QString, qsizetype> index;
    const LocalClock clock;
    for (const Scheibe &s : results) {
        const QString key = monthKey(s, clock);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, groups.size());
            groups.append({key, {}});
        }
        groups[*it].second.append(s);
    }
    return groups;
}

qint64 StatistikData::shotCount(const BlockList<Scheibe> &results, const QHash<qint64, qint64> &storedShots)
{
    qint64 shots = 0;
    for (const Scheibe &s : results) {
        // A result without an id, or without a stored count, counts as ten shots per series: 4
        // series give 40.
        const auto stored = s.id ? storedShots.constFind(*s.id) : storedShots.cend();
        shots += stored != storedShots.cend() ? *stored : qint64(s.seriesCount) * 10;
    }
    return shots;
}

QString StatistikData::barLabel(const QString &monthKey)
{
    // Takes characters 5–6 as the month and 2–3 as the last two digits of the year, which gives
    // MM/yy for a key laid out as yyyy-MM.
    return monthKey.mid(5, 2) + QLatin1Char('/') + monthKey.mid(2, 2);
}

QString StatistikData::tableLabel(const QString &monthKey)
{
    static const char *const names[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                        "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    const QStringList parts = monthKey.split(QLatin1Char('-'));
    const int month = parts.value(1).toInt();
    // A month part that is missing or outside 1 to 12 gives an empty name. The label is then a
    // space followed by the year part.
    const QString name = month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
    return name + QLatin1Char(' ') + parts.value(0);
}

QString StatistikData::oneDecimal(double value)
{
    return ScoreText::formatFixed(value, 1); // rounded as the list and the detail round
}

double StatistikData::niceStep(double raw)
{
    // Zero, negative and NaN values all give a step of 1.
    if (!(raw > 0))
        return 1;
    // Rounds raw up to 1, 2 or 5 times its power of ten: for 37 the power is 10, 10 and 20 fall
    // short, so 50 is returned.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    // Reached for values above five times the power: 73 gives 100.
    return 10 * power;
}

StatistikData::Scale StatistikData::wholeScale(double max)
{
    if (!(max > 0))
        return {1, 1};
    // Gives about five steps, each a whole number of at least 1: a max of 37 gives niceStep(7.4) =
    // 10, and the top rounds up to 40.
    const double step = std::max(1.0, std::round(niceStep(max / 5)));
    return {std::ceil(max / step) * step, step};
}

StatistikData StatistikData::from(const BlockList<Scheibe> &filtered, const QHash<qint64, qint64> &storedShots)
{
    StatistikData data;
    if (filtered.isEmpty())
        return data;

    // In time order as the results list orders (UTC and local dates alike); equal times keep the
    // input order.
    const LocalClock clock;
    // Sorts pairs of order key and index instead of the results themselves. stable_sort keeps
    // results with equal keys in input order.
    std::vector<std::pair<LocalClock::OrderKey, qsizetype>> order;
    order.reserve(std::size_t(filtered.size()));
    for (qsizetype i = 0; i < filtered.size(); ++i)
        order.emplace_back(clock.orderKey(filtered[i].date), i);
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // One line per discipline, disciplines in order of first appearance; each result at its place
    // in time among all results.
    QHash<QString, qsizetype> index;
    // Line order and colours follow each discipline's first appearance in the list as given, not
    // in time.
    for (const Scheibe &s : filtered) {
        if (!index.contains(s.discipline)) {
            index.insert(s.discipline, data.lines.size());
            data.lines.append({s.discipline, palette()[std::size_t(data.lines.size() % 6)], {}});
        }
    }
    std::vector<double> sums(std::size_t(data.lines.size()), 0.0);
    std::vector<double> bests(std::size_t(data.lines.size()), -std::numeric_limits<double>::infinity());
    // Starting from the first result keeps yMin and yMax finite. The list is known not to be empty
    // here.
    double yMin = filtered.first().totalRing01;
    double yMax = yMin;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const Scheibe &s = filtered[order[place].second];
        const std::size_t j = std::size_t(index.value(s.discipline));
        // x is the place in time among all results, so all lines share one axis and leave gaps
        // where other disciplines' results fall.
        const double x = double(place);
        const double y = s.totalRing01;
        Line &line = data.lines[qsizetype(j)];
        line.points.append(QPointF(x, y));
        sums[j] += y;
        if (y > bests[j]) { // a later equal result does not move the mark
            bests[j] = y;
            line.best = QPointF(x, y);
        }
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
        // A month's results follow each other in time order; a month key that runs backwards (a
        // clock change) stays in the month before.
        const QString key = monthKey(s, clock);
        if (data.courseMonths.isEmpty() || key > data.courseMonths.last().monthKey)
            data.courseMonths.append({key, x, x});
        else
            data.courseMonths.last().last = x;
    }
    for (qsizetype j = 0; j < data.lines.size(); ++j) {
        Line &line = data.lines[j];
        const qsizetype n = line.points.size();
        // An average point appears only once averageWindow points exist, placed at the x of the
        // newest point in its window. A shorter line gets no average.
        for (qsizetype k = averageWindow - 1; k < n; ++k) {
            double sum = 0;
            for (qsizetype w = k - averageWindow + 1; w <= k; ++w)
                sum += line.points[w].y();
            line.average.append(QPointF(line.points[k].x(), sum / averageWindow));
        }
        double recent = 0;
        // The recent mean covers the last recentCount points, or the whole line if it is shorter.
        // Every line has at least one point, so neither division is by zero.
        const qsizetype recentFrom = std::max<qsizetype>(0, n - recentCount);
        for (qsizetype k = recentFrom; k < n; ++k)
            recent += line.points[k].y();
        data.disziplinRows.append({line.discipline, int(n), oneDecimal(sums[std::size_t(j)] / double(n)),
                                   oneDecimal(recent / double(n - recentFrom)), oneDecimal(bests[std::size_t(j)])});
    }
    // Character-code order: "LG" before "lg", umlauts after "z".
    std::sort(data.disziplinRows.begin(), data.disziplinRows.end(),
              [](const DisziplinRow &a, const DisziplinRow &b) { return a.discipline < b.discipline; });
    // xMax lies half a step past the last place: 10 results at places 0 to 9 give 9.5.
    data.xMax = double(filtered.size()) - 0.5;
    // Round labels: about five steps of 1, 2 or 5 times a power of ten around the values.
    const double pad = std::max(0.5, (yMax - yMin) * 0.05);
    data.yStep = niceStep((yMax - yMin + 2 * pad) / 5);
    data.yMin = std::floor((yMin - pad) / data.yStep) * data.yStep;
    data.yMax = std::ceil((yMax + pad) / data.yStep) * data.yStep;

    // Per month, ascending (the keys sort as text in time order).
    auto months = groupByMonth(filtered);
    std::sort(months.begin(), months.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    int maxResults = 0;
    qint64 maxShots = 0;
    for (const auto &[key, list] : months) {
        Month m{key, int(list.size()), shotCount(list, storedShots), barLabel(key), tableLabel(key)};
        maxResults = std::max(maxResults, m.results);
        maxShots = std::max(maxShots, m.shots);
        data.months.append(std::move(m));
    }
    // Each bar axis gets whole steps sized from the month with the most results or shots.
    data.resultScale = wholeScale(maxResults);
    data.shotScale = wholeScale(double(maxShots));
    return data;
}
