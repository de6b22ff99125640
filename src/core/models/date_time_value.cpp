/*
 * Holds a calendar date, microseconds of the day and a UTC-or-local flag, keeping the calendar
 * fields rather than one instant. Values come from epoch microseconds, a QDateTime, a packed
 * 64-bit integer or ISO text. Text is first tried by a fixed-position reader for the form
 * toIsoString writes, and only other text reaches the regex.
 */
#include "date_time_value.h"

#include "ringfolio_error.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

constexpr qint64 microsPerDay = 86400LL * 1000 * 1000;

// Rounds toward negative infinity, where C++ truncates: floorDiv(-1500, 1000) is -2, not -1, so
// the remainder left over stays non-negative.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Reads n decimal digits at pos; -1 when any is not a digit.
template<typename Char>
int digits(const Char *text, int pos, int n)
{
    int value = 0;
    for (int i = pos; i < pos + n; ++i) {
        // Char is char or char16_t; widening both lets one digit test serve UTF-8 bytes and UTF-16
        // units.
        const char16_t c = char16_t(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The years that the stored form "YYYY-..." can carry and read back.
bool isStorableYear(int year)
{
    return year >= DateTimeValue::minYear && year <= DateTimeValue::maxYear;
}

} // namespace

DateTimeValue::DateTimeValue(QDate date, qint64 microOfDay, bool utc)
    : m_date(date)
    , m_microOfDay(microOfDay)
    , m_utc(utc)
{
}

DateTimeValue::DateTimeValue(qint64 microsecondsSinceEpoch, bool isUtc)
    : m_utc(isUtc)
{
    // QDateTime takes whole milliseconds, and the remainder 0..999 is added back as microseconds;
    // before the epoch, -1500 µs gives millis -2 and a remainder of 500.
    const qint64 millis = floorDiv(microsecondsSinceEpoch, 1000);
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(millis, isUtc ? Qt::UTC : Qt::LocalTime);
    m_date = dt.date();
    m_microOfDay = qint64(dt.time().msecsSinceStartOfDay()) * 1000 + (microsecondsSinceEpoch - millis * 1000);
}

// Packed: the Julian day (23 bits) above the zone (1 bit) above the microseconds of the day (37 bits).
namespace {
constexpr int packedMicroBits = 37;
constexpr int packedDayBits = 23;
} // namespace

std::optional<quint64> DateTimeValue::packed() const
{
    const qint64 day = m_date.toJulianDay();
    const quint64 micro = m_microOfDay;
    if (!m_date.isValid() || day < 0 || day >= (qint64(1) << packedDayBits) || micro >= quint64(microsPerDay))
        return std::nullopt;
    // The day sits above bit 38, the UTC flag at bit 37 and the microseconds below it. An invalid
    // date, a day outside 0..2^23-1 or a full day of microseconds or more gives nullopt; a
    // negative microOfDay turns huge as unsigned and fails the same check.
    return (quint64(day) << (packedMicroBits + 1)) | (quint64(m_utc) << packedMicroBits) | micro;
}

DateTimeValue DateTimeValue::fromPacked(quint64 packed)
{
    const quint64 micro = packed & ((quint64(1) << packedMicroBits) - 1);
    return DateTimeValue(QDate::fromJulianDay(qint64(packed >> (packedMicroBits + 1))), qint64(micro),
                         (packed >> packedMicroBits) & 1);
}

DateTimeValue DateTimeValue::fromQDateTime(const QDateTime &dateTime)
{
    // UTC and local values keep their fields; any other spec, such as an offset, becomes the same
    // instant in UTC.
    if (dateTime.timeSpec() == Qt::UTC || dateTime.timeSpec() == Qt::LocalTime)
        return DateTimeValue(dateTime.date(), qint64(dateTime.time().msecsSinceStartOfDay()) * 1000,
                             dateTime.timeSpec() == Qt::UTC);
    return DateTimeValue(dateTime.toMSecsSinceEpoch() * 1000, true);
}

DateTimeValue DateTimeValue::currentLocal()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

QDateTime DateTimeValue::toQDateTime() const
{
    // Sub-millisecond microseconds are dropped here; microsecondsSinceEpoch adds them back.
    return QDateTime(m_date, QTime::fromMSecsSinceStartOfDay(int(microOfDay() / 1000)), m_utc ? Qt::UTC : Qt::LocalTime);
}

qint64 DateTimeValue::microsecondsSinceEpoch() const
{
    return toQDateTime().toMSecsSinceEpoch() * 1000 + microOfDay() % 1000;
}

qint64 DateTimeValue::millisecondsSinceEpoch() const
{
    return floorDiv(microsecondsSinceEpoch(), 1000);
}

// The form this program writes: "YYYY-MM-DDTHH:MM:SS.mmm[uuu][Z]", read without a regex and
// without any time-zone arithmetic (the value keeps its calendar fields).
template<typename Char>
std::optional<DateTimeValue> DateTimeValue::parseStoredForm(const Char *text, qsizetype size)
{
    const int n = int(size);
    // The length is checked before any index is read: 23 or 26 characters (milliseconds or
    // microseconds), 24 or 27 with a trailing Z. Any other text makes the callers fall back to the
    // regex.
    if ((n == 23 || n == 24 || n == 26 || n == 27) && text[4] == '-' && text[7] == '-' && text[10] == 'T'
        && text[13] == ':' && text[16] == ':' && text[19] == '.') {
        const bool utc = n == 24 || n == 27;
        // For example, n = 27 gives 27 - 1 - 20 = 6 digits.
        const int fractionDigits = (utc ? n - 1 : n) - 20;
        if (!utc || text[n - 1] == 'Z') {
            const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
            const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
            const int fraction = digits(text, 20, fractionDigits);
            const QDate date(year, month, day);
            if (isStorableYear(year) && fraction >= 0 && date.isValid() && hour >= 0 && hour <= 23 && minute >= 0
                && minute <= 59 && second >= 0 && second <= 59) {
                const qint64 micros = fractionDigits == 3 ? qint64(fraction) * 1000 : fraction;
                return DateTimeValue(date, ((hour * 60LL + minute) * 60 + second) * 1000000 + micros, utc);
            }
        }
    }
    return std::nullopt;
}

std::optional<DateTimeValue> DateTimeValue::parseIsoUtf8(const char *text, qsizetype size)
{
    if (auto value = parseStoredForm(text, size))
        return value;
    return parseIso(QString::fromUtf8(text, size));
}

std::optional<DateTimeValue> DateTimeValue::parseIso(const QString &text)
{
    if (auto value = parseStoredForm(text.utf16(), text.size()))
        return value;

    // Accepts a year of 4 to 6 digits with an optional sign, optional dashes and colons, a T or
    // space before the time, optional minutes, seconds and fraction, and an optional Z or ±HH[:MM]
    // offset, each zone form allowing a leading space.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    qint64 fractionMicros = 0;
    if (!m.captured(7).isEmpty())
        fractionMicros = m.captured(7).left(6).leftJustified(6, QLatin1Char('0')).toLongLong();

    const QDate date(year, month, day);
    if (!isStorableYear(year) || !date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const qint64 microOfDay = ((hour * 60LL + minute) * 60 + second) * 1000000 + fractionMicros;

    // Capture 8 is the zone: without it the value is local time; a Z (no sign captured) means UTC.
    if (m.captured(8).isEmpty())
        return DateTimeValue(date, microOfDay, false);
    if (m.captured(9).isEmpty())
        return DateTimeValue(date, microOfDay, true);
    // An offset: the same instant in UTC.
    const int offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
    const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
    // Subtracting the offset may leave the day: 01:00+02:00 gives -3,600,000,000 µs, dayShift -1,
    // so 23:00 on the day before.
    qint64 utcMicros = microOfDay - sign * offsetMinutes * 60LL * 1000000;
    QDate utcDate = date;
    const qint64 dayShift = floorDiv(utcMicros, microsPerDay);
    utcDate = utcDate.addDays(dayShift);
    utcMicros -= dayShift * microsPerDay;
    // The day shift can carry a storable year out of range, so the year is checked again.
    if (!isStorableYear(utcDate.year()))
        return std::nullopt;
    return DateTimeValue(utcDate, utcMicros, true);
}

bool DateTimeValue::isStorable() const
{
    return m_date.isValid() && isStorableYear(m_date.year());
}

QString DateTimeValue::toIsoString() const
{
    // Only storable years are written, so the year fits the four digits of the stored form.
    if (!isStorable())
        throw FormatError(QStringLiteral("Das Datum liegt nicht in den Jahren 1 bis 9999."),
                          QStringLiteral("year %1").arg(m_date.year()));
    const qint64 seconds = microOfDay() / 1000000;
    const int micros = int(microOfDay() % 1000000);
    char buffer[48];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.", m_date.year(), m_date.month(),
                               m_date.day(), int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    // Whole milliseconds take three digits and anything else six, the two fraction lengths
    // parseStoredForm reads: 123000 µs writes .123, while 123456 writes .123456.
    if (micros % 1000 == 0)
        length += std::snprintf(buffer + length, sizeof buffer - length, "%03d", micros / 1000);
    else
        length += std::snprintf(buffer + length, sizeof buffer - length, "%06d", micros);
    if (m_utc)
        buffer[length++] = 'Z';
    return QString::fromLatin1(buffer, length);
}
