#include "date_time_value.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

DateTimeValue::DateTimeValue(qint64 microsecondsSinceEpoch, bool isUtc)
    : m_micros(microsecondsSinceEpoch)
    , m_utc(isUtc)
{
}

DateTimeValue DateTimeValue::fromQDateTime(const QDateTime &dateTime)
{
    return DateTimeValue(dateTime.toMSecsSinceEpoch() * 1000, dateTime.timeSpec() == Qt::UTC);
}

DateTimeValue DateTimeValue::currentLocal()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

qint64 DateTimeValue::millisecondsSinceEpoch() const
{
    return floorDiv(m_micros, 1000);
}

QDateTime DateTimeValue::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), m_utc ? Qt::UTC : Qt::LocalTime);
}

std::optional<DateTimeValue> DateTimeValue::parseIso(const QString &text)
{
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
    if (!m.captured(7).isEmpty()) {
        const QString digits = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        fractionMicros = digits.toLongLong();
    }

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second, int(fractionMicros / 1000));
    const qint64 subMillis = fractionMicros % 1000;

    if (m.captured(8).isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        return DateTimeValue(local.toMSecsSinceEpoch() * 1000 + subMillis, false);
    }
    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        utc = utc.addSecs(-sign * offsetMinutes * 60);
    }
    return DateTimeValue(utc.toMSecsSinceEpoch() * 1000 + subMillis, true);
}

QString DateTimeValue::toIsoString() const
{
    const QDateTime dt = toQDateTime();
    const qint64 subMillis = m_micros - millisecondsSinceEpoch() * 1000;
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (subMillis != 0)
        text += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
    if (m_utc)
        text += QLatin1Char('Z');
    return text;
}
