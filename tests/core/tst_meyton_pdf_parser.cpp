/*
 * Tests the Meyton result-sheet parser at two levels: parseText on hand-built sheet text, for the
 * header, shooter name, scoring format, shots, document id, numbers and dates, and parseFile on
 * PDFs made by SheetPdfWriter, for the stream scan, shot positions, broken files and the time
 * limit. A message handler installed once in initTestCase copies every message of the
 * "ringfolio.meyton" category into a shared list, and init empties that list before each test, so
 * a test can check which log lines its own parse wrote. Most checks are data-driven: a _data slot
 * fills a table and the slot of the same name fetches each row. Small helpers build sheet text
 * line by line and shot lines the way a sheet lays them out.
 */
#include "platform/pdf_text_extractor.h"
#include "ringfolio_error.h"
#include "off_thread.h"
#include "services/meyton_pdf_parser.h"
#include "sheet_pdf_writer.h"

#include "sync_wait.h"
#include "test_support.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// A function-local static, so the free message handler and the test slots share one list without
// needing the test object; it lives until the program ends.
QStringList &logLines()
{
    static QStringList lines;
    return lines;
}

// The handler Qt had before ours; null until initTestCase installs captureMeytonLog. Messages of
// other categories go on to it so QTest's own output still appears.
QtMessageHandler previousHandler = nullptr;

void captureMeytonLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category pointer is checked before it is compared, because it can be null. Only the
    // exact name matches. Matching messages are kept and not passed on, so parser debug lines do
    // not flood the test output.
    if (context.category && QLatin1String(context.category) == QLatin1String("ringfolio.meyton"))
        logLines().append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

// Header lines in the order a sheet prints them: the discipline and the class are the two lines
// above the StartNr line, the shooter line starts with a time, and the StandNr line carries
// 01.03.2024 14:30, which the tests expect back as 2024-03-01T14:30:00.000.
const QStringList sheetHeader{
    QStringLiteral("Vereinsmeisterschaft 2024 - Einzelergebnis"),
    QStringLiteral("LG 40 Schuss"),
    QStringLiteral("Herren I"),
    QStringLiteral("StartNr: 117"),
    QStringLiteral("14:31     Mustermann, Max                 #123456       SV Musterdorf"),
    QStringLiteral("StandNr: 5         Wertung     01.03.2024 14:30"),
};

// Adds a final line feed so the last line ends like every other line; for example {"a", "b"} gives
// "a\nb\n".
QString sheet(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Each line is the shot number right-justified to two columns, eight blanks, then the value, so
// index 0 with "10.9" gives " 1        10.9". The leading numbers give the parser shot numbers
// that it must not take as values.
QString shotLines(const QList<QString> &values)
{
    QStringList lines;
    for (qsizetype i = 0; i < values.size(); ++i)
        lines.append(QString::number(i + 1).rightJustified(2) + QStringLiteral("        ") + values[i]);
    return lines.join(QLatin1Char('\n'));
}

// Reduces a series to its tenth-ring values, so one QCOMPARE against a QList<double> shows the
// whole list when it fails.
QList<double> ring01Of(const MeytonSerie &serie)
{
    QList<double> values;
    for (const MeytonShot &shot : serie.shots)
        values.append(shot.ring01);
    return values;
}

// What the parser makes of a file, however long a busy machine takes: the time limit that keeps a
// runaway file from the window has its own test (timeLimit), and reading a heavy but sound file
// (a 64 MiB page) must not depend on how fast the machine is that day.
MeytonParseResult parseFile(const QString &path)
{
    // Only the time limit is changed; the size and other limits stay at their defaults, which
    // brokenFiles relies on.
    MeytonPdfParser::Limits limits;
    limits.timeLimit = std::chrono::minutes(4);
    return SyncWait::run(MeytonPdfParser::parseFile(path, limits));
}

} // namespace

