/*
 * Writes the nested result rows as CSV bytes. results and shots first put the rows in time order
 * through inTimeOrder and decode each result, series and shot with the models' fromMap. Every cell
 * is formatted through textCell, numberCell or dateCell, and document joins the lines with CRLF
 * behind a UTF-8 byte order mark. textCell quotes through quoted after the formula guard, and
 * numberCell writes a finite number with at most six decimals and a comma. The results file has as
 * many series columns as the result with the most series.
 */
#include "csv_export.h"

#include "models/local_clock.h"
#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace CsvExport {
namespace {

const QString separator = QStringLiteral(";");
const QString lineEnd = QStringLiteral("\r\n");

QString quoted(const QString &cell)
{
    // A cell is quoted only when it holds a separator, quote or line break; any other text goes
    // out unchanged.
    if (!cell.contains(QLatin1Char(';')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString copy = cell;
    // Inner quotes are doubled before the cell is wrapped, so a"b becomes "a""b".
    copy.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + copy + QLatin1Char('"');
}

QString optionalNumberCell(const std::optional<double> &value)
{
    return value ? numberCell(*value) : QString();
}

// The local date and time, as the screens show it (a spreadsheet has no zone to convert a UTC
// clock reading with).
QString dateCell(const DateTimeValue &date, const LocalClock &clock)
{
    return clock.wallClock(date).dateTimeText();
}

struct Result
{
    Scheibe scheibe;
    // Points into the rows given to inTimeOrder, so it is valid only while those rows live;
    // results and shots keep them for the whole loop.
    const RecordMap *row;
    LocalClock::OrderKey key;
};

// The rows read, oldest first in time. They come in the order of the stored text, which is the
// time order unless local and UTC dates are mixed; then they are sorted by the instant, as the
// results list is.
std::vector<Result> inTimeOrder(const RecordMap &rows, const LocalClock &clock)
{
    std::vector<Result> results;
    results.reserve(rows.size());
    // Counts the UTC dates. With none or all of them UTC, the input order is already the time
    // order and is returned unsorted.
    std::size_t utc = 0;
    for (const RecordMap &row : rows) {
        results.push_back({Scheibe::fromMap(row), &row, {}});
        utc += results.back().scheibe.date.isUtc() ? 1 : 0;
    }
    if (utc == 0 || utc == results.size())
        return results;
    for (Result &r : results)
        r.key = clock.orderKey(r.scheibe.date);
    // The sort is stable, so equal instants with equal ids keep their input order; a missing id
    // counts as 0.
    std::stable_sort(results.begin(), results.end(), [](const Result &a, const Result &b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.scheibe.id.value_or(0) < b.scheibe.id.value_or(0);
    });
    return results;
}

QByteArray document(const QStringList &lines)
{
    // The UTF-8 byte order mark, written once at the start of the file.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += (line + lineEnd).toUtf8();
    return bytes;
}

const RecordMap &listOf(const RecordMap &row, const char *key)
{
    // A missing key, or a value that is not an array, reads as this empty list. A result without
    // series then gives no series cells and no shot lines, and because the list is static the
    // reference outlives the call.
    static const RecordMap empty = RecordMap::array();
    const auto it = row.find(key);
    return it != row.end() && it->is_array() ? *it : empty;
}

} // namespace

QString textCell(const QString &text)
{
    // "=", "+", "-", "@" start a formula; tab and carriage return hide such a start.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe goes in before quoting: "-5" becomes '-5, and "=a;b" becomes "'=a;b" with its
    // quotes.
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return quoted(QLatin1Char('\'') + text);
    return quoted(text);
}

QString numberCell(double value)
{
    // NaN and infinities give an empty cell.
    if (!std::isfinite(value))
        return {};
    // The value is written with six fixed decimals, then trailing zeros and a bare point are cut.
    // 12.5 gives 12.500000 and then 12,5, and 10 gives 10.000000 and then 10. -0.0000001 rounds to
    // -0.000000, is cut to -0 and is written as 0.
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString fileName(qint64 timestampMs)
{
    return QStringLiteral("ringfolio_export_%1.csv").arg(timestampMs);
}

QString shotsFileName(qint64 timestampMs)
{
    return QStringLiteral("ringfolio_schuesse_%1.csv").arg(timestampMs);
}

QByteArray results(const RecordMap &rows)
{
    // The widest result sets the number of series columns; a result with fewer series simply ends
    // its line early.
    qsizetype maxSerien = 0;
    for (const RecordMap &row : rows)
        maxSerien = std::max(maxSerien, qsizetype(listOf(row, "serien").size()));
    QStringList header{QStringLiteral("Datum"),       QStringLiteral("Schütze"),     QStringLiteral("Klasse"),
                       QStringLiteral("Disziplin"),   QStringLiteral("Wertung"),     QStringLiteral("Ringe"),
                       QStringLiteral("Zehntel"),     QStringLiteral("Innenzehner"), QStringLiteral("Bester Teiler"),
                       QStringLiteral("Serien")};
    for (qsizetype i = 1; i <= maxSerien; ++i)
        header << QStringLiteral("Serie %1").arg(i);
    QStringList lines{header.join(separator)};
    const LocalClock clock;
    for (const auto &[s, row, key] : inTimeOrder(rows, clock)) {
        QStringList cells{dateCell(s.date, clock),
                          textCell(s.shooterName),
                          textCell(s.shooterClass),
                          textCell(s.discipline),
                          textCell(s.scoringFormat),
                          numberCell(s.totalRing),
                          numberCell(s.totalRing01),
                          QString::number(s.innerZehner),
                          optionalNumberCell(s.bestTeiler),
                          QString::number(s.seriesCount)};
        // A series counts by the scoring of its result: tenth rings or whole rings.
        for (const RecordMap &serieRow : listOf(*row, "serien")) {
            const Serie serie = Serie::fromMap(serieRow);
            cells << numberCell(s.isZehntel() ? serie.totalRing01 : serie.totalRing);
        }
        lines << cells.join(separator);
    }
    return document(lines);
}

QByteArray shots(const RecordMap &rows)
{
    QStringList lines{QStringList{QStringLiteral("Datum"), QStringLiteral("Schütze"), QStringLiteral("Disziplin"),
                                  QStringLiteral("Serie"), QStringLiteral("Schuss"), QStringLiteral("Ring"),
                                  QStringLiteral("Zehntel"), QStringLiteral("X"), QStringLiteral("Y")}
                          .join(separator)};
    const LocalClock clock;
    for (const auto &[s, row, key] : inTimeOrder(rows, clock)) {
        const QString date = dateCell(s.date, clock);
        const QString shooter = textCell(s.shooterName);
        const QString discipline = textCell(s.discipline);
        for (const RecordMap &serieRow : listOf(*row, "serien")) {
            const Serie serie = Serie::fromMap(serieRow);
            for (const RecordMap &shotRow : listOf(serieRow, "treffer")) {
                const Treffer t = Treffer::fromMap(shotRow);
                lines << QStringList{date,
                                     shooter,
                                     discipline,
                                     QString::number(serie.serieNumber),
                                     QString::number(t.shotNumber),
                                     numberCell(t.ring),
                                     numberCell(t.ring01),
                                     optionalNumberCell(t.posX),
                                     optionalNumberCell(t.posY)}
                             .join(separator);
            }
        }
    }
    return document(lines);
}

} // namespace CsvExport
