// One result, one date, one month, one figure: the results list, the detail, the statistics,
// `ringfolio-cli list`, both CSV exports and a backup round trip agree for UTC and local dates
// around month ends, both clock changes and 29 February in Berlin. The expected values are worked
// out here from the stored rows (the C library's local time for UTC texts, whole-number arithmetic
// for the rounding), not with the application's own helpers.

#include "ergebnis_detail_data.h"
#include "ergebnisse_list_model.h"
#include "statistik_data.h"

#include "database/database_helper.h"
#include "models/score_text.h"
#include "record_builders.h"
#include "test_support.h"
#include "tool_run.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>

using namespace TestSupport;

namespace {

struct Input
{
    const char *date;
    const char *discipline;
    const char *format;
    double totalRing;
    double totalRing01;
};

// Month ends in UTC and local time, both clock changes, 29 February (leap and common year), the
// turn of the year, a text with an offset; totals whose last digit is a five.
const Input inputs[] = {
    {"2024-02-28T23:15:00.000Z", "LG", "zehntel", 385, 401.25},  // 29.02. 00:15
    {"2024-02-29T12:00:00.000", "LG", "ring", 384.5, 399.95},
    {"2024-02-29T22:59:00.000Z", "LG", "zehntel", 380, 390.45},  // 29.02. 23:59
    {"2024-02-29T23:30:00.000Z", "LG", "ring", 370, 380.15},     // 01.03. 00:30
    {"2023-02-28T23:30:00.000Z", "LG", "zehntel", 371, 381.35},  // 01.03.2023 00:30
    {"2024-03-31T00:59:00.000Z", "LG", "ring", 372, 382.05},     // 01:59 before the spring change
    {"2024-03-31T02:30:00.000", "LG", "zehntel", 373, 383.55},   // skipped by the clock
    {"2024-03-31T03:00:00.000", "LG", "ring", 374, 384.65},
    {"2024-03-31T01:45:00.000Z", "LG", "zehntel", 375, 385.75},  // 03:45
    {"2024-03-31T22:30:00.000Z", "LG", "ring", 376, 386.85},     // 01.04. 00:30
    {"2024-06-30T21:30:00.000Z", "LG", "zehntel", 377, 387.95},  // 30.06. 23:30
    {"2024-06-30T22:30:00.000Z", "LG", "ring", 378, 388.05},     // 01.07. 00:30
    {"2024-07-01T02:00:00+02:00", "LG", "zehntel", 379, 389.15}, // 01.07. 02:00
    {"2024-10-27T00:30:00.000Z", "LG", "ring", 380, 390.25},     // 02:30 summer time
    {"2024-10-27T01:15:00.000Z", "LG", "zehntel", 381, 391.35},  // 02:15 winter time
    {"2024-10-27T03:30:00.000", "LG", "ring", 382, 392.45},
    {"2024-10-31T22:45:00.000Z", "LG", "zehntel", 383, 393.55},  // 31.10. 23:45
    {"2024-10-31T23:30:00.000Z", "LG", "ring", 384, 394.65},     // 01.11. 00:30
    {"2024-12-31T22:58:00.000Z", "LG", "zehntel", 385, 395.75},  // 31.12. 23:58
    {"2024-12-31T23:59:00.000", "LG", "ring", 386, 396.85},
    {"2024-12-31T23:15:00.000Z", "LP", "ring", 370, 380.0},      // 01.01.2025 00:15
    {"2025-01-01T00:00:00.000", "LP", "zehntel", 371, 380.3},
    {"2025-01-01T00:10:00.000", "LG 10", "zehntel", 10, 10.45},
};

const char *const monthNames[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// A stored figure in thousandths (the data set has at most two decimals).
qint64 thousandths(double value)
{
    return QString::number(value, 'f', 3).remove(QLatin1Char('.')).toLongLong();
}

// units / divisor rounded half away from zero, as a decimal text with `decimals` places.
QString rounded(qint64 units, qint64 divisor, int decimals)
{
    const qint64 magnitude = (2 * std::abs(units) + divisor) / (2 * divisor);
    QString text = QString::number(magnitude);
    if (decimals > 0) {
        text = text.rightJustified(decimals + 1, QLatin1Char('0'));
        text.insert(text.size() - decimals, QLatin1Char('.'));
    }
    return (units < 0 && magnitude != 0 ? QStringLiteral("-") : QString()) + text;
}

// What the stored row must show, worked out from the row alone.
struct Expected
{
    qint64 id = 0;
    QString storedDate;
    QString discipline;
    QString shooter;
    qint64 instant = 0; // for the order
    QString dateTime;   // "dd.MM.yyyy HH:mm"
    QString monthKey;   // "yyyy-MM"
    QString score;      // the score text
    qint64 ring01 = 0;  // thousandths
    qint64 ring = 0;
    QString csvRing01;  // the stored value with a decimal comma
    QString csvRing;
};

QString csvNumber(qint64 thousandths)
{
    QString text = rounded(thousandths, 1, 0);
    const bool negative = text.startsWith(QLatin1Char('-'));
    text = text.mid(negative ? 1 : 0).rightJustified(4, QLatin1Char('0'));
    text.insert(text.size() - 3, QLatin1Char(','));
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + text;
}

Expected expectedOf(QSqlQuery &row)
{
    Expected e;
    e.id = row.value(0).toLongLong();
    e.storedDate = row.value(1).toString();
    e.discipline = row.value(2).toString();
    e.shooter = row.value(3).toString();
    const QString format = row.value(4).toString();
    e.ring = thousandths(row.value(5).toDouble());
    e.ring01 = thousandths(row.value(6).toDouble());

    const QString &t = e.storedDate;
    if (t.endsWith(QLatin1Char('Z'))) {
        const QDateTime utc = QDateTime::fromString(t, Qt::ISODateWithMs);
        const QDateTime local = utc.toLocalTime(); // the C library's local time
        e.instant = utc.toMSecsSinceEpoch();
        e.dateTime = local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        e.monthKey = local.toString(QStringLiteral("yyyy-MM"));
    } else {
        // As written; the skipped hour's text included.
        e.dateTime = t.mid(8, 2) + QLatin1Char('.') + t.mid(5, 2) + QLatin1Char('.') + t.left(4) + QLatin1Char(' ')
                     + t.mid(11, 5);
        e.monthKey = t.left(7);
        const QDate date = QDate::fromString(t.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(t.mid(11, 8));
        const QDateTime local(date, time, Qt::LocalTime);
        if (local.isValid()) {
            e.instant = local.toMSecsSinceEpoch();
        } else {
            // A time the clock skipped counts just before the jump: the first minute it shows.
            int minutes = 1;
            while (!QDateTime(date, time.addSecs(60 * minutes), Qt::LocalTime).isValid())
                ++minutes;
            e.instant = QDateTime(date, time.addSecs(60 * minutes), Qt::LocalTime).toMSecsSinceEpoch() - 1;
        }
    }
    const QString whole = rounded(e.ring, 1000, 0);
    const QString tenth = rounded(e.ring01, 100, 1);
    e.score = format == QLatin1String("zehntel") ? tenth + QStringLiteral(" (") + whole + QLatin1Char(')')
                                                 : whole + QStringLiteral(" (") + tenth + QLatin1Char(')');
    e.csvRing = csvNumber(e.ring);
    e.csvRing01 = csvNumber(e.ring01);
    return e;
}

// A CSV export read back: the lines without byte order mark, split at the separator (the cells
// of this data set hold no separator and no quote).
QList<QStringList> csvLines(const QString &text)
{
    QList<QStringList> lines;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    for (const QString &line : body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines.append(line.split(QLatin1Char(';')));
    return lines;
}

} // namespace

class TestShownFigures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString path(const QString &name) const { return m_home.filePath(name); }

    // ringfolio-cli on a database of the test's folder, on Berlin's clock.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run cli(const QString &db, const QStringList &args)
    {
        QProcessEnvironment berlin;
        berlin.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        const ToolRun run = runTool(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), path(db)} + args,
                                    m_home.path(), berlin);
        return {run.exitCode, QString::fromUtf8(run.out), run.err};
    }

