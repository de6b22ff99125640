// The reading rules of the scoring server's answers, without a network: list entries, the single
// result, dates, target type, scoring format and the body's text encoding.

#include "services/meyton_api_document.h"

#include <QTest>
#include <limits>

using Json = RecordMap;

// Lets RecordMap values be QTest data columns.
Q_DECLARE_METATYPE(Json)

namespace {

// Builds one shot object with only integer fields. Ring is Ring01 divided as integers (98 gives 9,
// 104 gives 10). The position comes from the shot number, so shot 1 lies at (10, -10).
Json shot(qint64 serie, qint64 number, qint64 ring01, qint64 teiler01 = 100)
{
    return Json{{"Serie", serie}, {"Treffer", number},      {"Ring", ring01 / 10}, {"Ring01", ring01},
                {"Teiler01", teiler01}, {"Innenzehner", 0}, {"x", number * 10},    {"y", -number * 10}};
}

// A small, valid result: two series, the first with shots delivered as 3, 1, 2.
Json resultDocument()
{
    // The third element is the only shot of series 2; the Innenzehner set on it below is the one
    // later counted in innerZehner.
    Json treffer = Json::array({shot(1, 3, 101), shot(1, 1, 98), shot(2, 1, 104), shot(1, 2, 87)});
    treffer[2]["Innenzehner"] = 1;
    // Totals arrive in tenths: TotalRing 3855 rounds to 386, TotalRing01 4012 becomes 401.2, and
    // series Ring01 286 becomes 28.6.
    return Json{{"scheibe",
                 Json{{"ScheibenID", 4711},
                      {"Nachname", "Meier"},
                      {"Vorname", "Anna"},
                      {"Disziplin", "LG 40 Schuss"},
                      {"Klasse", "Damenklasse"},
                      {"TotalRing", 3855},
                      {"TotalRing01", 4012},
                      {"BesterTeiler01", 1234},
                      {"Zeitstempel", "2024-03-09T14:05:00"},
                      {"Startzeit", "2024-03-09T13:00:00"}}},
                {"serien", Json::array({Json{{"Serie", 1}, {"Ring", 28}, {"Ring01", 286}},
                                        Json{{"Serie", 2}, {"Ring", 10}, {"Ring01", 104}}})},
                {"treffer", treffer}};
}

Json listEntry()
{
    // A valid list entry; listEntries changes one key of a copy to break it.
    return Json{{"ScheibenID", 1001},      {"Nachname", "Meier"},    {"Vorname", "Anna"},
                {"SportpassID", 12345678}, {"Disziplin", "LG 40"},   {"TotalRing", 385},
                {"Zeitstempel", "2024-03-09T14:05:00"}, {"Starterliste", "Training"}, {"Verein", "SV"}};
}

qint64 localMicros(int y, int mo, int d, int h, int mi, int s)
{
    // Expected values follow the machine's time zone, matching how date strings without an offset
    // are read as local time.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
}

bool nearNow(const DateTimeValue &value)
{
    // Where no date can be read, the parser falls back to the current time; a minute of slack
    // covers the test's own run time.
    return qAbs(value.millisecondsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60'000;
}

} // namespace

class TestMeytonApiDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importResultFields()
    {
        // buildImportResult turns the whole document into one ResultRecord: the Scheibe, its
        // series, and one shot list per series.
        const ResultRecord r = MeytonApiDocument::buildImportResult(resultDocument());
        const Scheibe &s = r.scheibe;
        QCOMPARE(s.scheibenId, 4711);
        // Nachname comes first, then Vorname, joined by a space.
        QCOMPARE(s.shooterName, QStringLiteral("Meier Anna"));
        QCOMPARE(s.discipline, QStringLiteral("LG 40 Schuss"));
        QCOMPARE(s.shooterClass, QStringLiteral("Damenklasse"));
        QCOMPARE(s.totalRing, 386.0); // 3855 tenths, half away from zero
        QCOMPARE(s.totalRing01, 401.2);
        QCOMPARE(s.innerZehner, 1);
        QCOMPARE(s.bestTeiler, std::optional<double>(1234.0));
        QCOMPARE(s.seriesCount, 2);
        // "LG" in "LG 40 Schuss" gives the target type "lg", and the same discipline gives the
        // "ring" format.
        QCOMPARE(s.targetType, QStringLiteral("lg"));
        QCOMPARE(s.scoringFormat, QStringLiteral("ring"));
        QCOMPARE(s.date.microsecondsSinceEpoch(), localMicros(2024, 3, 9, 14, 5, 0));
        // id and pdfPath stay empty, and serieId and scheibeId below stay 0, since nothing has
        // been stored yet.
        QVERIFY(!s.id && !s.pdfPath);

