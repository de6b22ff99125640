#pragma once

#include "date_time_value.h"

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <compare>
#include <memory>

// A date and time as the shooter read it on the clock of the range: local wall-clock time, to the
// microsecond.
struct WallClockTime
{
    QDate date;
    qint64 microOfDay = 0;

    int hour() const { return int(microOfDay / 3'600'000'000LL); }
    int minute() const { return int(microOfDay / 60'000'000LL % 60); }
    // "dd.MM.yyyy"
    QString dateText() const;
    // "dd.MM.yyyy HH:mm"
    QString dateTimeText() const;
    // "yyyy-MM", the month a result belongs to.
    QString monthKey() const;
    // Year and month as one number (202403), a cheap grouping key.
    int monthNumber() const { return date.year() * 100 + date.month(); }
};

// The local time zone, looked up once, for showing stored dates as the shooter reads them and for
// ordering them in time. A stored local value is taken as written: its calendar fields are the wall
// clock, also for a time the clock skipped when it sprang forward (a local QDateTime is invalid
// there and loses its date) and for one it showed twice when it went back. A UTC value (from the
// scoring server, a restore, a text with an offset) is converted into the zone. Converting through
// the zone data loaded once, not through the C library's local time, keeps thousands of values
// cheap.
class LocalClock
{
public:
    // The system's zone (TZ when set).
    LocalClock();
    // Another zone (Qt knows its clock changes as far as 2037).
    explicit LocalClock(const QTimeZone &zone);

    WallClockTime wallClock(const DateTimeValue &value) const;

    // Orders values of both forms by the instant they name: a later instant gives a larger key.
    // A local time shown twice counts as one of its two instants, the same one for every time of
    // that hour (in Berlin the second); one in the skipped hour counts as the moment of the jump,
    // and such times order among themselves and against that moment by their clock reading. So
    // local values always keep the order of their text.
    struct OrderKey
    {
        qint64 instant = 0;   // microseconds since 1970-01-01 UTC
        qint64 wallClock = 0; // the clock reading, as microseconds since 1970-01-01 on that clock
        friend auto operator<=>(const OrderKey &, const OrderKey &) = default;
    };
    OrderKey orderKey(const DateTimeValue &value) const;

private:
    // The offsets of a zone between its listed transitions.
    struct Offsets;

    // Seconds east of UTC at this instant (milliseconds since the epoch).
    int offsetAt(qint64 msecs) const;

    QTimeZone m_zone;
    bool m_system = false; // the zone of the C library's local time
    std::shared_ptr<const Offsets> m_offsets; // shared by every clock of the zone
};
