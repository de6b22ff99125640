#include "statistik_controller.h"

#include "line_decimation.h"
#include "month_axis.h"
#include "ringfolio_error.h"
#include "app_logging.h"
#include "off_thread.h"
#include "providers/scheiben_list.h"

#include <QCategoryAxis>
#include <QCoroFuture>
#include <QFontMetricsF>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include <QBarSet>
#include <QValueAxis>
#include <QXYSeries>

namespace {
// Runs per line: one per four pixel columns of a course on a wide screen (about 800 wide). A run
// keeps its first, lowest, highest and last result, so a long line is drawn from at most 800
// points, one per pixel column, with every peak; the chart draws the whole line again for each
// change, and its cost grows with the points.
constexpr int chartBuckets = 200;
// Beyond this many results a line's dots run into one band and only cost drawing time; such a line
// is drawn thin, which the painter draws an order of magnitude faster than a wider line.
constexpr qsizetype denseLine = 200;

void putTicks(QObject *target, const QList<MonthAxis::Run> &runs, double plotWidth)
{
    auto *axis = qobject_cast<QCategoryAxis *>(target);
    if (!axis)
        return;
    const QFontMetricsF metrics(axis->labelsFont());
    // The chart sets a label as rich text with half a pixel of margin on each side.
    const MonthAxis::Space space{axis->min(), axis->max(), plotWidth, [&metrics](const QString &text) {
                                     return std::ceil(metrics.horizontalAdvance(text)) + 2;
                                 }};
    const QList<MonthAxis::Tick> ticks = MonthAxis::ticks(runs, space);
    const QStringList labels = axis->categoriesLabels();
    const bool same = std::equal(labels.cbegin(), labels.cend(), ticks.cbegin(), ticks.cend(),
                                 [axis](const QString &label, const MonthAxis::Tick &tick) {
                                     return label == tick.label && axis->endValue(label) == tick.at;
                                 });
    if (same)
        return; // new categories lay the chart out again
    for (const QString &label : labels)
        axis->remove(label);
    for (const MonthAxis::Tick &tick : ticks)
        axis->append(tick.label, tick.at);
}
// A value axis from min to max with a label every step. An axis makes a label item for each step
// of its range at once, so range and step never pass through a state with more labels than before
// or after (a range of thousands with the old step of one: thousands of labels).
void scaleAxis(QObject *target, double min, double max, double step)
{
    auto *axis = qobject_cast<QValueAxis *>(target);
    if (!axis || !(step > 0) || !(max > min))
        return;
    axis->setTickInterval(std::max(step, axis->tickInterval()));
    axis->setTickAnchor(min);
    axis->setRange(min, max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickInterval(step);
}

} // namespace

StatistikController::StatistikController(QObject *parent)
    : ScreenController(List | Filters, parent)
{
}

void StatistikController::refresh(Inputs changed)
{
    if (!provider()) {
        ++m_requested; // a run under way is not shown
        m_data = StatistikData();
        Q_EMIT dataChanged();
        return;
    }
    m_shotsOnly = false;
    request();
    // The stored shots change only with the list; another filter counts the same shots.
    if (changed & List)
        readShotCounts();
}

void StatistikController::request()
{
    ++m_requested;
    if (!m_running && provider())
        run();
}

QCoro::Task<void> StatistikController::run()
{
    QPointer<StatistikController> self(this);
    QPointer<AppProvider> state = provider();
    m_running = true;
    Q_EMIT busyChanged();
    const quint64 served = m_requested;
    const bool shotsOnly = std::exchange(m_shotsOnly, false);
    ++m_computations;
    // The whole list is shared with the state, not copied; the filtered copy lives and dies on the
    // pool thread. (The future is made before it is awaited: g++ 12 destroys a temporary of a
    // co_await expression twice.)
    QFuture<StatistikData> making =
        QtConcurrent::run(OffThread::pool(), [all = state->scheiben(), discipline = state->filterDiscipline(),
                                              name = state->filterName(), shots = m_storedShots]() mutable {
            StatistikData data = StatistikData::from(ScheibenList::filtered(all, discipline, name), shots);
            all = BlockList<Scheibe>(); // may be the last reference to a list the state has let go
            return data;
        });
    StatistikData data = co_await making;
    if (!self)
        co_return;
    m_running = false;
    if (served == m_requested && provider()) {
        // New shot counts that leave every month as it was change nothing shown.
        const bool sameShots =
            shotsOnly && m_ready
            && std::equal(data.months.cbegin(), data.months.cend(), m_data.months.cbegin(), m_data.months.cend(),
                          [](const auto &a, const auto &b) { return a.key == b.key && a.shots == b.shots; });
        if (!sameShots) {
            OffThread::release(std::exchange(m_data, std::move(data)));
            m_ready = true;
            Q_EMIT dataChanged();
        }
        Q_EMIT busyChanged();
    } else if (provider()) {
        run(); // asked again meanwhile: one more run for the newest request only
    } else {
        Q_EMIT busyChanged();
    }
}

QCoro::Task<void> StatistikController::readShotCounts()
{
    QPointer<StatistikController> self(this);
    QPointer<AppProvider> state = provider();
    const quint64 reading = ++m_shotReads;
    QHash<qint64, qint64> counts;
    try {
        counts = co_await state->shotCountsByScheibe();
    } catch (const std::exception &error) {
        qCWarning(lcMainScreen).noquote() << "reading the shot counts failed:" << errorDisplayText(error);
        co_return;
    }
    if (!self || !state || reading != m_shotReads || counts == m_storedShots)
        co_return;
    m_storedShots = std::move(counts);
    // Only the shot counts are new, unless the list or the filters changed since the last run.
    m_shotsOnly = m_shotsOnly || !m_running;
    request();
}

QVariantList StatistikController::lines() const
{
    QVariantList list;
    for (const auto &line : m_data.lines)
        list << QVariantMap{{QStringLiteral("name"), line.discipline},
                            {QStringLiteral("color"), line.color},
                            {QStringLiteral("bestX"), line.best.x()},
                            {QStringLiteral("bestY"), line.best.y()},
                            {QStringLiteral("hasAverage"), !line.average.isEmpty()},
                            {QStringLiteral("dense"), line.points.size() > denseLine}};
    return list;
}

QVariantList StatistikController::disziplinRows() const
{
    QVariantList rows;
    for (const auto &row : m_data.disziplinRows)
        rows << QVariant(QVariantList{row.discipline, QString::number(row.count), row.mean, row.recentMean, row.best});
    return rows;
}

QStringList StatistikController::monthLabels() const
{
    QStringList labels;
    for (const auto &m : m_data.months)
        labels << m.barLabel;
    return labels;
}

void StatistikController::labelMonthAxis(QObject *axis, double plotWidth) const
{
    QStringList keys;
    for (const auto &m : m_data.months)
        keys << m.key;
    putTicks(axis, MonthAxis::barRuns(keys), plotWidth);
}

void StatistikController::labelCourseAxis(QObject *axis, double plotWidth) const
{
    putTicks(axis, m_data.courseMonths, plotWidth);
}

QVariantList StatistikController::resultCounts() const
{
    QVariantList values;
    for (const auto &m : m_data.months)
        values << double(m.results);
    return values;
}

QVariantList StatistikController::shotCounts() const
{
    QVariantList values;
    for (const auto &m : m_data.months)
        values << double(m.shots);
    return values;
}

QVariantList StatistikController::resultMonthRows() const
{
    QVariantList rows;
    for (auto it = m_data.months.crbegin(); it != m_data.months.crend(); ++it)
        rows << QVariant(QVariantList{it->tableLabel, QString::number(it->results)});
    return rows;
}

QVariantList StatistikController::shotMonthRows() const
{
    QVariantList rows;
    for (auto it = m_data.months.crbegin(); it != m_data.months.crend(); ++it)
        rows << QVariant(QVariantList{it->tableLabel, QString::number(it->shots)});
    return rows;
}

void StatistikController::fillLine(QObject *series, int index) const
{
    auto *xy = qobject_cast<QXYSeries *>(series);
    if (!xy || index < 0 || index >= m_data.lines.size())
        return;
    xy->replace(LineDecimation::reduce(m_data.lines[index].points, chartBuckets));
}

QColor StatistikController::bestColor()
{
    return QColor(0xFF, 0xB3, 0x00); // amber: apart from every line colour, on the white plot
}

void StatistikController::fillAverage(QObject *series, int index) const
{
    auto *xy = qobject_cast<QXYSeries *>(series);
    if (!xy || index < 0 || index >= m_data.lines.size())
        return;
    xy->replace(LineDecimation::reduce(m_data.lines[index].average, chartBuckets));
}

void StatistikController::fillBars(QObject *barSet, QObject *valueAxis, bool shots) const
{
    auto *set = qobject_cast<QBarSet *>(barSet);
    if (!set)
        return;
    QList<qreal> values;
    values.reserve(m_data.months.size());
    for (const auto &m : m_data.months)
        values << (shots ? double(m.shots) : double(m.results));
    if (set->count() > 0)
        set->remove(0, set->count());
    set->append(values);
    const StatistikData::Scale &scale = shots ? m_data.shotScale : m_data.resultScale;
    scaleAxis(valueAxis, 0, scale.max, scale.step);
}

void StatistikController::scaleCourseAxis(QObject *valueAxis) const
{
    scaleAxis(valueAxis, m_data.yMin, m_data.yMax, m_data.yStep);
}

void StatistikController::setMovingAverage(bool on)
{
    if (on == m_movingAverage)
        return;
    m_movingAverage = on;
    Q_EMIT movingAverageChanged();
}