// One QTemporaryDir serves the whole run. Files get fixed names inside it, and truncatedFiles
// writes cut.pdf over and over.
class TestMeytonPdfParser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A file that cannot be written leaves nothing to test, so qFatal ends the whole run instead
    // of failing a single check.
    QString writePdf(const QString &name, const SheetPdfWriter &writer)
    {
        const QString path = m_dir.filePath(name);
        if (!writer.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without a valid folder every writePdf after this would fail.
        QVERIFY(m_dir.isValid());
        // Turns on the category's debug level, which is off by default, so the parser's debug
        // lines reach the handler that the log checks read.
        QLoggingCategory::setFilterRules(QStringLiteral("ringfolio.meyton.debug=true"));
        // Keeps the previous handler so that captureMeytonLog can pass other messages on to it.
        previousHandler = qInstallMessageHandler(captureMeytonLog);
    }

    // QTest calls init before each test function and before each data row, so logLines() holds
    // only what the current row's parse wrote.
    void init() { logLines().clear(); }

    // Discipline and class are the two lines above the first line that starts with "StartNr:";
    // when that line is one of the first two, the header patterns over the whole text decide.
    void header_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("shooterClass");
        QTest::addColumn<bool>("fallback");
        // StartNr is the fourth line here, so the two lines above it give the discipline and the
        // class directly, without the fallback.
        QTest::newRow("two lines above") << sheetHeader << "LG 40 Schuss" << "Herren I" << false;
        // The leading empty line keeps StartNr out of the first two lines. Tabs inside a line read
        // as single blanks, and blanks at the edges are trimmed: "\tLP\t0.1 " becomes "LP 0.1".
        QTest::newRow("tabs and indent") << QStringList{"", "\tLP\t0.1 ", "Herren\tI", "   StartNr: 5"} << "LP 0.1"
                                         << "Herren I" << false;
        // StartNr shares the only line, so there are no lines above it. The fallback patterns
        // split the one line at its wide gaps.
        QTest::newRow("one line, wide gaps")
            << QStringList{"LG 40 Schuss        Herren I        StartNr: 117"} << "LG 40 Schuss" << "Herren I" << true;
        // StartNr is on the second line, which is one of the first two, so the fallback reads this
        // line, which has only single blanks, as discipline and class.
        QTest::newRow("one line, compact") << QStringList{"x", "LP 0.1 40 Schuss Junioren A StartNr: 117"}
                                           << "LP 0.1 40 Schuss" << "Junioren A" << true;
        // The fallback is taken but finds nothing, so both fields are empty and the fallback log
        // line still appears with empty values.
        QTest::newRow("StartNr on line 1") << QStringList{"LG 40 Schuss", "StartNr: 117"} << "" << "" << true;
        QTest::newRow("no StartNr") << QStringList{"LG 40 Schuss", "Herren I", "Ergebnis: 376 (395.9)"} << "" << ""
                                    << true;
    }

    void header()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, discipline);
        QFETCH(QString, shooterClass);
        QFETCH(bool, fallback);
        // No positions and no scanned type are passed, so only the text is read.
        const MeytonParseResult result = MeytonPdfParser::parseText(sheet(lines));
        QCOMPARE(result.discipline, discipline);
        QCOMPARE(result.shooterClass, shooterClass);
        // Built from the expected values. For rows with fallback false, the contains check demands
        // that this line is missing.
        const QString fallbackLine = QStringLiteral("[Meyton] header fallback: disc=\"%1\" class=\"%2\"").arg(discipline, shooterClass);
        QCOMPARE(logLines().contains(fallbackLine), fallback);
    }

    // The discipline overrides the stream scan: "LP..." (in any case) is the air pistol, "LG..."
    // the air rifle; any other discipline keeps what the scan found.
    void targetType_data()
    {
        QTest::addColumn<QString>("discipline");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("targetType");
        // The scan says lg, but a discipline starting with LP wins.
        QTest::newRow("LP over lg") << "LP 0.1 40 Schuss" << "lg" << "lp";
        QTest::newRow("lower-case lp") << "lp Auflage" << "lg" << "lp";
        QTest::newRow("LG over lp") << "LG 40" << "lp" << "lg";
        QTest::newRow("other keeps lp") << "Freie Waffe" << "lp" << "lp";
        // An unknown scan result stays unknown when the discipline names neither LP nor LG.
        QTest::newRow("other keeps unknown") << "Freie Waffe" << "unknown" << "unknown";
    }

    void targetType()
    {
        QFETCH(QString, discipline);
        QFETCH(QString, scanned);
        QFETCH(QString, targetType);
        const QString text = sheet({QStringLiteral("Titel"), discipline, QStringLiteral("Herren I"), QStringLiteral("StartNr: 1")});
        // std::nullopt means no shot positions. The third argument stands in for the result of the
        // stream scan that parseFile would run.
        QCOMPARE(MeytonPdfParser::parseText(text, std::nullopt, scanned).targetType, targetType);
    }

    // The name is read from the shooter's own line, also when the line above ends with a time
    // (the StandNr line does on some sheets).
    void shooterName_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("name");
        QTest::newRow("shooter line above StandNr") << sheetHeader << "Mustermann, Max";
        // The line above the shooter line ends in the time 14:30, yet the name still comes from
        // the shooter's own line.
        QTest::newRow("StandNr line above shooter")
            << QStringList{"StandNr: 5         Wertung     01.03.2024 14:30",
                           "14:31     Mustermann, Max                 #123456       SV Musterdorf"}
            << "Mustermann, Max";
        // The tab after the comma reads as one blank, and the name ends before the "#" column.
        QTest::newRow("tab in name") << QStringList{"09:05 Müller,\tJörg  #42 SV"} << "Müller, Jörg";
        // No line opens with a time followed by a name, so the name stays empty.
        QTest::newRow("no shooter line") << QStringList{"StandNr: 5  Wertung  01.03.2024 14:30"} << "";
    }

    void shooterName()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, name);
        QCOMPARE(MeytonPdfParser::parseText(sheet(lines)).shooterName, name);
    }

    // Which total is which: a point only before the parentheses is tenth-ring scoring, a point only
    // inside is whole-ring scoring; otherwise a fraction in the first total means tenth rings. The
    // series totals follow the same reading.
    void scoring_data()
    {
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("totalRing");
        QTest::addColumn<double>("totalRing01");
        // The point is only inside the parentheses, so the scoring is whole ring: 376 is totalRing
        // and 395.9 is totalRing01.
        QTest::newRow("whole ring") << "376 (395.9)" << "ring" << 376.0 << 395.9;
        QTest::newRow("tenth ring") << "396.9 (377)" << "zehntel" << 377.0 << 396.9;
        // A point only before the parentheses means tenth rings, even when the fraction is zero;
        // totalRing then comes from the parentheses.
        QTest::newRow("tenth ring, whole tenth total") << "98.0 (93)" << "zehntel" << 93.0 << 98.0;
        QTest::newRow("tenth ring, fraction") << "98.7 (93)" << "zehntel" << 93.0 << 98.7;
        // No point anywhere gives whole-ring scoring, so the first number is taken as the
        // whole-ring total.
        QTest::newRow("no points") << "98 (93)" << "ring" << 98.0 << 93.0;
        // Both have points, but the first total's fraction is zero, so the scoring is whole ring.
        QTest::newRow("both points, no fraction") << "100.0 (104.5)" << "ring" << 100.0 << 104.5;
        // The first total has a fraction, so the scoring is tenths: 104.5 is totalRing01 and 100.0
        // is totalRing.
        QTest::newRow("both points, fraction") << "104.5 (100.0)" << "zehntel" << 100.0 << 104.5;
    }

    void scoring()
    {
        QFETCH(QString, totals);
        QFETCH(QString, format);
        QFETCH(double, totalRing);
        QFETCH(double, totalRing01);
        const MeytonParseResult result = MeytonPdfParser::parseText(
            sheet({QStringLiteral("Ergebnis: ") + totals, QStringLiteral("Serie 1: ") + totals}));
        QCOMPARE(result.scoringFormat, format);
        QCOMPARE(result.totalRing, totalRing);
        QCOMPARE(result.totalRing01, totalRing01);
        QCOMPARE(result.serien.size(), 1);
        QCOMPARE(result.serien[0].totalRing, totalRing);
        QCOMPARE(result.serien[0].totalRing01, totalRing01);
    }

    void missingPieces()
    {
        // The fallback date must lie between one second before the parse and the moment after it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Text with none of the markers checks the defaults: whole-ring format, zero totals and
        // inner tens, no best Teiler, id 0 and no series.
        const MeytonParseResult result = MeytonPdfParser::parseText(QStringLiteral("irgendein Text\n"));
        QCOMPARE(result.scoringFormat, QStringLiteral("ring"));
        QCOMPARE(result.totalRing, 0.0);
        QCOMPARE(result.totalRing01, 0.0);
        QCOMPARE(result.innerZehner, 0);
        QVERIFY(!result.bestTeiler);
        QCOMPARE(result.scheibenId, 0);
        QVERIFY(result.serien.isEmpty());
        QVERIFY(result.date.toQDateTime() >= before && result.date.toQDateTime() <= QDateTime::currentDateTime());
    }

    // Shot values of a series: leading shot numbers are not values; values above 10.9 are
    // skipped (and so is their mark); at most ten per series; the section ends at "Trefferkreis:",
    // "beste Teiler:" or "Trefferlage:". A "*" after a value marks an inner ten.
    void shots_data()
    {
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QList<double>>("values");
        // The sheet's mark of an inner ten after each value taken: '*' marked, '.' not.
        QTest::addColumn<QString>("marks");
        // 11.0 is above 10.9 and is skipped together with its star, so the star does not pass to
        // 9.5.
        QTest::newRow("10.9 taken, 11.0 skipped") << "95 (99.9)" << shotLines({"10.9", "11.0*", "9.5"})
                                                  << QList<double>{10.9, 9.5} << "..";
        // Twelve values stand in one series, and only the first ten are taken.
        QTest::newRow("twelve values")
            << "95 (99.9)" << shotLines({"9.1", "9.2", "9.3", "9.4", "9.5", "9.6", "9.7", "9.8", "9.9", "10.0", "10.1", "10.2"})
            << QList<double>{9.1, 9.2, 9.3, 9.4, 9.5, 9.6, 9.7, 9.8, 9.9, 10.0} << "..........";
        // The shot number 3 stands far from its value and still is not read as a value.
        QTest::newRow("shot number with wide gap") << "98.5 (92)" << QStringLiteral("  3    10.4")
                                                   << QList<double>{10.4} << ".";
        // A point only inside the parentheses means whole-ring scoring, so values without a
        // decimal are taken.
        QTest::newRow("whole-ring values") << "19 (19.0)" << shotLines({"9", "10"}) << QList<double>{9, 10} << "..";
        // In tenth scoring "9" has no decimal and is dropped, leaving only 10.2.
        QTest::newRow("tenth scoring needs a decimal") << "19.0 (19)" << shotLines({"9", "10.2"})
                                                       << QList<double>{10.2} << ".";
        // The best-Teiler line ends the section, so 5.2 and 8.8 never become shots.
        QTest::newRow("best Teiler after shots") << "19.0 (19)"
                                                 << shotLines({"9.5", "9.8"}) + "\nbeste Teiler:      5.2 (3.)   8.8 (1.)"
                                                 << QList<double>{9.5, 9.8} << "..";
        QTest::newRow("Trefferlage and Trefferkreis") << "19.0 (19)"
                                                      << shotLines({"9.5"}) + "\nTrefferlage: rechts 0.4 mm\nTrefferkreis: 1.2 mm"
                                                      << QList<double>{9.5} << ".";
        // With no values the series is still there, with no shots.
        QTest::newRow("no values") << "0.0 (0)" << QString() << QList<double>{} << "";
        QTest::newRow("marked inner tens") << "40.4 (39)" << shotLines({"10.6*", "9.9", "10.1", "10.4*"})
                                           << QList<double>{10.6, 9.9, 10.1, 10.4} << "*..*";
        // An inner ten is marked on whole-ring values as well.
        QTest::newRow("marked whole rings") << "29 (30.5)" << shotLines({"10*", "9", "10"})
                                            << QList<double>{10, 9, 10} << "*..";
    }

    void shots()
    {
        QFETCH(QString, totals);
        QFETCH(QString, section);
        QFETCH(QList<double>, values);
        QFETCH(QString, marks);
        // The Serie line repeats the totals, so the series is read with the same scoring format.
        const QString text = sheet({QStringLiteral("Ergebnis: ") + totals, QStringLiteral("Serie 1: ") + totals, section});
        const MeytonParseResult result = MeytonPdfParser::parseText(text);
        QCOMPARE(result.serien.size(), 1);
        QCOMPARE(ring01Of(result.serien[0]), values);
        QString marked;
        for (const MeytonShot &shot : result.serien[0].shots) {
            // For every taken shot the whole ring is the tenth value cut down; for example 10.9
            // gives 10.
            QCOMPARE(shot.ring, std::trunc(shot.ring01));
            marked += shot.innerZehner ? QLatin1Char('*') : QLatin1Char('.');
        }
        QCOMPARE(marked, marks);
        // In every row the result reports marks exactly when at least one taken shot carries a
        // star.
        QCOMPARE(result.marksInnerZehner(), marks.contains(QLatin1Char('*')));
    }

    // The n-th shot of the sheet takes the n-th position; skipped values take none, and shots
    // beyond the list have none.
    void positionMerge()
    {
        QStringList lines{QStringLiteral("Ergebnis: 290 (300.0)")};
        for (int k = 1; k <= 3; ++k) {
            // Every series header has the same totals; only the shot lines matter to this test.
            lines.append(QStringLiteral("Serie %1: 95 (100.0)").arg(k));
            QList<QString> values(10, QStringLiteral("10.0"));
            // In series 1 a 12.0 goes in at index 2. It is above 10.9 and skipped, so that series
            // has eleven lines but ten values, and the sheet has 30 shots in all.
            if (k == 1)
                values.insert(2, QStringLiteral("12.0"));
            lines.append(shotLines(values));
        }
        QList<ShotCoordinate> positions;
        // Position i is (i, -i), so each shot shows which position it received.
        for (int i = 0; i < 25; ++i)
            positions.append({double(i), -double(i)});

        const MeytonParseResult result = MeytonPdfParser::parseText(sheet(lines), positions);
        QList<MeytonShot> all;
        for (const MeytonSerie &serie : result.serien)
            all.append(serie.shots);
        QCOMPARE(all.size(), 30);
        // The skipped 12.0 takes no position, so the sheet's third taken shot gets position 2. The
        // 25 positions run out at shot 25, and the last five shots have none.
        for (int i = 0; i < 30; ++i) {
            if (i < 25) {
                QCOMPARE(all[i].x, std::optional<double>(i));
                QCOMPARE(all[i].y, std::optional<double>(-i));
            } else {
                QVERIFY(!all[i].x && !all[i].y);
            }
        }
    }

    void bestTeiler_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("bestTeiler");
        // Only the first value on the line counts; 32.8 is ignored.
        QTest::newRow("first value") << "beste Teiler:      21.2 (3.)   32.8 (1.)" << std::optional<double>(21.2);
        // The value may sit on the next line, and the gap between the two words may be wider.
        QTest::newRow("values on the next line") << "beste  Teiler:\n  52.1 (2.)" << std::optional<double>(52.1);
        // Only the first block counts: its "-" gives no value, although a later block has 12.3.
        QTest::newRow("first block empty") << "beste Teiler: -\nbeste Teiler: 12.3 (4.)" << std::optional<double>();
        QTest::newRow("none") << "Trefferkreis: 11.2 mm" << std::optional<double>();
    }

    void bestTeiler()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, bestTeiler);
        QCOMPARE(MeytonPdfParser::parseText(text).bestTeiler, bestTeiler);
    }

    // The document id is hexadecimal and keys the duplicate rule: an id that does not fit a
    // signed 64-bit integer fails instead of wrapping into another sheet's id.
    void documentId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("failure");
        QTest::newRow("none") << "Seite 1 von 1" << qint64(0) << "";
        // Read as hexadecimal: 0x1a2b = 1·4096 + 10·256 + 2·16 + 11 = 6699.
        QTest::newRow("1a2b") << "ID: 1a2b" << qint64(6699) << "";
        // No blank is needed after the colon.
        QTest::newRow("sample") << "ID:3959d7a8" << qint64(962189224) << "";
        // Sixteen hex digits starting with 7 give exactly the largest signed 64-bit value.
        QTest::newRow("largest") << "ID: 7fffffffffffffff" << std::numeric_limits<qint64>::max() << "";
        // 0x8000000000000000 is 2^63, one more than the largest qint64, so it fails instead of
        // turning negative.
        QTest::newRow("above 63 bits") << "ID: 8000000000000000" << qint64(0)
                                       << "FormatException: Die Dokument-ID \"8000000000000000\" ist zu lang (mehr als 64 Bit).";
        // Seventeen digits fail even though the value is only 1, so the length counts as well as
        // the value.
        QTest::newRow("17 digits") << "ID: 00000000000000001" << qint64(0)
                                   << "FormatException: Die Dokument-ID \"00000000000000001\" ist zu lang (mehr als 64 Bit).";
    }

    void documentId()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        QFETCH(QString, failure);
        // An empty failure column means the parse must succeed with the expected id; otherwise
        // failureOf must yield that exact error text.
        if (failure.isEmpty())
            QCOMPARE(MeytonPdfParser::parseText(text).scheibenId, id);
        else
            QCOMPARE(failureOf([&] { MeytonPdfParser::parseText(text); }), failure);
    }

    // Numbers the patterns let through but that are no numbers fail the whole parse.
    void malformedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("failure");
        // "1.2.3" passes the pattern for digits and points but is not a double.
        QTest::newRow("two points in Ergebnis") << "Ergebnis: 1.2.3 (4)" << "FormatException: Invalid double";
        QTest::newRow("lone point in Serie") << "Serie 1: . (93)" << "FormatException: Invalid double";
        QTest::newRow("best Teiler") << "beste Teiler: 1.2.3 (4.)" << "FormatException: Invalid double";
        // Twenty nines are beyond the largest qint64, which has nineteen digits, so the count is
        // refused instead of wrapped.
        QTest::newRow("Innenzehner beyond 64 bits")
            << "Innenzehner: 99999999999999999999"
            << "FormatException: Zahl auf der Ergebnisliste ist zu groß: 99999999999999999999";
    }

    void malformedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, failure);
        QCOMPARE(failureOf([&] { MeytonPdfParser::parseText(text); }), failure);
    }

    void date_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("iso");
        QTest::newRow("sheet date") << "StandNr: 5         Wertung     01.03.2024 14:30" << "2024-03-01T14:30:00.000";
        // The date is found even with no blanks around the markers.
        QTest::newRow("no gaps") << "StandNr:12Wertung24.12.2023  09:05" << "2023-12-24T09:05:00.000";
        // A date that is no real one counts as missing: the time of the import.
        QTest::newRow("31 February") << "StandNr: 1 Wertung 31.02.2024 14:30" << "";
        // Day and month 00 are no date, so this row also gets the import time.
        QTest::newRow("all zero") << "StandNr: 1 Wertung 00.00.0000 00:00" << "";
        QTest::newRow("year 0") << "StandNr: 1 Wertung 01.01.0000 12:00" << "";
        QTest::newRow("month 13") << "StandNr: 1 Wertung 01.13.2024 12:00" << "";
        QTest::newRow("hour 24") << "StandNr: 1 Wertung 01.01.2024 24:00" << "";
        QTest::newRow("minute 60") << "StandNr: 1 Wertung 01.01.2024 12:60" << "";
        // 29 February exists in 2024, so it is kept, while 31 February above is not.
        QTest::newRow("29 February of a leap year") << "StandNr: 1 Wertung 29.02.2024 08:00" << "2024-02-29T08:00:00.000";
    }

    void date()
    {
        QFETCH(QString, line);
        QFETCH(QString, iso);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const DateTimeValue date = MeytonPdfParser::parseText(line).date;
        if (!iso.isEmpty()) {
            QCOMPARE(date.toIsoString(), iso);
        } else {
            // A refused date falls back to the time of the import, which must lie in the window
            // around the parse.
            QVERIFY(date.toQDateTime() >= before && date.toQDateTime() <= QDateTime::currentDateTime());
            // The fallback date must also survive a round trip through ISO text.
            QVERIFY(DateTimeValue::parseIso(date.toIsoString()));
        }
    }

    void summaryLogLine()
    {
        QStringList lines = sheetHeader;
        lines << QStringLiteral("Ergebnis: 376 (395.9)") << QStringLiteral("Serie 1: 95 (99.9)")
              << QStringLiteral("ID: 3959d7a8");
        MeytonPdfParser::parseText(sheet(lines));
        // The summary is the last log line. The id is printed as the hex text it was read from,
        // the date with a blank and milliseconds, the rings with one decimal, and serien=1 counts
        // the Serie 1 line.
        QCOMPARE(logLines().last(),
                 QStringLiteral("[Meyton] id=3959d7a8 disc=\"LG 40 Schuss\" class=\"Herren I\" name=\"Mustermann, Max\" "
                                "date=2024-03-01 14:30:00.000 ring=376.0 ring01=395.9 scoring=ring serien=1"));
    }

    // A whole sheet through the PDF: text in physical layout, target type from the streams,
    // positions from the drawing given to the shots in order.
    void parseFileWithPositions()
    {
        // The result totals follow from these values: the tenths sum to 102.8 + 98.5 = 201.3, and
        // the whole rings to 97 + 94 = 191. The eight inner tens are the values at 10.3 and above:
        // six in the first series and two in the second.
        QList<QList<double>> values{{10.4, 9.7, 9.7, 10.9, 10.8, 10.6, 10.0, 9.6, 10.6, 10.5},
                                    {9.7, 10.8, 9.6, 10.1, 10.0, 8.9, 10.2, 9.9, 10.3, 9.0}};
        QList<ShotCoordinate> positions;
        // Away from the centre: a marker within 0.5 drawing units of it is never a shot.
        for (int i = 0; i < 20; ++i)
            positions.append({-300.0 + 31 * i, 250.0 + 27 * i});
        const QString path = writePdf(
            QStringLiteral("lp.pdf"),
            SheetPdfWriter()
                .textLines(SheetPdfWriter::sheetText(values, true, QStringLiteral("Freie Pistole"), QStringLiteral("62ee41b8")))
                .drawing(SheetDrawing::matrixSheet(positions, FrameForm::Rectangle, true)));

        const MeytonParseResult result = parseFile(path);
        QCOMPARE(result.scheibenId, 0x62ee41b8);
        QCOMPARE(result.discipline, QStringLiteral("Freie Pistole"));
        QCOMPARE(result.shooterClass, QStringLiteral("Herren I"));
        QCOMPARE(result.shooterName, QStringLiteral("Mustermann, Max"));
        QCOMPARE(result.date.toIsoString(), QStringLiteral("2024-03-01T14:30:00.000"));
        QCOMPARE(result.targetType, QStringLiteral("lp"));
        QCOMPARE(result.scoringFormat, QStringLiteral("zehntel"));
        QCOMPARE(result.totalRing, 191.0);
        QCOMPARE(result.totalRing01, 201.3);
        QCOMPARE(result.innerZehner, 8);
        QCOMPARE(result.bestTeiler, std::optional<double>(21.2));
        QCOMPARE(result.serien.size(), 2);
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(result.serien[k].number, k + 1);
            QCOMPARE(ring01Of(result.serien[k]), values[k]);
            for (int i = 0; i < 10; ++i) {
                const MeytonShot &shot = result.serien[k].shots[i];
                // Positions go through the drawing's transforms, so they are compared within one
                // unit, not exactly.
                QVERIFY(std::fabs(*shot.x - positions[k * 10 + i].x) < 1);
                QVERIFY(std::fabs(*shot.y - positions[k * 10 + i].y) < 1);
            }
        }
        QVERIFY(logLines().contains(QStringLiteral("[Meyton] targetType=lp")));
        QVERIFY(logLines().contains(QStringLiteral("[Meyton] Vector parser: 20 shot coords")));
        // The log starts with how much text was extracted and then a sample that begins with the
        // sheet's first line.
        QVERIFY(logLines().first().startsWith(QLatin1String("[Meyton] Extracted ")));
        QVERIFY(logLines().at(1).startsWith(QLatin1String("[Meyton] Sample: Vereinsmeisterschaft")));
    }

    // The target-type scan finds the air-pistol dash pattern only in streams whose keyword is
    // followed by a bare line feed; the vector parser also reads CR LF streams.
    void targetTypeScan_data()
    {
        QTest::addColumn<bool>("dash");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<QString>("targetType");
        QTest::newRow("dash, LF") << true << false << "lp";
        // With CR LF after the keyword the scan misses the dash pattern and gives lg.
        QTest::newRow("dash, CR LF") << true << true << "lg";
        QTest::newRow("no dash") << false << false << "lg";
    }

    void targetTypeScan()
    {
        QFETCH(bool, dash);
        QFETCH(bool, crlf);
        QFETCH(QString, targetType);
        // Six markers drawn twice: enough scaled matrices for the matrix layout.
        const QList<ShotCoordinate> positions{{100, 100}, {-50, 20}, {0, 300}, {40, -40}, {-200, -5}, {77, 66}};
        SheetPdfWriter writer;
        writer.textLines(SheetPdfWriter::sheetText({{9.5, 10.1, 9.9, 10.0, 8.7, 9.3}}, true, QStringLiteral("Freie Waffe")))
            .drawing(SheetDrawing::matrixSheet(positions, FrameForm::ClosedPath, dash))
            .streamKeyword(crlf ? SheetPdfWriter::StreamKeyword::CrLf : SheetPdfWriter::StreamKeyword::Lf);
        const MeytonParseResult result = parseFile(writePdf(QStringLiteral("scan.pdf"), writer));
        QCOMPARE(result.targetType, targetType);
        // The sixth shot still has a position under CR LF, which shows that the vector parser read
        // the same stream the scan missed.
        QVERIFY(result.serien[0].shots[5].x.has_value());
    }

    // A drawing without a target frame: the import goes on without positions.
    void vectorFailureKeepsText()
    {
        SheetPdfWriter writer;
        // The drawing only saves and restores the graphics state, so there is no target frame for
        // the vector parser to find.
        writer.textLines(SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG 40"))).drawing(QByteArray("q\nQ\n"));
        const MeytonParseResult result = parseFile(writePdf(QStringLiteral("noframe.pdf"), writer));
        QCOMPARE(ring01Of(result.serien[0]), (QList<double>{9.5, 10.1}));
        QVERIFY(!result.serien[0].shots[0].x);
        // The failure is logged with its error text, and the parse goes on with the text alone.
        QVERIFY(logLines().contains(
            QStringLiteral("[Meyton] Vector parser failed (no coords): Exception: Meyton: Scheiben-BBox nicht gefunden")));
    }

    // Broken and hostile files: each ends in a clear error or in a result, quickly (the parse has
    // a time limit of a few seconds, so a file that still took minutes would fail with it).
    void brokenFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("outcome"); // the error ("%1" is the path), or "ok" / "ok without positions"
        QTest::newRow("missing") << "missing" << "Exception: Die Datei gibt es nicht: %1";
        QTest::newRow("folder") << "folder" << "Exception: Das ist ein Ordner, keine Datei: %1";
        // No process writes to the FIFO, so opening it would block. The file type is refused
        // first.
        QTest::newRow("FIFO without writer") << "fifo" << "Exception: Das ist keine gewöhnliche Datei: %1";
        // A symbolic link to a character device is judged by what it points to.
        QTest::newRow("link to /dev/zero") << "device" << "Exception: Das ist keine gewöhnliche Datei: %1";
        // The file is one byte over the default maxFileSize and is refused by its size before it
        // is read.
        QTest::newRow("sparse, above the size cap")
            << "sparse" << "Exception: Die Datei ist zu groß für eine Ergebnisliste (33 MB, höchstens 32 MB): %1";
        QTest::newRow("no permission") << "unreadable" << "Exception: Keine Berechtigung, die Datei zu lesen: %1";
        QTest::newRow("not a PDF")
            << "text" << "Exception: Die Datei ist keine lesbare PDF-Datei (beschädigt oder passwortgeschützt).";
        QTest::newRow("user password") << "locked" << "Exception: Die PDF-Datei ist passwortgeschützt.";
        QTest::newRow("drawing only")
            << "drawing" << "Exception: Kein Text aus der PDF extrahierbar. Ist es eine Meyton-Ergebnis-PDF?";
        QTest::newRow("a manual") << "manual" << "Exception: Keine Meyton-Ergebnisliste erkannt";
        // The page content inflates to 64 MiB of zeros. The text is still read, but the positions
        // are reported unreadable.
        QTest::newRow("page content inflating to 64 MiB") << "bomb" << "ok without positions";
        // If they were inflated, the unreferenced streams would come to 600 × 16 MiB = 9600 MiB.
        // The result, positions included, must still arrive within the time limit.
        QTest::newRow("600 streams of 16 MiB each") << "streams" << "ok";
        QTest::newRow("drawing not compressed") << "plain drawing" << "ok without positions";
    }

    void brokenFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, outcome);
        // The file name comes from the row's kind, so rows never share a file.
        const QString path = m_dir.filePath(kind + QStringLiteral(".pdf"));
        const QStringList text = SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG 40"));
        // Six markers: enough scaled matrices for the matrix layout.
        const SheetDrawing target =
            SheetDrawing::matrixSheet({{100, 100}, {-50, 20}, {0, 300}, {40, -40}, {-200, -5}, {77, 66}});
        auto write = [&](const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        };

        if (kind == QLatin1String("folder")) {
            // A folder with a .pdf name takes the place of the file.
            QVERIFY(QDir(m_dir.path()).mkpath(kind + QStringLiteral(".pdf")));
        } else if (kind == QLatin1String("fifo")) {
            // Mode 0600 for a FIFO made only for this test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // QFile::link makes a symbolic link, so the path has a sheet's name but leads to a
            // device.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("sparse")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize extends the file without writing data, so the size is over the cap without
            // filling the disk.
            QVERIFY(file.resize(MeytonPdfParser::Limits().maxFileSize + 1));
        } else if (kind == QLatin1String("unreadable")) {
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            write(SheetPdfWriter().textLines(text).build());
            // Empty permissions remove the owner's read right too.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        } else if (kind == QLatin1String("text")) {
            write("Dies ist keine PDF-Datei.\n");
        } else if (kind == QLatin1String("locked")) {
            // Encrypted with a user password: the standard security handler refuses the empty one.
            QByteArray encrypted = SheetPdfWriter().textLines(sheetHeader).build();
            // The trailer's Root entry gets an Encrypt dictionary and a file ID, so a reader
            // treats the file as protected by a user password.
            encrypted.replace("/Root 1 0 R >>",
                              "/Root 1 0 R /Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <" + QByteArray(64, '7')
                                  + "> /U <" + QByteArray(64, 'a') + "> >> /ID [<0123456789abcdef0123456789abcdef>"
                                  + " <0123456789abcdef0123456789abcdef>] >>");
            write(encrypted);
        } else if (kind == QLatin1String("drawing")) {
            // A page with a target drawing but no text at all.
            write(SheetPdfWriter().drawing(target).build());
        } else if (kind == QLatin1String("manual")) {
            // The text has a time and an "Ergebnis:" line like a sheet, but nothing else a sheet
            // needs, so it must not be taken for one.
            write(SheetPdfWriter()
                      .textLines({QStringLiteral("Handbuch"), QStringLiteral("1  Einleitung          3"),
                                  QStringLiteral("Dieses Programm liest Dateien um 14:30 Uhr."),
                                  QStringLiteral("Ergebnis: siehe Kapitel 2")})
                      .drawing(target)
                      .build());
        } else if (kind == QLatin1String("bomb")) {
            // 64LL << 20 is 67108864 bytes of zeros compressed into the drawing stream.
            write(SheetPdfWriter().textLines(text).flateDrawing(zlibOfZeros(64LL << 20)).build());
        } else if (kind == QLatin1String("streams")) {
            SheetPdfWriter writer;
            writer.textLines(text).drawing(target);
            const QByteArray zeros = zlibOfZeros(16LL << 20);
            // Each stream states its true compressed length, so it parses as a well-formed object
            // that no page refers to.
            const QByteArray stream = "<< /Length " + QByteArray::number(zeros.size()) + " /Filter /FlateDecode >>\nstream\n"
                                      + zeros + "\nendstream";
            for (int i = 0; i < 600; ++i)
                writer.unreferencedObject(stream);
            write(writer.build());
        } else if (kind == QLatin1String("plain drawing")) {
            // The false leaves the drawing without a filter, and this row expects the positions to
            // be reported unreadable.
            write(SheetPdfWriter().textLines(text).drawing(target.text(), false).build());
        }

        if (outcome.startsWith(QLatin1String("ok"))) {
            const MeytonParseResult result = parseFile(path);
            // value(0) gives an empty series when none was read, so the comparison fails instead
            // of reading past the list.
            QCOMPARE(ring01Of(result.serien.value(0)), (QList<double>{9.5, 10.1}));
            const bool withoutPositions = outcome.endsWith(QLatin1String("without positions"));
            // positionsUnreadable must match the row, and so must whether the first shot has a
            // position.
            QCOMPARE(result.positionsUnreadable, withoutPositions);
            QCOMPARE(result.serien[0].shots[0].x.has_value(), !withoutPositions);
        } else {
            // Rows whose error names the file get the path put in for "%1".
            QCOMPARE(failureOf([&] { parseFile(path); }), outcome.contains(QLatin1String("%1")) ? outcome.arg(path) : outcome);
        }
    }

    // The whole read runs on its own thread against a time limit; past it the caller gets the
    // time-out error while the work is left to end on its own.
    void timeLimit()
    {
        const QString path = writePdf(QStringLiteral("quick.pdf"), SheetPdfWriter().textLines(sheetHeader));
        MeytonPdfParser::Limits limits;
        // A zero limit makes even a small sheet time out, so the check does not depend on how fast
        // the machine is.
        limits.timeLimit = std::chrono::milliseconds(0);
        QCOMPARE(failureOf([&] { SyncWait::run(MeytonPdfParser::parseFile(path, limits)); }),
                 QStringLiteral("Exception: ") + PdfTextExtractor::tooSlowMessage());

        // The work blocks until release is set, so it outlives the 20 ms limit below for certain.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        QCOMPARE(failureOf([&] {
                     SyncWait::run(OffThread::run<int>([released] { released.wait(); return 1; },
                                                       std::chrono::milliseconds(20), RingfolioError("zu lange")));
                 }),
                 QStringLiteral("Exception: zu lange"));
        // After the time-out the work is still running and still counted; the caller was not made
        // to wait for it.
        QVERIFY(OffThread::running() >= 1);
        release.set_value();
        // Once released, the work ends by itself and the count falls back to zero.
        QTRY_COMPARE(OffThread::running(), 0);

        // Results and errors of the work reach the caller.
        QCOMPARE(SyncWait::run(OffThread::run<int>([] { return 7; }, std::chrono::seconds(10), RingfolioError("x"))), 7);
        QCOMPARE(failureOf([&] {
                     // An error thrown in the work reaches the caller with its type and message,
                     // not as the time-out error.
                     SyncWait::run(OffThread::run<int>([]() -> int { throw FormatError(QStringLiteral("kaputt")); },
                                                       std::chrono::seconds(10), RingfolioError("x")));
                 }),
                 QStringLiteral("FormatException: kaputt"));
    }

    // The header patterns stay within one line and look at the top of the text only: wide blank
    // runs (a wide table) cost linear time, not minutes.
    void wideBlankRuns()
    {
        // Runs of 4000 blanks are the case that is costly for patterns able to cross blanks and
        // lines.
        const QString blanks(4000, QLatin1Char(' '));
        const QString wide = QStringLiteral("A") + blanks + QStringLiteral("B") + blanks + QStringLiteral("C\n");
        // StartNr on the first line sends the header to the fallback patterns.
        QString text = QStringLiteral("StartNr: 1\n");
        // Twenty blocks of wide lines, empty lines and blank lines push the text that follows far
        // down.
        for (int i = 0; i < 20; ++i)
            text += wide + QStringLiteral("\n\n\n") + blanks + QLatin1Char('\n');
        // This one-line header comes after all the blocks, beyond the top part the fallback reads.
        text += QStringLiteral("LG 40        Herren I        StartNr: 117\n");
        const MeytonParseResult result = MeytonPdfParser::parseText(text);
        QCOMPARE(result.discipline, QString()); // beyond the part of the text the fallback reads
        // The same line put first is within reach and is read.
        const MeytonParseResult top = MeytonPdfParser::parseText(QStringLiteral("LG 40        Herren I        StartNr: 117\n") + text);
        QCOMPARE(top.discipline, QStringLiteral("LG 40"));
        QCOMPARE(top.shooterClass, QStringLiteral("Herren I"));
    }

    // Positions that cannot belong to a shot (not finite, or far outside any target) are dropped;
    // the shot stays, and the positions after it still go to the shots after it.
    void implausiblePositions()
    {
        const double inf = std::numeric_limits<double>::infinity();
        // Infinity, NaN and 20000 are dropped, while (-9999, 9999) still counts as plausible.
        const QList<ShotCoordinate> positions{{100, 100}, {inf, 0}, {0, std::nan("")}, {20000, 0}, {-9999, 9999}};
        const MeytonParseResult result = MeytonPdfParser::parseText(
            sheet({QStringLiteral("Ergebnis: 49.0 (45)"), QStringLiteral("Serie 1: 49.0 (45)"),
                   shotLines({"9.5", "9.6", "9.7", "9.8", "10.4"})}),
            positions);
        QList<bool> placed;
        for (const MeytonShot &shot : result.serien[0].shots)
            placed.append(shot.x.has_value() && shot.y.has_value());
        // Each dropped position costs only its own shot, so the fifth shot keeps the fifth
        // position instead of a shifted one.
        QCOMPARE(placed, (QList<bool>{true, false, false, false, true}));
        QCOMPARE(*result.serien[0].shots[4].x, -9999.0);
    }

    void truncatedFiles()
    {
        // Cut anywhere: a clear error or a result, nothing else.
        const QByteArray whole = SheetPdfWriter()
                                     .textLines(SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG")))
                                     .drawing(SheetDrawing::matrixSheet({{1, 2}, {3, 4}}))
                                     .build();
        // The step is a 23rd of the file, giving about two dozen cuts, the first of them an empty
        // file.
        for (qsizetype cut = 0; cut < whole.size(); cut += whole.size() / 23) {
            QFile part(m_dir.filePath(QStringLiteral("cut.pdf")));
            QVERIFY(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
            part.write(whole.left(cut));
            part.close();
            // A RingfolioError counts as a clear error. Any other exception escapes the slot and
            // fails the test.
            try {
                parseFile(part.fileName());
            } catch (const RingfolioError &) {
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestMeytonPdfParser)
#include "tst_meyton_pdf_parser.moc"