    // Newest first: by the instant, then the later stored.
    static void sortNewestFirst(QList<Expected> &list)
    {
        std::sort(list.begin(), list.end(), [](const Expected &a, const Expected &b) {
            return a.instant != b.instant ? a.instant > b.instant : a.id > b.id;
        });
    }

    static QList<Expected> expectedFromRows(DatabaseHelper &db)
    {
        QSqlQuery row(db.database());
        if (!row.exec(QStringLiteral(
                "SELECT id, date, discipline, shooterName, scoringFormat, totalRing, totalRing01 FROM scheiben")))
            qFatal("rows not readable");
        QList<Expected> expected;
        while (row.next())
            expected.append(expectedOf(row));
        sortNewestFirst(expected);
        return expected;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void everyViewShowsTheSameDateMonthAndFigure()
    {
        {
            DatabaseHelper db(path(QStringLiteral("quelle.db")));
            QList<ResultRecord> records;
            int n = 0;
            for (const Input &in : inputs) {
                ResultRecord r{makeScheibe(1000 + n, QString::fromLatin1(in.date),
                                           QStringLiteral("Schütze %1").arg(n % 3), QString::fromLatin1(in.discipline)),
                               makeSerien(1), makeTreffer(1, 2)};
                r.scheibe.scoringFormat = QString::fromLatin1(in.format);
                r.scheibe.totalRing = in.totalRing;
                r.scheibe.totalRing01 = in.totalRing01;
                r.scheibe.seriesCount = 1;
                records.append(r);
                ++n;
            }
            db.importAll(records, false);
        }

        DatabaseHelper db(path(QStringLiteral("quelle.db")));
        const QList<Expected> expected = expectedFromRows(db);
        QCOMPARE(expected.size(), qsizetype(std::size(inputs)));
        QMap<qint64, Expected> byId;
        QMap<QString, int> perMonth;
        for (const Expected &e : expected) {
            byId.insert(e.id, e);
            ++perMonth[e.monthKey];
        }

        // The stored list, newest first by the instant.
        const QList<Scheibe> scheiben = db.getAllScheiben().toList();
        QList<qint64> listedIds;
        for (const Scheibe &s : scheiben)
            listedIds.append(*s.id);
        QList<qint64> expectedIds;
        for (const Expected &e : expected)
            expectedIds.append(e.id);
        QCOMPARE(listedIds, expectedIds);

        // The results list: every month opened, each card under its month with its date and score.
        ErgebnisseListModel model;
        model.setScheiben(scheiben, false);
        QVERIFY(model.grouped());
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            if (index.data(ErgebnisseListModel::IsHeaderRole).toBool()
                && !index.data(ErgebnisseListModel::ExpandedRole).toBool())
                model.toggleGroup(row);
        }
        QString month;
        QList<qint64> cardIds;
        QStringList headers;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            if (index.data(ErgebnisseListModel::IsHeaderRole).toBool()) {
                month = index.data(ErgebnisseListModel::TitleRole).toString();
                headers << month + QStringLiteral(" – ") + index.data(ErgebnisseListModel::SubtitleRole).toString();
                continue;
            }
            const std::optional<Scheibe> s = model.scheibeForRow(row);
            QVERIFY(s);
            const Expected &e = byId[*s->id];
            cardIds.append(e.id);
            QCOMPARE(index.data(ErgebnisseListModel::DateTextRole).toString(), e.dateTime);
            QCOMPARE(index.data(ErgebnisseListModel::ScoreTextRole).toString(), e.score);
            QCOMPARE(month, QString::fromUtf8(monthNames[e.monthKey.mid(5, 2).toInt() - 1]) + QLatin1Char(' ')
                                + e.monthKey.left(4));

            // The detail of the same result.
            QCOMPARE(ErgebnisDetailTexts::title(*s), e.discipline + QStringLiteral("  ·  ") + e.dateTime.left(10));
            const auto rows = ErgebnisDetailTexts::personRows(*s);
            const auto datum = std::find_if(rows.cbegin(), rows.cend(),
                                            [](const auto &r) { return r.label == QStringLiteral("Datum"); });
            QVERIFY(datum != rows.cend());
            QCOMPARE(datum->value, e.dateTime);
            QCOMPARE(ScoreText::of(*s), e.score);
        }
        QCOMPARE(cardIds, expectedIds); // months newest first, cards in list order within
        QStringList expectedHeaders;
        for (auto it = perMonth.cbegin(); it != perMonth.cend(); ++it)
            expectedHeaders.prepend(QString::fromUtf8(monthNames[it.key().mid(5, 2).toInt() - 1]) + QLatin1Char(' ')
                                    + it.key().left(4) + QStringLiteral(" – %1 Ergebnisse").arg(it.value()));
        QCOMPARE(headers, expectedHeaders);

