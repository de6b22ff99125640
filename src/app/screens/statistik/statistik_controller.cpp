#include "statistik_controller.h"

#include "line_decimation.h"
#include "month_axis.h"
#include "ringfolio_error.h"
#include "app_logging.h"

#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include <QXYSeries>

namespace {
// Runs per line: about one per pixel column of a chart on a wide screen.
constexpr int chartBuckets = 400;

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
} // namespace

StatistikController::StatistikController(QObject *parent)
    : ScreenController(List | Filters, parent)
{
}

void StatistikController::refresh(Inputs changed)
{
    m_data = provider() ? compute(provider()->filteredScheiben()) : StatistikData();
    Q_EMIT dataChanged();
    // The stored shots change only with the list; another filter counts the same shots.
    if (provider() && (changed & List))
        readShotCounts();
}

StatistikData StatistikController::compute(const BlockList<Scheibe> &scheiben)
{
    ++m_computations;
    return StatistikData::from(scheiben, m_storedShots);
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
    StatistikData data = compute(state->filteredScheiben());
    const bool sameShots = std::equal(data.months.cbegin(), data.months.cend(), m_data.months.cbegin(),
                                      m_data.months.cend(),
                                      [](const auto &a, const auto &b) { return a.key == b.key && a.shots == b.shots; });
    if (sameShots)
        co_return;
    m_data = std::move(data);
    Q_EMIT dataChanged();
}

QVariantList StatistikController::lines() const
{
    QVariantList list;
    for (const auto &line : m_data.lines)
        list << QVariantMap{{QStringLiteral("name"), line.discipline},
                            {QStringLiteral("color"), line.color},
                            {QStringLiteral("bestX"), line.best.x()},
                            {QStringLiteral("bestY"), line.best.y()},
                            {QStringLiteral("hasAverage"), !line.average.isEmpty()}};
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

void StatistikController::setMovingAverage(bool on)
{
    if (on == m_movingAverage)
        return;
    m_movingAverage = on;
    Q_EMIT movingAverageChanged();
}