        // There is one shot list per series, in the same order as serien.
        QCOMPARE(r.serien.size(), 2);
        QCOMPARE(r.treffer.size(), 2);
        QCOMPARE(r.serien[0].serieNumber, 1);
        QCOMPARE(r.serien[0].totalRing, 28.0);
        QCOMPARE(r.serien[0].totalRing01, 28.6);
        QCOMPARE(r.serien[0].scheibeId, 0);
        QList<qint64> numbers;
        for (const Treffer &t : r.treffer[0])
            numbers << t.shotNumber;
        // Shots of series 1 arrive as 3, 1, 2 and come back ordered by shot number.
        QCOMPARE(numbers, QList<qint64>({1, 2, 3}));
        const Treffer &first = r.treffer[0][0];
        // After ordering, the first shot is shot(1, 1, 98): ring 98/10 = 9 and ring01 9.8.
        QCOMPARE(first.ring, 9.0);
        QCOMPARE(first.ring01, 9.8);
        QCOMPARE(first.posX, std::optional<double>(10.0));
        QCOMPARE(first.posY, std::optional<double>(-10.0));
        QCOMPARE(first.serieId, 0);
        QVERIFY(!first.id);
        QCOMPARE(r.treffer[1].size(), 1);
    }

    void importResultVariants_data()
    {
        QTest::addColumn<QString>("pointer"); // JSON pointer of the value to set
        QTest::addColumn<Json>("value"); // discarded: remove the key
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // text form of the resulting field; "FAIL" for a failure

        // Rows carrying this discarded value delete the key instead of setting it.
        const Json remove = Json(Json::value_t::discarded);
        QTest::newRow("TotalRing 3854") << "/scheibe/TotalRing" << Json(3854) << "totalRing" << "385";
        // Rounding is half away from zero: -15 tenths is -1.5 and becomes -2.
        QTest::newRow("TotalRing -15") << "/scheibe/TotalRing" << Json(-15) << "totalRing" << "-2";
        // Integer fields must be JSON integers: 385.0, the text "4012" and 1e3, which parses as a
        // floating value, all fail.
        QTest::newRow("TotalRing 385.0") << "/scheibe/TotalRing" << Json(385.0) << "totalRing" << "FAIL";
        QTest::newRow("TotalRing01 text") << "/scheibe/TotalRing01" << Json("4012") << "totalRing01" << "FAIL";
        QTest::newRow("TotalRing01 1e3") << "/scheibe/TotalRing01" << Json::parse("1e3") << "totalRing01" << "FAIL";
        QTest::newRow("ScheibenID missing") << "/scheibe/ScheibenID" << remove << "scheibenId" << "FAIL";
        QTest::newRow("Klasse null") << "/scheibe/Klasse" << Json(nullptr) << "shooterClass" << "FAIL";
        QTest::newRow("Disziplin number") << "/scheibe/Disziplin" << Json(40) << "discipline" << "FAIL";
        // A best Teiler of zero, a negative value or null means none; a non-integer such as 12.5
        // still fails.
        QTest::newRow("BesterTeiler01 0") << "/scheibe/BesterTeiler01" << Json(0) << "bestTeiler" << "none";
        QTest::newRow("BesterTeiler01 -3") << "/scheibe/BesterTeiler01" << Json(-3) << "bestTeiler" << "none";
        QTest::newRow("BesterTeiler01 null") << "/scheibe/BesterTeiler01" << Json(nullptr) << "bestTeiler" << "none";
        QTest::newRow("BesterTeiler01 12.5") << "/scheibe/BesterTeiler01" << Json(12.5) << "bestTeiler" << "FAIL";
        // The name is built from the text form of whatever value is present. Null or a missing key
        // gives "null", a number "7" and a boolean "true". Klasse and Disziplin, in contrast, must
        // be strings.
        QTest::newRow("Nachname null") << "/scheibe/Nachname" << Json(nullptr) << "shooterName" << "null Anna";
        QTest::newRow("Nachname missing") << "/scheibe/Nachname" << remove << "shooterName" << "null Anna";
        QTest::newRow("Nachname number") << "/scheibe/Nachname" << Json(7) << "shooterName" << "7 Anna";
        QTest::newRow("Vorname bool") << "/scheibe/Vorname" << Json(true) << "shooterName" << "Meier true";
        QTest::newRow("Auflage zehntel") << "/scheibe/Disziplin" << Json("Luftgewehr Auflage") << "scoringFormat"
                                         << "zehntel";
        // Wrong container types for scheibe, serien or treffer fail, but an empty series list is
        // accepted with a count of 0.
        QTest::newRow("scheibe not object") << "/scheibe" << Json::array() << "scheibenId" << "FAIL";
        QTest::newRow("serien not array") << "/serien" << Json::object() << "seriesCount" << "FAIL";
        QTest::newRow("treffer missing") << "/treffer" << remove << "seriesCount" << "FAIL";
        QTest::newRow("no series") << "/serien" << Json::array() << "seriesCount" << "0";
        // A float Ring01 in a series, a float x, a null shot number, or a missing Innenzehner in a
        // listed series' shot all fail.
        QTest::newRow("serie Ring01 float") << "/serien/1/Ring01" << Json(104.0) << "seriesCount" << "FAIL";
        QTest::newRow("shot x 12.5") << "/treffer/0/x" << Json(12.5) << "seriesCount" << "FAIL";
        QTest::newRow("shot Treffer null") << "/treffer/0/Treffer" << Json(nullptr) << "seriesCount" << "FAIL";
        QTest::newRow("shot Innenzehner missing") << "/treffer/1/Innenzehner" << remove << "innerZehner" << "FAIL";
        // Read only for shots of a listed series: a shot of series 9 is counted, not converted.
        QTest::newRow("unlisted shot x 12.5") << "/treffer/4" << Json{{"Serie", 9}, {"Innenzehner", 2}, {"x", 12.5}}
                                              << "innerZehner" << "3";
        // Serie itself is checked on every shot, so the text "9" fails although series 9 is not
        // listed.
        QTest::newRow("unlisted shot Serie text") << "/treffer/4" << Json{{"Serie", "9"}, {"Innenzehner", 0}}
                                                  << "seriesCount" << "FAIL";
        // Teiler01 is read only when the discipline does not name the target.
        QTest::newRow("LG ignores Teiler01") << "/treffer/0/Teiler01" << Json("x") << "targetType" << "lg";
        // "Luftgewehr 40" names neither LG nor LP, so the document's shots are read. All of them
        // have Teiler01 100, and they give "lg".
        QTest::newRow("unnamed reads Teiler01") << "/scheibe/Disziplin" << Json("Luftgewehr 40") << "targetType" << "lg";
        // A fifth element that is not an object fails.
        QTest::newRow("element not object") << "/treffer/4" << Json(1) << "innerZehner" << "FAIL";
    }