        // The statistics: the same months and counts; best and mean per discipline as the list rounds.
        const StatistikData stats = StatistikData::from(scheiben);
        QStringList statMonths;
        for (const auto &m : stats.months)
            statMonths << m.key + QLatin1Char('=') + QString::number(m.results);
        QStringList expectedMonths;
        for (auto it = perMonth.cbegin(); it != perMonth.cend(); ++it)
            expectedMonths << it.key() + QLatin1Char('=') + QString::number(it.value());
        QCOMPARE(statMonths, expectedMonths);
        QMap<QString, QList<qint64>> byDiscipline;
        for (const Expected &e : expected)
            byDiscipline[e.discipline].append(e.ring01);
        QCOMPARE(stats.disziplinRows.size(), byDiscipline.size());
        for (const auto &row : stats.disziplinRows) {
            const QList<qint64> values = byDiscipline.value(row.discipline);
            qint64 sum = 0;
            for (qint64 v : values)
                sum += v;
            QCOMPARE(row.count, int(values.size()));
            QCOMPARE(row.best, rounded(*std::max_element(values.cbegin(), values.cend()), 100, 1));
            QCOMPARE(row.mean, rounded(sum, 100 * values.size(), 1));
        }
        // The course of a discipline runs in time order as well.
        const auto lg = std::find_if(stats.lines.cbegin(), stats.lines.cend(),
                                     [](const auto &l) { return l.discipline == QStringLiteral("LG"); });
        QVERIFY(lg != stats.lines.cend());
        QList<qint64> course;
        for (const QPointF &p : lg->points)
            course.append(thousandths(p.y()));
        QList<qint64> expectedCourse;
        for (auto it = expected.crbegin(); it != expected.crend(); ++it) {
            if (it->discipline == QStringLiteral("LG"))
                expectedCourse.append(it->ring01);
        }
        QCOMPARE(course, expectedCourse);

