#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// A point in time with microsecond precision, either in local time or in UTC. QDateTime stops at
// milliseconds, but stored dates must survive a write and read to the microsecond.
class DateTimeValue
{
public:
    DateTimeValue() = default;
    DateTimeValue(qint64 microsecondsSinceEpoch, bool isUtc);

    static DateTimeValue fromQDateTime(const QDateTime &dateTime);
    static DateTimeValue currentLocal();

    // ISO-8601 text: a date, an optional time with an optional fraction, an optional zone
    // ("Z" or an offset). Without a zone the text is local time; with one the value is UTC.
    static std::optional<DateTimeValue> parseIso(const QString &text);

    // "YYYY-MM-DDTHH:MM:SS.mmm" (six fraction digits when the microseconds are not zero),
    // local time without suffix, UTC with a trailing "Z".
    QString toIsoString() const;

    qint64 microsecondsSinceEpoch() const { return m_micros; }
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return m_utc; }

    // Local (or UTC) calendar time, to the millisecond.
    QDateTime toQDateTime() const;

    friend bool operator==(const DateTimeValue &a, const DateTimeValue &b) = default;

private:
    qint64 m_micros = 0;
    bool m_utc = false;
};