    void importResultVariants()
    {
        QFETCH(QString, pointer);
        QFETCH(Json, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        // Each row starts from the valid document and changes exactly one place in it.
        Json document = resultDocument();
        const Json::json_pointer at(pointer.toStdString());
        // For deletion the pointer is split into its parent and its last key.
        if (value.is_discarded())
            document[at.parent_pointer()].erase(at.back());
        else
            document[at] = value;

        QString actual;
        try {
            // Only the Scheibe part is compared, through the field names of its toMap.
            const Scheibe s = MeytonApiDocument::buildImportResult(document).scheibe;
            const RecordMap map = s.toMap();
            const RecordMap &v = map.at(field.toStdString());
            // Text form: null gives "none" and strings stay as they are. Floats go through
            // QString::number, so 385.0 reads "385". Integers and booleans are dumped.
            actual = v.is_null() ? QStringLiteral("none")
                     : v.is_string() ? RecordFields::toQString(v)
                     : v.is_number_float() ? QString::number(v.get<double>())
                                           : QString::fromStdString(v.dump());
        } catch (const RecordFormatError &) {
            actual = QStringLiteral("FAIL");
        }
        QCOMPARE(actual, expected);
    }

    void importResultGroupsShotsBySeries()
    {
        Json document = resultDocument();
        // Two series objects with the same number both receive that number's shots; a series
        // without shots gets an empty list.
        document["serien"] = Json::array({Json{{"Serie", 1}, {"Ring", 1}, {"Ring01", 1}},
                                          Json{{"Serie", 3}, {"Ring", 0}, {"Ring01", 0}},
                                          Json{{"Serie", 1}, {"Ring", 1}, {"Ring01", 1}}});
        // Series numbers are 1, 3, 1: both objects numbered 1 get all three shots of series 1, and
        // series 3 gets none.
        const ResultRecord r = MeytonApiDocument::buildImportResult(document);
        // seriesCount counts series objects, not distinct numbers.
        QCOMPARE(r.scheibe.seriesCount, 3);
        QCOMPARE(r.treffer.size(), 3);
        QCOMPARE(r.treffer[0].size(), 3);
        QCOMPARE(r.treffer[1].size(), 0);
        QCOMPARE(r.treffer[2].size(), 3);
        QCOMPARE(r.serien[2].serieNumber, 1);
        QCOMPARE(r.scheibe.innerZehner, 1); // the shot of series 2 still counts
    }

    void importResultDateChoice_data()
    {
        QTest::addColumn<Json>("zeitstempel");
        QTest::addColumn<Json>("startzeit");
        QTest::addColumn<Json>("shotTimes"); // per shot, in order
        QTest::addColumn<qint64>("expected"); // 0: the current time

        const Json none = Json::array();
        // Order of choice: Zeitstempel, then Startzeit, then the latest shot time, then the
        // current time.
        QTest::newRow("Zeitstempel") << Json("2024-03-09T14:05:00") << Json("2024-03-09T13:00:00") << none
                                     << localMicros(2024, 3, 9, 14, 5, 0);
        QTest::newRow("Startzeit") << Json(nullptr) << Json("2024-03-09 13:00") << none
                                   << localMicros(2024, 3, 9, 13, 0, 0);
        // "gestern" does not parse, so the date-only Startzeit gives local midnight.
        QTest::newRow("unparsable Zeitstempel") << Json("gestern") << Json("2024-03-09") << none
                                                << localMicros(2024, 3, 9, 0, 0, 0);
        // Startzeit 17 is not text. Among the shot times, null and "kaputt" are skipped, and the
        // latest valid one, 11:30 UTC on the 9th, wins over the 8th.
        QTest::newRow("latest shot") << Json(nullptr) << Json(17)
                                     << Json::array({"2024-03-08T10:00:00", nullptr, "2024-03-09T11:30:00Z",
                                                     "kaputt"})
                                     << QDateTime(QDate(2024, 3, 9), QTime(11, 30), Qt::UTC).toMSecsSinceEpoch() * 1000;
        // February 30 is rejected like the null, the number and "x", leaving only the current
        // time.
        QTest::newRow("nothing parses") << Json(nullptr) << Json(nullptr)
                                        << Json::array({nullptr, 5, "x", "2024-02-30"}) << qint64(0);
    }

    void importResultDateChoice()
    {
        QFETCH(Json, zeitstempel);
        QFETCH(Json, startzeit);
        QFETCH(Json, shotTimes);
        QFETCH(qint64, expected);

        Json document = resultDocument();
        document["scheibe"]["Zeitstempel"] = zeitstempel;
        document["scheibe"]["Startzeit"] = startzeit;
        // resultDocument has four shots, so every index written here exists.
        for (std::size_t i = 0; i < shotTimes.size(); ++i)
            document["treffer"][i]["Zeitstempel"] = shotTimes[i];
        const DateTimeValue date = MeytonApiDocument::buildImportResult(document).scheibe.date;
        if (expected == 0)
            QVERIFY(nearNow(date));
        else
            QCOMPARE(date.microsecondsSinceEpoch(), expected);
    }

    void targetType_data()
    {
        QTest::addColumn<QString>("disziplin");
        QTest::addColumn<Json>("shots");
        QTest::addColumn<QString>("expected");

        // Builds shot objects with only the two fields the fallback reads.
        const auto s = [](qint64 ring01, Json teiler01) { return Json{{"Ring01", ring01}, {"Teiler01", teiler01}}; };
        // A named target returns before the shots are looked at, so the non-object shot causes no
        // failure.
        QTest::newRow("LG named, shots not read") << "LG 40 Schuss" << Json::array({Json(1)}) << "lg";
        QTest::newRow("lower-case lp") << "lp 20" << Json::array() << "lp";
        // LG is tested before LP, and case does not matter.
        QTest::newRow("LG before LP") << "LP/LG Mix" << Json::array() << "lg";
        // The Teiler01 limit depends on Ring01: at 100 it is 2500 for "lg", at 95 it is 3750, and
        // one more gives "lp".
        QTest::newRow("10.0 at the limit") << "Luftpistole" << Json::array({s(100, 2500)}) << "lg";
        QTest::newRow("10.0 beyond the limit") << "Luftpistole" << Json::array({s(100, 2501)}) << "lp";
        // Shots with Ring01 109 or 110 are passed over, so the next shot decides; with none left
        // the type is "unknown".
        QTest::newRow("10.9 skipped") << "Freie Waffe" << Json::array({s(109, 999999), s(95, 3750)}) << "lg";
        QTest::newRow("10.9 skipped, pistol") << "Freie Waffe" << Json::array({s(109, 0), s(95, 3751)}) << "lp";
        QTest::newRow("only 10.9") << "Freie Waffe" << Json::array({s(109, 1), s(110, 1)}) << "unknown";
        QTest::newRow("no shots") << "Freie Waffe" << Json::array() << "unknown";
        // The most negative Ring01 still yields a type rather than a failure.
        QTest::newRow("huge values") << "X" << Json::array({s(std::numeric_limits<qint64>::min(), 1)}) << "lg";
        // Teiler01 must be an integer, and it is read even on a shot that is passed over, so null
        // there fails.
        QTest::newRow("Teiler01 float") << "X" << Json::array({s(100, 2600.0)}) << "FAIL";
        QTest::newRow("Teiler01 of skipped shot read") << "X" << Json::array({s(109, nullptr)}) << "FAIL";
    }

    void targetType()
    {
        QFETCH(QString, disziplin);
        QFETCH(Json, shots);
        QFETCH(QString, expected);
        QString actual;
        try {
            actual = MeytonApiDocument::targetType(disziplin, shots);
        } catch (const RecordFormatError &) {
            actual = QStringLiteral("FAIL");
        }
        QCOMPARE(actual, expected);
    }

    void scoringFormat_data()
    {
        QTest::addColumn<QString>("disziplin");
        QTest::addColumn<QString>("expected");
        // Rows containing "Auflage", lower-case "lga", "ALP" or "(0.1)" give "zehntel". A comma
        // "0,1" and an empty name give "ring".
        QTest::newRow("LG 40") << "LG 40" << "ring";
        QTest::newRow("Luftgewehr Auflage") << "Luftgewehr Auflage" << "zehntel";
        QTest::newRow("lga lower case") << "lga 30" << "zehntel";
        QTest::newRow("ALP") << "Sport ALP" << "zehntel";
        QTest::newRow("0.1") << "LP 20 (0.1)" << "zehntel";
        QTest::newRow("0,1 is not 0.1") << "LP 0,1" << "ring";
        QTest::newRow("empty") << "" << "ring";
    }

    void scoringFormat()
    {
        QFETCH(QString, disziplin);
        QFETCH(QString, expected);
        QCOMPARE(MeytonApiDocument::scoringFormat(disziplin), expected);
    }

    void roundTenths()
    {
        // The ends of the range round without overflow: max ends in 7 and rounds up to max/10 + 1,
        // while min ends in 8 and rounds down to min/10 - 1.
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        // Examples: 5 tenths becomes 1 and 4 becomes 0; the signs mirror this for negative values.
        const QList<std::pair<qint64, qint64>> cases{{3855, 386}, {3854, 385}, {5, 1},   {4, 0},
                                                     {-5, -1},    {-4, 0},     {-15, -2}, {max, max / 10 + 1},
                                                     {min, min / 10 - 1}};
        for (const auto &[tenths, whole] : cases)
            QCOMPARE(MeytonApiDocument::roundTenths(tenths), whole);
    }

    void parseDateOrNull_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<qint64>("expected"); // -1: no date
        QTest::addColumn<bool>("utc");

        // Strings without an offset are local (utc false). A Z or an offset gives a UTC value,
        // with +02:00 moving 14:05 to 12:05.
        QTest::newRow("date") << Json("2024-03-09") << localMicros(2024, 3, 9, 0, 0, 0) << false;
        QTest::newRow("T") << Json("2024-03-09T14:05:00") << localMicros(2024, 3, 9, 14, 5, 0) << false;
        // The date can be followed by T or a blank, seconds are optional, and a fraction is kept
        // to the millisecond.
        QTest::newRow("blank, no seconds") << Json("2024-03-09 14:05") << localMicros(2024, 3, 9, 14, 5, 0) << false;
        QTest::newRow("fraction Z") << Json("2024-03-09 14:05:00.123Z")
                                    << QDateTime(QDate(2024, 3, 9), QTime(14, 5, 0, 123), Qt::UTC).toMSecsSinceEpoch() * 1000
                                    << true;
        QTest::newRow("offset") << Json("2024-03-09T14:05:00+02:00")
                                << QDateTime(QDate(2024, 3, 9), QTime(12, 5), Qt::UTC).toMSecsSinceEpoch() * 1000 << true;
        // An invalid month, trailing text, a number and null all give no date.
        QTest::newRow("bad month") << Json("2024-13-09") << qint64(-1) << false;
        QTest::newRow("trailing text") << Json("2024-03-09 abends") << qint64(-1) << false;
        QTest::newRow("number") << Json(20240309) << qint64(-1) << false;
        QTest::newRow("null") << Json(nullptr) << qint64(-1) << false;
    }