        // ringfolio-cli list: one line per result in list order.
        const Run list = cli(QStringLiteral("quelle.db"), {QStringLiteral("list")});
        QCOMPARE(list.err, QString());
        QStringList expectedList;
        for (const Expected &e : expected)
            expectedList << QStringList{e.dateTime, e.discipline, e.shooter, e.score}.join(QLatin1Char('\t'));
        QCOMPARE(list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expectedList);

        // Both CSV exports: oldest first, the local date and time, the stored figures.
        const Run results = cli(QStringLiteral("quelle.db"), {QStringLiteral("csv"), QStringLiteral("-")});
        QCOMPARE(results.exitCode, 0);
        const QList<QStringList> resultLines = csvLines(results.out);
        QCOMPARE(resultLines.size(), expected.size() + 1);
        const Run shots = cli(QStringLiteral("quelle.db"), {QStringLiteral("csv"), QStringLiteral("--shots"), QStringLiteral("-")});
        QCOMPARE(shots.exitCode, 0);
        const QList<QStringList> shotLines = csvLines(shots.out);
        QCOMPARE(shotLines.size(), 2 * expected.size() + 1);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const Expected &e = expected[expected.size() - 1 - i];
            const QStringList &cells = resultLines[i + 1];
            QCOMPARE(cells.value(0), e.dateTime);
            QCOMPARE(cells.value(1), e.shooter);
            QCOMPARE(cells.value(3), e.discipline);
            QCOMPARE(cells.value(5), e.csvRing);
            QCOMPARE(cells.value(6), e.csvRing01);
            for (int shot = 1; shot <= 2; ++shot) {
                QCOMPARE(shotLines[2 * i + shot].value(0), e.dateTime);
                QCOMPARE(shotLines[2 * i + shot].value(1), e.shooter);
            }
        }

        // A backup round trip: the same stored dates, and the restored list shows the same lines.
        QCOMPARE(cli(QStringLiteral("quelle.db"), {QStringLiteral("export"), path(QStringLiteral("b.json"))}).exitCode, 0);
        const Run restored = cli(QStringLiteral("ziel.db"), {QStringLiteral("restore"), path(QStringLiteral("b.json"))});
        QCOMPARE(restored.err, QString());
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(cli(QStringLiteral("ziel.db"), {QStringLiteral("list")}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 expectedList);
        DatabaseHelper target(path(QStringLiteral("ziel.db")));
        QStringList storedBefore;
        QStringList storedAfter;
        for (const Expected &e : expected)
            storedBefore << e.storedDate;
        for (const Expected &e : expectedFromRows(target))
            storedAfter << e.storedDate;
        QCOMPARE(storedAfter, storedBefore);
    }

    // A list line stays one line: a shooter name with a line break or a tab, and figures no sheet
    // holds that another program wrote into the file, print plainly.
    void listLinesStayWhole()
    {
        {
            DatabaseHelper db(path(QStringLiteral("rand.db")));
            const qint64 id = db.insertResult(ResultRecord{makeScheibe(1, QStringLiteral("2024-05-01T10:00:00.000"),
                                                                       QStringLiteral("Meier,\nAnna\tB.")),
                                                           {}, {}},
                                              false)
                                  .id;
            db.insertResult(ResultRecord{makeScheibe(2, QStringLiteral("2024-04-01T10:00:00.000")), {}, {}}, false);
            QSqlQuery q(db.database());
            QVERIFY(q.exec(QStringLiteral("UPDATE scheiben SET totalRing = 1.797e308, totalRing01 = 1e300, "
                                          "scoringFormat = 'ring' WHERE id = %1")
                               .arg(id)));
        }
        const Run list = cli(QStringLiteral("rand.db"), {QStringLiteral("list")});
        QCOMPARE(list.err, QString());
        const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("01.05.2024 10:00\tLG\tMeier, Anna B.\t1.797e+308 (1e+300)"));
        QCOMPARE(lines[1].split(QLatin1Char('\t')).size(), 4);
    }
};

int main(int argc, char **argv)
{
    // Berlin's clock, with both changes, before anything reads the zone.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    TestShownFigures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shown_figures.moc"
