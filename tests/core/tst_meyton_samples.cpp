/*
 * Checks every sample result sheet in the samples directory against its expected JSON.
 * samples_data pairs each "*.expected.json" with the PDF of the same base name. samples parses
 * that PDF through MeytonPdfParser, blocks on the coroutine with SyncWait, and compares the header
 * fields, each series and each shot with the JSON. Only shot positions are allowed to differ, by
 * the per-sample positionTolerance; everything else must match exactly.
 */
#include "services/meyton_pdf_parser.h"
#include "test_support.h"

#include "sync_wait.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

// A JSON null becomes an empty optional, so an absent Teiler or position compares equal to
// std::nullopt. Any other value must convert to double, or nlohmann throws.
std::optional<double> optionalNumber(const nlohmann::json &value)
{
    if (value.is_null())
        return std::nullopt;
    return value.get<double>();
}

} // namespace

// The sample result sheets, as a person receives them, parse to their expected results: every
// number and every mark of an inner ten exactly, positions within the tolerance given with each
// sample.
class TestMeytonSamples : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samples_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("expected");
        const QDir dir(TestSupport::samplesDir());
        // Only regular files are listed, sorted by name, so the rows run in a fixed order from one
        // run to the next.
        const QStringList names = dir.entryList({QStringLiteral("*.expected.json")}, QDir::Files, QDir::Name);
        // An empty or missing directory fails here instead of passing with zero rows.
        QVERIFY2(!names.isEmpty(), qPrintable(QStringLiteral("no samples in ") + dir.path()));
        for (const QString &name : names) {
            // For example, "a.expected.json" loses its 14-character suffix and gives the row name
            // "a" and the PDF path "a.pdf" in the same directory.
            const QString base = name.chopped(QStringLiteral(".expected.json").size());
            QTest::newRow(qPrintable(base)) << dir.filePath(base + QStringLiteral(".pdf")) << dir.filePath(name);
        }
    }

    void samples()
    {
        QFETCH(QString, pdf);
        QFETCH(QString, expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Malformed JSON makes parse throw. at() throws on a missing key, so every listed key must
        // be present in each expected file.
        const nlohmann::json e = nlohmann::json::parse(file.readAll().toStdString());
        const double tolerance = e.at("positionTolerance").get<double>();

        const MeytonParseResult r = SyncWait::run(MeytonPdfParser::parseFile(pdf));
        QCOMPARE(r.scheibenId, e.at("scheibenId").get<qint64>());
        QCOMPARE(r.discipline, QString::fromStdString(e.at("discipline").get<std::string>()));
        QCOMPARE(r.shooterClass, QString::fromStdString(e.at("shooterClass").get<std::string>()));
        QCOMPARE(r.shooterName, QString::fromStdString(e.at("shooterName").get<std::string>()));
        QCOMPARE(r.date.toIsoString(), QString::fromStdString(e.at("date").get<std::string>()));
        QCOMPARE(r.totalRing, e.at("totalRing").get<double>());
        QCOMPARE(r.totalRing01, e.at("totalRing01").get<double>());
        QCOMPARE(r.innerZehner, e.at("innerZehner").get<qint64>());
        QCOMPARE(r.bestTeiler, optionalNumber(e.at("bestTeiler")));
        QCOMPARE(r.targetType, QString::fromStdString(e.at("targetType").get<std::string>()));
        QCOMPARE(r.scoringFormat, QString::fromStdString(e.at("scoringFormat").get<std::string>()));
        // seriesCount is checked against the parsed series, and the length of the "serien" array
        // is checked against them too, so the expected file must agree with itself.
        QCOMPARE(r.serien.size(), e.at("seriesCount").get<qsizetype>());

        const nlohmann::json &serien = e.at("serien");
        QCOMPARE(r.serien.size(), qsizetype(serien.size()));
        // Counts the shots marked as inner tens across all series. The total must equal the
        // sheet's own inner-ten figure.
        qint64 marked = 0;
        for (qsizetype k = 0; k < r.serien.size(); ++k) {
            const MeytonSerie &serie = r.serien[k];
            // Safe to index, because the sizes were compared first and a failed QCOMPARE returns
            // from the test before the loop runs.
            const nlohmann::json &es = serien.at(std::size_t(k));
            QCOMPARE(serie.number, es.at("number").get<qint64>());
            QCOMPARE(serie.totalRing, es.at("totalRing").get<double>());
            QCOMPARE(serie.totalRing01, es.at("totalRing01").get<double>());
            const nlohmann::json &shots = es.at("shots");
            QCOMPARE(serie.shots.size(), qsizetype(shots.size()));
            for (qsizetype i = 0; i < serie.shots.size(); ++i) {
                const MeytonShot &shot = serie.shots[i];
                const nlohmann::json &ex = shots.at(std::size_t(i));
                QCOMPARE(shot.ring, ex.at("ring").get<double>());
                QCOMPARE(shot.ring01, ex.at("ring01").get<double>());
                QCOMPARE(shot.innerZehner, ex.at("innerZehner").get<bool>());
                marked += shot.innerZehner ? 1 : 0;
                const auto x = optionalNumber(ex.at("x"));
                const auto y = optionalNumber(ex.at("y"));
                // Presence is compared on its own, because a position given on only one side would
                // otherwise slip past the range check that follows.
                QCOMPARE(shot.x.has_value(), x.has_value());
                QCOMPARE(shot.y.has_value(), y.has_value());
                // Each axis is checked separately, so the allowed area is a square. With tolerance
                // 0.5, a shot at (10.3, -4.0) passes against an expected (10.0, -4.4).
                if (x && y) {
                    QVERIFY2(std::fabs(*shot.x - *x) <= tolerance && std::fabs(*shot.y - *y) <= tolerance,
                             qPrintable(QStringLiteral("series %1 shot %2: (%3, %4) expected (%5, %6)")
                                            .arg(k + 1)
                                            .arg(i + 1)
                                            .arg(*shot.x)
                                            .arg(*shot.y)
                                            .arg(*x)
                                            .arg(*y)));
                }
            }
        }
        // Each sheet marks every inner ten it counts.
        QVERIFY(r.marksInnerZehner());
        // For example, three marked shots require a sheet total of 3.
        QCOMPARE(marked, r.innerZehner);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMeytonSamples)
#include "tst_meyton_samples.moc"
