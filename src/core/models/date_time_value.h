#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// A calendar date and time with microsecond precision, either local wall-clock time or UTC.
// QDateTime stops at milliseconds, but stored dates must survive a write and read to the
// microsecond. The value keeps the calendar fields as written, so reading and writing the
// stored text needs no time-zone arithmetic (tens of thousands of results are read at start-up).
class DateTimeValue
{
public:
    DateTimeValue() = default;
    DateTimeValue(qint64 microsecondsSinceEpoch, bool isUtc);

    static DateTimeValue fromQDateTime(const QDateTime &dateTime);
    static DateTimeValue currentLocal();

    // Only these years are read and written: the stored form has four year digits, and a value
    // written must read back (one unreadable row would fail every read of the list).
    static constexpr int minYear = 1;
    static constexpr int maxYear = 9999;

    // ISO-8601 text: a date, an optional time with an optional fraction, an optional zone
    // ("Z" or an offset). Without a zone the text is local time; with one the value is UTC.
    // Nothing for a date that is not real or lies outside the years above (also after the offset).
    static std::optional<DateTimeValue> parseIso(const QString &text);
    // The same for UTF-8 text (as SQLite returns it), without a QString for the usual stored form.
    static std::optional<DateTimeValue> parseIsoUtf8(const char *text, qsizetype size);

    // Whether toIsoString can write the value: a real date in the years above.
    bool isStorable() const;

    // "YYYY-MM-DDTHH:MM:SS.mmm" (six fraction digits when the microseconds are not zero),
    // local time without suffix, UTC with a trailing "Z". Throws a FormatError for a value that
    // is not storable, rather than write what cannot be read back.
    QString toIsoString() const;

    qint64 microsecondsSinceEpoch() const;
    qint64 millisecondsSinceEpoch() const;
    bool isUtc() const { return m_utc; }
    const QDate &date() const { return m_date; }
    // Microseconds since the start of the calendar day (local or UTC, as the value is).
    qint64 microOfDay() const { return qint64(m_microOfDay); }

    // Local (or UTC) calendar time, to the millisecond.
    QDateTime toQDateTime() const;

    friend bool operator==(const DateTimeValue &a, const DateTimeValue &b) = default;

    // The value in one word, for lists that keep many (years 1 to 9999 and a time of day within
    // the day; nothing otherwise). fromPacked gives back the very value packed.
    std::optional<quint64> packed() const;
    static DateTimeValue fromPacked(quint64 packed);

private:
    DateTimeValue(QDate date, qint64 microOfDay, bool utc);
    template<typename Char>
    static std::optional<DateTimeValue> parseStoredForm(const Char *text, qsizetype size);

    QDate m_date{1970, 1, 1};
    // The time of day (less than 2^37 microseconds) and the zone share one word: a value sits in
    // every stored result of the list, so its size counts a hundred thousand times.
    quint64 m_microOfDay : 63 = 0;
    quint64 m_utc : 1 = 1;
};
static_assert(sizeof(DateTimeValue) == 16);