    void parseDateOrNull()
    {
        QFETCH(Json, value);
        QFETCH(qint64, expected);
        QFETCH(bool, utc);
        const auto date = MeytonApiDocument::parseDateOrNull(value);
        if (expected < 0) {
            // parseDate is the variant that falls back to the current time where parseDateOrNull
            // gives nothing.
            QVERIFY(!date);
            QVERIFY(nearNow(MeytonApiDocument::parseDate(value)));
            return;
        }
        QVERIFY(date);
        QCOMPARE(date->microsecondsSinceEpoch(), expected);
        QCOMPARE(date->isUtc(), utc);
    }

    void listEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value"); // discarded: remove the key
        QTest::addColumn<bool>("fails");

        const Json remove = Json(Json::value_t::discarded);
        // Verein's type is not checked: a number there still loads.
        QTest::newRow("valid") << "Verein" << Json(3) << false;
        // Identity, name and list fields are strict: a wrong type, null or a missing key fails the
        // whole list.
        QTest::newRow("TotalRing 385.0") << "TotalRing" << Json(385.0) << true;
        QTest::newRow("ScheibenID text") << "ScheibenID" << Json("1001") << true;
        QTest::newRow("SportpassID null") << "SportpassID" << Json(nullptr) << true;
        QTest::newRow("SportpassID missing") << "SportpassID" << remove << true;
        QTest::newRow("Nachname null") << "Nachname" << Json(nullptr) << true;
        QTest::newRow("Starterliste number") << "Starterliste" << Json(1) << true;
        // Zeitstempel is lenient: missing or not text gives the current time, as checked at the
        // end.
        QTest::newRow("Zeitstempel missing") << "Zeitstempel" << remove << false;
        QTest::newRow("Zeitstempel number") << "Zeitstempel" << Json(5) << false;
    }

    void listEntries()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        QFETCH(bool, fails);

        Json bad = listEntry();
        if (value.is_discarded())
            bad.erase(key.toStdString());
        else
            bad[key.toStdString()] = value;
        // The broken entry comes second: the whole list fails, nothing partial is returned.
        const Json list = Json::array({listEntry(), bad});
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::scheibenList(list));
            return;
        }
        const QList<MeytonApiScheibeItem> items = MeytonApiDocument::scheibenList(list);
        QCOMPARE(items.size(), 2);
        // The first, untouched entry is checked field by field.
        const MeytonApiScheibeItem &item = items[0];
        QCOMPARE(item.scheibenId, 1001);
        QCOMPARE(item.fullName(), QStringLiteral("Meier Anna"));
        QCOMPARE(item.disziplin, QStringLiteral("LG 40"));
        QCOMPARE(item.totalRing, 385);
        QCOMPARE(item.starterliste, QStringLiteral("Training"));
        QCOMPARE(item.zeitstempel.microsecondsSinceEpoch(), localMicros(2024, 3, 9, 14, 5, 0));
        if (key == QLatin1String("Zeitstempel"))
            QVERIFY(nearNow(items[1].zeitstempel));
    }

    void listItemTimeIsLocal()
    {
        Json entry = listEntry();
        entry["Zeitstempel"] = "2024-03-09T13:05:00Z";
        // Unlike parseDateOrNull, a list item's time is turned into local time even when it
        // arrives with Z.
        const MeytonApiScheibeItem item = MeytonApiDocument::scheibeItem(entry);
        QVERIFY(!item.zeitstempel.isUtc());
        QCOMPARE(item.zeitstempel.toQDateTime(),
                 QDateTime(QDate(2024, 3, 9), QTime(13, 5), Qt::UTC).toLocalTime());
    }

    void documentShapes()
    {
        // The list must be an array of objects; an object, or a number as an element, fails.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::scheibenList(Json::object()));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::scheibenList(Json::array({1})));
        // The import result must be an object, user list entries must be objects, and accessToken
        // needs a string access_token while ignoring other keys.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::buildImportResult(Json::array()));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::userList(Json::array({"admin"})));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::accessToken(Json::object()));
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, MeytonApiDocument::accessToken(Json{{"access_token", 5}}));
        QCOMPARE(MeytonApiDocument::accessToken(Json{{"access_token", "abc"}, {"x", 1}}), QStringLiteral("abc"));

        // User objects come back unchanged: the dump shows keys in document order and 2.0 kept as
        // a float.
        const Json users = Json::parse(R"([{"Role":"admin","Login":"admin","Extra":[1,2.0]}])");
        const QList<RecordMap> list = MeytonApiDocument::userList(users);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].dump(), std::string(R"({"Role":"admin","Login":"admin","Extra":[1,2.0]})"));
    }

    void bodyEncoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");

        // The same name as UTF-8 bytes and as Latin-1 bytes, read under different content types.
        const QByteArray utf8 = QStringLiteral("\"Müller\"").toUtf8();
        const QByteArray latin1 = QStringLiteral("\"Müller\"").toLatin1();
        // JSON without a charset is UTF-8, and a declared charset is honoured, quoted or not. Any
        // other type, no type or an unknown charset falls back to Latin-1, so UTF-8 bytes then
        // show as two characters each.
        QTest::newRow("json without charset is UTF-8") << utf8 << QByteArray("application/json") << "\"Müller\"";
        QTest::newRow("declared latin-1") << latin1 << QByteArray("application/json; charset=ISO-8859-1") << "\"Müller\"";
        QTest::newRow("declared quoted utf-8") << utf8 << QByteArray("text/plain; charset=\"utf-8\"") << "\"Müller\"";
        QTest::newRow("other type is Latin-1") << utf8 << QByteArray("text/plain") << "\"MÃ¼ller\"";
        QTest::newRow("no type is Latin-1") << utf8 << QByteArray() << "\"MÃ¼ller\"";
        QTest::newRow("unknown charset is Latin-1") << latin1 << QByteArray("application/json; charset=x-foo") << "\"Müller\"";
        // fromRawData takes an explicit length because the UTF-16 bytes contain zeros.
        QTest::newRow("utf-16") << QByteArray::fromRawData("\"\0M\0\xfc\0\"\0", 8)
                                << QByteArray("application/json; charset=utf-16le") << "\"Mü\"";
    }

    void bodyEncoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(MeytonApiDocument::bodyText(body, contentType), text);
        // The body is a JSON string, so the parsed value equals the decoded text without its
        // quotes.
        const RecordMap parsed = MeytonApiDocument::parse(body, contentType);
        QCOMPARE(RecordFields::toQString(parsed), text.mid(1, text.size() - 2));
    }

    void parseFailures()
    {
        const QByteArray json("application/json");
        // Non-JSON, an empty body and trailing content after a value all fail.
        QVERIFY_THROWS_EXCEPTION(FormatError, MeytonApiDocument::parse("<html>", json));
        QVERIFY_THROWS_EXCEPTION(FormatError, MeytonApiDocument::parse("", json));
        QVERIFY_THROWS_EXCEPTION(FormatError, MeytonApiDocument::parse("[1] x", json));
        QVERIFY_THROWS_EXCEPTION(FormatError, MeytonApiDocument::parse("\"M\xfcller\"", json)); // not UTF-8
        QVERIFY_THROWS_EXCEPTION(FormatError, MeytonApiDocument::parse("[1e999]", json)); // beyond a double
        // Deep nesting is refused instead of being walked recursively later.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY_THROWS_EXCEPTION(FormatError, MeytonApiDocument::parse(deep, json));
        // Exactly maxDepth nested arrays still parse.
        const QByteArray shallow = QByteArray(MeytonApiDocument::maxDepth, '[') + QByteArray(MeytonApiDocument::maxDepth, ']');
        QVERIFY(MeytonApiDocument::parse(shallow, json).is_array());

        try {
            // A syntax error gives a FormatError whose display text carries the prefix and whose
            // detail is filled.
            MeytonApiDocument::parse("{\"a\": }", json);
            QFAIL("no error");
        } catch (const FormatError &error) {
            QVERIFY(error.displayText().startsWith(QLatin1String("FormatException: ")));
            QVERIFY(!error.detail().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestMeytonApiDocument)
#include "tst_meyton_api_document.moc"
