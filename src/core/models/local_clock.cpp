#include "local_clock.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr qint64 microsPerDay = 86400LL * 1000 * 1000;
constexpr qint64 epochJulianDay = 2440588; // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The calendar fields read as if they were UTC: microseconds since 1970-01-01 00:00 on that clock.
qint64 fieldsAsMicros(const QDate &date, qint64 microOfDay)
{
    return (date.toJulianDay() - epochJulianDay) * microsPerDay + microOfDay;
}

WallClockTime fromMicros(qint64 micros)
{
    const qint64 day = floorDiv(micros, microsPerDay);
    return {QDate::fromJulianDay(day + epochJulianDay), micros - day * microsPerDay};
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString yearText(int year)
{
    return QString::number(year).rightJustified(4, QLatin1Char('0'));
}

} // namespace

QString WallClockTime::dateText() const
{
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.') + yearText(date.year());
}

QString WallClockTime::dateTimeText() const
{
    return dateText() + QLatin1Char(' ') + twoDigits(hour()) + QLatin1Char(':') + twoDigits(minute());
}

QString WallClockTime::monthKey() const
{
    return yearText(date.year()) + QLatin1Char('-') + twoDigits(date.month());
}

// Asking the zone for each value costs about a microsecond; a list of 100,000 results asks a few
// times per result. The offsets between the zone's transitions are read once per zone and process.
struct LocalClock::Offsets
{
    qint64 from = 0; // milliseconds since the epoch: the table answers for [from, to)
    qint64 to = 0;
    std::vector<std::pair<qint64, int>> spans; // (start, seconds east of UTC from then on), ascending

    explicit Offsets(const QTimeZone &zone)
    {
        const QDateTime begin(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime end(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
        from = begin.toMSecsSinceEpoch();
        spans.emplace_back(from, zone.offsetFromUtc(begin));
        for (const QTimeZone::OffsetData &t : zone.transitions(begin, end)) {
            const qint64 at = t.atUtc.toMSecsSinceEpoch();
            if (at > spans.back().first)
                spans.emplace_back(at, t.offsetFromUtc);
        }
        // Qt lists transitions only as far as the zone file's own table goes (2037), while the
        // clocks go on changing by the file's rule: the table stops at the last listed transition.
        // A zone that never changed holds its offset to the end.
        to = spans.size() > 1 ? spans.back().first : end.toMSecsSinceEpoch();
    }

    int at(qint64 msecs) const
    {
        const auto next = std::upper_bound(spans.cbegin(), spans.cend(), msecs,
                                           [](qint64 value, const auto &span) { return value < span.first; });
        return std::prev(next)->second;
    }

    static std::shared_ptr<const Offsets> of(const QTimeZone &zone)
    {
        static QMutex mutex;
        static QHash<QByteArray, std::shared_ptr<const Offsets>> tables;
        const QMutexLocker lock(&mutex);
        auto &table = tables[zone.id()];
        if (!table)
            table = std::make_shared<const Offsets>(zone);
        return table;
    }
};

LocalClock::LocalClock()
    : LocalClock(QTimeZone::systemTimeZone())
{
    m_system = true;
}

LocalClock::LocalClock(const QTimeZone &zone)
    : m_zone(zone)
    , m_offsets(zone.isValid() ? Offsets::of(zone) : nullptr)
{
}

int LocalClock::offsetAt(qint64 msecs) const
{
    if (m_offsets && msecs >= m_offsets->from && msecs < m_offsets->to)
        return m_offsets->at(msecs);
    // Outside the table, and for a zone Qt cannot name (a POSIX rule in TZ): the C library's local
    // time applies the zone's rule for every year.
    if (m_system || !m_zone.isValid())
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc();
    return m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
}

WallClockTime LocalClock::wallClock(const DateTimeValue &value) const
{
    if (!value.isUtc())
        return {value.date(), value.microOfDay()};
    const qint64 utc = fieldsAsMicros(value.date(), value.microOfDay());
    return fromMicros(utc + qint64(offsetAt(floorDiv(utc, 1000))) * 1'000'000);
}

LocalClock::OrderKey LocalClock::orderKey(const DateTimeValue &value) const
{
    const qint64 fields = fieldsAsMicros(value.date(), value.microOfDay());
    if (value.isUtc())
        return {fields, fields + qint64(offsetAt(floorDiv(fields, 1000))) * 1'000'000};

    // The instant whose offset, applied, gives this clock reading: guess with the offset at the
    // reading taken as UTC, then with the offset at that guess.
    const qint64 wallMs = floorDiv(fields, 1000);
    const qint64 microRest = fields - wallMs * 1000;
    const int first = offsetAt(wallMs);
    const qint64 t1 = wallMs - qint64(first) * 1000;
    const int second = offsetAt(t1);
    if (second == first)
        return {t1 * 1000 + microRest, fields};
    const qint64 t2 = wallMs - qint64(second) * 1000;
    if (offsetAt(t2) == second)
        return {t2 * 1000 + microRest, fields};

    // No instant shows this reading: the clock skipped it. The jump lies between the two guesses;
    // find its millisecond.
    qint64 before = std::min(t1, t2);
    qint64 after = std::max(t1, t2);
    const int offsetBefore = offsetAt(before);
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        if (offsetAt(middle) == offsetBefore)
            before = middle;
        else
            after = middle;
    }
    return {after * 1000, fields};
}
