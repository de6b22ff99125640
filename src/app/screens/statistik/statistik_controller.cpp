#include "statistik_controller.h"

#include "line_decimation.h"
#include "month_axis.h"
#include "ringfolio_error.h"
#include "app_logging.h"

#include <QPointer>
#include <algorithm>

#include <QXYSeries>

namespace {
// Runs per line: about one per pixel column of a chart on a wide screen.
constexpr int chartBuckets = 400;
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

StatistikData StatistikController::compute(const QList<Scheibe> &scheiben)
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
        list << QVariantMap{{QStringLiteral("name"), line.discipline}, {QStringLiteral("color"), line.color}};
    return list;
}

QVariantList StatistikController::disziplinRows() const
{
    QVariantList rows;
    for (const auto &row : m_data.disziplinRows)
        rows << QVariant(QVariantList{row.discipline, QString::number(row.count), row.mean, row.best});
    return rows;
}

QStringList StatistikController::monthLabels() const
{
    QStringList labels;
    for (const auto &m : m_data.months)
        labels << m.barLabel;
    return labels;
}

QVariantList StatistikController::monthAxis(double plotWidth, double labelWidth) const
{
    QStringList keys;
    for (const auto &m : m_data.months)
        keys << m.key;
    QVariantList list;
    for (const MonthAxis::Range &range : MonthAxis::ranges(keys, plotWidth, labelWidth))
        list << QVariantMap{{QStringLiteral("label"), range.label}, {QStringLiteral("at"), range.at}};
    return list;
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
