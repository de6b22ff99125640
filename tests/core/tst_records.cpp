/*
 * Tests the record layer, each with literal cases: the decimal text of figures, the conversion of
 * stored dates to Berlin wall-clock time, and the ordering of results by instant. It also covers
 * map round trips of the three record types, including their type checks, and the compact row that
 * keeps a Scheibe. sample() builds one valid Scheibe that the tests change field by field.
 * initTestCase fixes the time zone before any other slot runs, because the expected local times,
 * the order keys and the comparison with the C library all depend on that zone.
 */
#include "models/local_clock.h"
#include "models/result_order.h"
#include "models/scheibe.h"
#include "models/score_text.h"
#include "models/serie.h"
#include "models/treffer.h"
#include "ringfolio_error.h"
#include "test_support.h"

#include <QTest>

#include <ctime>
#include <limits>

class TestRecords : public QObject
{
    Q_OBJECT

private:
    // All required fields are set, while the id, Teiler, PDF path, class, target type and scoring
    // format stay at their defaults. Later tests rely on those defaults being null or unset.
    static Scheibe sample()
    {
        Scheibe s;
        s.scheibenId = 1234;
        s.shooterName = QStringLiteral("Muster, Max");
        s.discipline = QStringLiteral("LG 40");
        // The text has no zone suffix, so it is a local time. The dereference relies on parseIso
        // accepting this form, which the date rows confirm.
        s.date = *DateTimeValue::parseIso(QStringLiteral("2024-03-01T14:30:00.000"));
        s.totalRing = 385;
        s.totalRing01 = 401.2;
        s.innerZehner = 12;
        s.seriesCount = 4;
        return s;
    }

private Q_SLOTS:
    // The local clock below is Berlin's, with its two clock changes a year.
    void initTestCase()
    {
        // Setting TZ alone does not change a zone the C library has already read. tzset makes it
        // read TZ again, so the C library and Qt's local time agree in the comparison test.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Figures round half away from zero on their shortest decimal text, the figure as entered or
    // printed, not on the binary value a hair below it; a value no sheet holds stays short.
    void figuresRoundOnTheirDecimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The double nearest 10.45 lies slightly below it, so rounding the binary value would give
        // 10.4. The expected "10.5" shows that rounding works on the shortest decimal text.
        QTest::newRow("10.45") << 10.45 << 1 << "10.5";
        // The mean of two sheet totals. Its decimal text is 380.15, which rounds half up to 380.2.
        QTest::newRow("mean 380.15") << (380.0 + 380.3) / 2 << 1 << "380.2";
        QTest::newRow("401.25") << 401.25 << 1 << "401.3";
        QTest::newRow("1.005 at two") << 1.005 << 2 << "1.01";
        // The carry runs into the integer part and adds a digit, turning 99.95 into 100.0.
        QTest::newRow("carry 99.95") << 99.95 << 1 << "100.0";
        QTest::newRow("whole 384.5") << 384.5 << 0 << "385";
        QTest::newRow("negative half") << -0.05 << 1 << "-0.1";
        // A negative value that rounds to zero is written without a minus sign.
        QTest::newRow("negative to zero") << -0.04 << 1 << "0.0";
        QTest::newRow("below half") << 10.449 << 1 << "10.4";
        QTest::newRow("tiny") << 1e-20 << 1 << "0.0";
        // Values no sheet holds are written in exponent form instead of hundreds of digits.
        QTest::newRow("1e300") << 1e300 << 1 << "1e+300";
        QTest::newRow("largest double") << 1.797e308 << 1 << "1.797e+308";
    }
    void figuresRoundOnTheirDecimalText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(ScoreText::formatFixed(value, decimals), text);
    }

    // What the shooter reads: a UTC time in Berlin's time, a local time as written, also one the
    // clock skipped (the spring gap) or showed twice.
    void wallClockOfStoredDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("month");
        // After the spring change Berlin is two hours ahead, so 22:30 UTC becomes 00:30 on 1
        // April. The month key follows that local date, not the UTC date.
        QTest::newRow("UTC into April") << "2024-03-31T22:30:00.000Z" << "01.04.2024 00:30" << "2024-04";
        // 02:30 did not exist in Berlin that night. A local value is shown as written, not moved
        // across the gap.
        QTest::newRow("spring gap") << "2024-03-31T02:30:00.000" << "31.03.2024 02:30" << "2024-03";
        // 00:30 UTC is still summer time (+2) and 01:30 UTC is winter time (+1), so both instants
        // show 02:30.
        QTest::newRow("autumn first") << "2024-10-27T00:30:00.000Z" << "27.10.2024 02:30" << "2024-10";
        QTest::newRow("autumn second") << "2024-10-27T01:30:00.000Z" << "27.10.2024 02:30" << "2024-10";
        // 2024 is a leap year, so one hour after 23:30 UTC on 28 February lands on 29 February.
        QTest::newRow("29 February") << "2024-02-28T23:30:00.000Z" << "29.02.2024 00:30" << "2024-02";
        // The offset form is first taken as the instant 00:00 UTC, which summer time shows as
        // 02:00.
        QTest::newRow("offset") << "2024-07-01T02:00:00+02:00" << "01.07.2024 02:00" << "2024-07";
        // 23:15 UTC plus one hour crosses into 2025, so both the year and the month key change.
        QTest::newRow("New Year") << "2024-12-31T23:15:00.000Z" << "01.01.2025 00:15" << "2025-01";
    }
    void wallClockOfStoredDates()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, month);
        const WallClockTime wall = LocalClock().wallClock(*DateTimeValue::parseIso(stored));
        QCOMPARE(wall.dateTimeText(), shown);
        // The date text is the first ten characters of the date-and-time text, "dd.MM.yyyy".
        QCOMPARE(wall.dateText(), shown.left(10));
        QCOMPARE(wall.monthKey(), month);
    }

    // The clock's own table of offsets agrees with the C library's local time over a century and
    // a half, clock changes included.
    void wallClockAgreesWithTheCLibrary()
    {
        const LocalClock clock;
        // Because of the 17 extra minutes, the time of day sampled moves forward on each step.
        // Over the range it passes every hour of the day, including the hours around the clock
        // changes.
        const qint64 step = (24 * 60 + 17) * 60 * 1000LL; // a day and 17 minutes
        for (qint64 ms = QDateTime(QDate(1950, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
             ms < QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); ms += step) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            // Milliseconds are multiplied by 1000 because the value is built from microseconds.
            const WallClockTime wall = clock.wallClock(DateTimeValue(ms * 1000, true));
            // microOfDay is in microseconds, so Qt's milliseconds of the day are scaled by 1000
            // before comparing.
            if (wall.date != local.date() || wall.microOfDay != qint64(local.time().msecsSinceStartOfDay()) * 1000)
                QFAIL(qPrintable(local.toString(Qt::ISODateWithMs) + " / " + wall.dateTimeText()));
        }
    }

    // Dates of both forms in time order get rising keys, through both clock changes: a local time
    // in the skipped hour sits at the jump, local times keep their text order.
    void orderKeysFollowTheInstant()
    {
        // The entries mix UTC and local forms and are listed in order of the instant; the trailing
        // notes give the Berlin time of each UTC entry. Local times inside the skipped hour must
        // fall after 01:59 CET and before 03:00, in their text order.
        const QStringList inTimeOrder{
            "2024-03-31T00:59:00.000Z", // 01:59 CET
            "2024-03-31T01:59:30.000",  "2024-03-31T02:00:00.000", "2024-03-31T02:30:00.000", // skipped
            "2024-03-31T03:00:00.000",  "2024-03-31T01:15:00.000Z", // 03:15 CEST
            "2024-10-27T00:30:00.000Z", // 02:30 CEST
            "2024-10-27T01:15:00.000Z", // 02:15 CET
            "2024-10-27T02:45:00.000",  // shown twice: the second time, 01:45Z
            "2024-12-31T22:58:00.000Z", "2024-12-31T23:59:00.000", "2025-01-01T00:00:00.000",
            "2024-12-31T23:15:00.000Z", // 00:15 local
        };
        const LocalClock clock;
        // Adjacent pairs must rise strictly, so two different entries that got equal keys would
        // fail as well.
        for (qsizetype i = 1; i < inTimeOrder.size(); ++i) {
            const auto before = clock.orderKey(*DateTimeValue::parseIso(inTimeOrder[i - 1]));
            const auto after = clock.orderKey(*DateTimeValue::parseIso(inTimeOrder[i]));
            QVERIFY2(before < after, qPrintable(inTimeOrder[i - 1] + " / " + inTimeOrder[i]));
        }

        // A list in text order (as the database sorts) comes out newest first by the instant.
        QList<Scheibe> list;
        for (const QString &text : inTimeOrder) {
            Scheibe s = sample();
            // Ids run 1 to 13 in time order, so newest-first order is 13 down to 1.
            s.id = list.size() + 1;
            s.date = *DateTimeValue::parseIso(text);
            list.append(s);
        }
        // Sorting by text puts "2025-01-01T00:00:00.000" (id 12) first and
        // "2024-12-31T23:15:00.000Z" (id 13) third. Yet id 13 is the newest instant, 00:15 local.
        // The sort that follows has to undo this by the clock.
        std::sort(list.begin(), list.end(),
                  [](const Scheibe &a, const Scheibe &b) { return a.date.toIsoString() > b.date.toIsoString(); });
        ResultOrder::sortNewestFirst(list, clock);
        QList<qint64> ids;
        for (const Scheibe &s : list)
            ids.append(*s.id);
        QCOMPARE(ids, QList<qint64>({13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    }

    void scheibeMapKeysInColumnOrder()
    {
        Scheibe s = sample();
        RecordMap map = s.toMap();
        QStringList keys;
        // Collecting the keys in iteration order checks the column order, not just which keys are
        // present.
        for (auto it = map.begin(); it != map.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"scheibenId", "shooterName", "discipline", "shooterClass", "date",
                                    "totalRing", "totalRing01", "innerZehner", "bestTeiler", "seriesCount",
                                    "pdfPath", "targetType", "scoringFormat"}));
        // Unset optional fields are written as null instead of being left out.
        QVERIFY(map["bestTeiler"].is_null());
        QVERIFY(map["pdfPath"].is_null());

        // The id key is written only when an id is set, and then it comes first.
        s.id = 7;
        map = s.toMap();
        QCOMPARE(QString::fromStdString(map.begin().key()), QStringLiteral("id"));
        QCOMPARE(map["id"].get<qint64>(), 7);
    }

    void scheibeRoundTripAndDefaults()
    {
        RecordMap map = sample().toMap();
        // Null text fields read back with defaults: an empty class, target type "unknown" and
        // scoring format "ring".
        map["shooterClass"] = nullptr;
        map["targetType"] = nullptr;
        map["scoringFormat"] = nullptr;
        map["bestTeiler"] = 24; // a whole Teiler comes back from the database as an integer
        const Scheibe s = Scheibe::fromMap(map);
        QCOMPARE(s.shooterClass, QString());
        QCOMPARE(s.targetType, QStringLiteral("unknown"));
        QCOMPARE(s.scoringFormat, QStringLiteral("ring"));
        QCOMPARE(*s.bestTeiler, 24.0);
        // sample() has no id, so the map has no id key. Its pdfPath is null and reads back as
        // unset.
        QVERIFY(!s.id.has_value());
        QVERIFY(!s.pdfPath.has_value());

        map["bestTeiler"] = 23.5;
        map["totalRing"] = 385; // integers are accepted in floating fields
        QCOMPARE(*Scheibe::fromMap(map).bestTeiler, 23.5);
        QCOMPARE(Scheibe::fromMap(map).totalRing, 385.0);
    }

    // The compact form a long list keeps gives back every value as it was given, the null and the
    // empty texts apart, whether the row is in its usual form, has its file name on the heap, or
    // keeps a result whole that its fields cannot carry; copies and moves keep it too.
    void compactRowKeepsEveryValue_data()
    {
        QTest::addColumn<Scheibe>("given");
        // Each row starts with every optional field set, so it changes only what its lambda names.
        const auto with = [](auto change) {
            Scheibe s = sample();
            s.id = 41;
            s.shooterClass = QStringLiteral("Herren I");
            s.bestTeiler = 23.7;
            s.pdfPath = QStringLiteral("/home/schuetze/Ergebnisse/Ergebnis_1001.pdf");
            s.targetType = QStringLiteral("lg");
            s.scoringFormat = QStringLiteral("zehntel");
            change(s);
            return s;
        };
        QTest::newRow("usual") << with([](Scheibe &) {});
        QTest::newRow("no id, no Teiler, no path") << with([](Scheibe &s) {
            s.id.reset();
            s.bestTeiler.reset();
            s.pdfPath.reset();
        });
        // The optional holds a null text, which must stay apart from an empty text.
        QTest::newRow("path present but null") << with([](Scheibe &s) { s.pdfPath = QString(); });
        QTest::newRow("path empty") << with([](Scheibe &s) { s.pdfPath = QStringLiteral(""); });
        QTest::newRow("path without folder") << with([](Scheibe &s) { s.pdfPath = QStringLiteral("blatt.pdf"); });
        QTest::newRow("path of a folder") << with([](Scheibe &s) { s.pdfPath = QStringLiteral("/daten/"); });
        QTest::newRow("umlauts and a long name") << with([](Scheibe &s) {
            s.pdfPath = QStringLiteral("/Dokumente/Schützen/Übung März – Jürgen Größer 2024-03-01.pdf");
        });
        QTest::newRow("long ASCII name") << with([](Scheibe &s) {
            s.pdfPath = QStringLiteral("C:/Ergebnisse/Kreismeisterschaft_Luftgewehr_2024.pdf");
        });
        // A lone high surrogate makes the text invalid UTF-16, yet it must come back unchanged.
        QTest::newRow("lone surrogate in the name") << with([](Scheibe &s) {
            s.pdfPath = QStringLiteral("/daten/a") + QChar(0xD800) + QStringLiteral("b.pdf");
        });
        QTest::newRow("empty and null texts") << with([](Scheibe &s) {
            s.shooterName = QStringLiteral("");
            s.discipline = QString();
            s.shooterClass = QStringLiteral("");
        });
        // The latest storable instant, at microsecond precision.
        QTest::newRow("date in UTC with microseconds") << with([](Scheibe &s) {
            s.date = *DateTimeValue::parseIso(QStringLiteral("9999-12-31T23:59:59.999999Z"));
        });
        QTest::newRow("date before the year 1") << with([](Scheibe &s) {
            // A year before 1 cannot be stored, so toMap throws for this row and the map
            // comparison is skipped for it.
            s.date = DateTimeValue::fromQDateTime(QDateTime(QDate(-2, 11, 30), QTime(0, 0), Qt::LocalTime));
        });
        QTest::newRow("counts beyond 32 bits") << with([](Scheibe &s) {
            // Values beyond 32 bits and the smallest qint64 check that the row stores the full
            // 64-bit integers.
            s.innerZehner = qint64(1) << 40;
            s.seriesCount = -(qint64(1) << 33);
            s.scheibenId = std::numeric_limits<qint64>::min();
        });
    }

    void compactRowKeepsEveryValue()
    {
        QFETCH(Scheibe, given);
        const auto same = [&](const Scheibe &s) {
            if (given.date.isStorable()) // toMap writes storable dates only
                QVERIFY2(s.toMap() == given.toMap(), s.toMap().dump().c_str());
            QCOMPARE(s.scheibenId, given.scheibenId);
            QCOMPARE(s.innerZehner, given.innerZehner);
            QCOMPARE(s.seriesCount, given.seriesCount);
            QCOMPARE(s.id, given.id);
            QCOMPARE(s.bestTeiler, given.bestTeiler);
            QCOMPARE(s.date, given.date);
            // QString equality treats null and empty as equal, so null-ness is compared separately
            // for each text field.
            for (auto field : {&Scheibe::shooterName, &Scheibe::discipline, &Scheibe::shooterClass, &Scheibe::targetType,
                               &Scheibe::scoringFormat}) {
                QCOMPARE(s.*field, given.*field);
                QCOMPARE((s.*field).isNull(), (given.*field).isNull());
            }
            QCOMPARE(s.pdfPath.has_value(), given.pdfPath.has_value());
            if (given.pdfPath) {
                QCOMPARE(*s.pdfPath, *given.pdfPath);
                QCOMPARE(s.pdfPath->isNull(), given.pdfPath->isNull());
            }
        };
        // The id, date, name and discipline are read straight from the row as well as through the
        // rebuilt Scheibe.
        const ScheibeRow row(given);
        same(row.scheibe());
        QCOMPARE(row.id(), given.id);
        QCOMPARE(row.date(), given.date);
        QCOMPARE(row.shooterName(), given.shooterName);
        QCOMPARE(row.discipline(), given.discipline);

        ScheibeRow copy(row);
        ScheibeRow assigned;
        assigned = copy;
        // The moved-from copy is not used again after the move.
        const ScheibeRow moved(std::move(copy));
        same(assigned.scheibe());
        same(moved.scheibe());
        same(row.scheibe()); // the original unchanged by its copies
    }

    void wrongKindsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("json");
        QTest::newRow("text in integer") << "scheibenId" << R"("12")";
        // 12.0 has an integral value but fractional JSON form, and integer fields reject it.
        QTest::newRow("fraction in integer") << "innerZehner" << "12.0";
        QTest::newRow("null in required integer") << "seriesCount" << "null";
        QTest::newRow("number in text") << "shooterName" << "5";
        QTest::newRow("text in number") << "totalRing" << R"("385")";
        QTest::newRow("bool in number") << "totalRing01" << "true";
        QTest::newRow("not a date") << "date" << R"("01.03.2024")";
        QTest::newRow("invalid month") << "date" << R"("2024-13-01")";
        // A date must be ISO text; an epoch number is refused.
        QTest::newRow("date as number") << "date" << "1709300000";
        QTest::newRow("missing") << "discipline" << "";
    }

    void wrongKindsFail()
    {
        QFETCH(QString, key);
        QFETCH(QString, json);
        RecordMap map = sample().toMap();
        // An empty JSON text means the key is removed instead of being replaced.
        if (json.isEmpty())
            map.erase(key.toStdString());
        else
            map[key.toStdString()] = RecordMap::parse(json.toStdString());
        // Each row breaks exactly one field of an otherwise valid map, so the exception comes from
        // that field.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, Scheibe::fromMap(map));
    }

    void datesKeepMicrosecondsAndZone_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("local millis") << "2024-03-01T14:30:05.123" << "2024-03-01T14:30:05.123";
        QTest::newRow("local micros") << "2024-03-01T14:30:05.123456" << "2024-03-01T14:30:05.123456";
        // A date alone reads as local midnight.
        QTest::newRow("date only") << "2024-03-01" << "2024-03-01T00:00:00.000";
        QTest::newRow("space, no seconds") << "2024-03-01 14:30" << "2024-03-01T14:30:00.000";
        QTest::newRow("utc") << "2024-03-01T14:30:00Z" << "2024-03-01T14:30:00.000Z";
        // An offset is applied and the value is stored in UTC: 14:30+01:00 becomes 13:30Z.
        QTest::newRow("offset becomes utc") << "2024-03-01T14:30:00+01:00" << "2024-03-01T13:30:00.000Z";
        QTest::newRow("utc micros") << "2024-03-01T14:30:00.000001Z" << "2024-03-01T14:30:00.000001Z";
        // Before the epoch the microsecond count is negative, yet the 250 microseconds are kept in
        // six digits.
        QTest::newRow("before 1970") << "1965-06-15T08:00:00.000250" << "1965-06-15T08:00:00.000250";
        QTest::newRow("year 1") << "0001-01-01T00:00:00.000" << "0001-01-01T00:00:00.000";
        QTest::newRow("year 9999") << "9999-12-31T23:59:59.999999" << "9999-12-31T23:59:59.999999";
    }

    // Only real dates in the years 1 to 9999 are read, and only such are written: a value written
    // must read back, or the row that holds it would fail every list.
    void datesOutsideTheStorableYears_data()
    {
        QTest::addColumn<QString>("input");
        // Year 0 lies outside the storable years 1 to 9999.
        QTest::newRow("year 0") << "0000-01-01T00:00:00.000";
        QTest::newRow("stored form of year -2") << "-002-11-30T00:00:00.000";
        QTest::newRow("signed year") << "-0001-06-01T12:00:00";
        QTest::newRow("five digits") << "10000-01-01";
        // Applying the offset gives 23:30 UTC on the last day of year 0, so the value is refused
        // even though its text shows year 1.
        QTest::newRow("offset before year 1") << "0001-01-01T00:30:00+01:00";
        // Applying the offset gives 00:30 UTC in year 10000.
        QTest::newRow("offset after 9999") << "9999-12-31T23:30:00-01:00";
        QTest::newRow("day 0") << "2024-01-00T10:00:00.000";
        QTest::newRow("30 February") << "2024-02-30";
    }

    void datesOutsideTheStorableYears()
    {
        QFETCH(QString, input);
        // Unreadable or out-of-range text gives an empty optional, not an exception.
        QVERIFY(!DateTimeValue::parseIso(input));
    }

    void unstorableDateIsNeverWritten()
    {
        // Covers dates before year 1, after year 9999, and an invalid QDate.
        for (const QDate &date : {QDate(-2, 11, 30), QDate(10000, 1, 1), QDate()}) {
            const DateTimeValue value = DateTimeValue::fromQDateTime(QDateTime(date, QTime(0, 0), Qt::LocalTime));
            QVERIFY(!value.isStorable());
            QVERIFY_THROWS_EXCEPTION(FormatError, value.toIsoString());
            Scheibe s = sample();
            s.date = value;
            // Because toMap throws, an unstorable date cannot be written into a row that every
            // later read would fail on.
            QVERIFY_THROWS_EXCEPTION(FormatError, s.toMap());
        }
        QVERIFY(sample().date.isStorable());
    }

    // 2^63 does not fit a 64-bit integer field, but is a number for a floating one.
    void integerBeyondSignedRange()
    {
        RecordMap map = sample().toMap();
        // 2^63 is one past the largest qint64. It is a power of two, so the double holds it
        // exactly.
        map["totalRing"] = RecordMap::parse("9223372036854775808");
        QCOMPARE(Scheibe::fromMap(map).totalRing, 9223372036854775808.0);
        map["innerZehner"] = RecordMap::parse("9223372036854775808");
        // The message names the field, the expected kind and the value found.
        QCOMPARE(TestSupport::failureOf([&] { Scheibe::fromMap(map); }),
                 QStringLiteral("Exception: Feld „innerZehner“: Ganzzahl erwartet, Ganzzahl außerhalb des "
                                "64-Bit-Bereichs (9223372036854775808) gefunden"));
    }

    void datesKeepMicrosecondsAndZone()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const auto parsed = DateTimeValue::parseIso(input);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->toIsoString(), written);
        // A second parse of the written text must give the same instant and the same UTC flag, so
        // writing loses nothing.
        const auto again = DateTimeValue::parseIso(parsed->toIsoString());
        QCOMPARE(again->microsecondsSinceEpoch(), parsed->microsecondsSinceEpoch());
        QCOMPARE(again->isUtc(), parsed->isUtc());
    }

    void serieAndTrefferMaps()
    {
        Serie serie;
        serie.scheibeId = 3;
        serie.serieNumber = 2;
        serie.totalRing = 97;
        serie.totalRing01 = 101.3;
        const RecordMap sm = serie.toMap();
        // An unset id is left out of the map.
        QVERIFY(!sm.contains("id"));
        QCOMPARE(Serie::fromMap(sm).totalRing01, 101.3);

        Treffer t;
        t.serieId = 5;
        t.shotNumber = 1;
        t.ring = 10;
        t.ring01 = 10.4;
        RecordMap tm = t.toMap();
        // Missing positions are written as null and read back as no position.
        QVERIFY(tm["posX"].is_null());
        QVERIFY(tm["posY"].is_null());
        QVERIFY(!Treffer::fromMap(tm).hasPosition());
        // An integer is accepted for a floating position field.
        tm["posX"] = -120;
        tm["posY"] = 35.5;
        const Treffer back = Treffer::fromMap(tm);
        QVERIFY(back.hasPosition());
        QCOMPARE(*back.posX, -120.0);
        // Text in an integer field is refused, just as for Scheibe.
        tm["shotNumber"] = "1";
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, Treffer::fromMap(tm));
    }

    // The mark of an inner ten: a key only where there is a mark (so the maps of unmarked shots
    // stay as they were), 1 or 0 as the database keeps it; anything else is no mark to read.
    void trefferInnerZehnerMark()
    {
        Treffer t;
        t.serieId = 5;
        t.shotNumber = 1;
        t.ring01 = 10.4;
        // An unset mark adds no key at all.
        QVERIFY(!t.toMap().contains("innerZehner"));
        QCOMPARE(Treffer::fromMap(t.toMap()).innerZehner, std::nullopt);
        for (bool mark : {true, false}) {
            t.innerZehner = mark;
            const RecordMap map = t.toMap();
            // The mark is written as the integer 1 or 0.
            QVERIFY(map.back() == RecordMap(mark ? 1 : 0)); // the last key, after posY
            QCOMPARE(Treffer::fromMap(map).innerZehner, std::optional<bool>(mark));
        }
        RecordMap map = t.toMap();
        map["innerZehner"] = nullptr;
        QCOMPARE(Treffer::fromMap(map).innerZehner, std::nullopt);
        // Only the integers 1 and 0 count. Other integers, a fraction, a JSON bool and text all
        // throw.
        for (const char *wrong : {"2", "-1", "1.0", "true", R"("1")"}) {
            map["innerZehner"] = RecordMap::parse(wrong);
            QVERIFY_THROWS_EXCEPTION(RecordFormatError, Treffer::fromMap(map));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
