// The shot picture over many results: which results it takes ("letzte N" per target type, newest
// by date, results without positions left out), its figures against GroupAnalysis over every shot,
// and the raster the shots are summed into. Also the one read of the positions from the database.

#include "database/database_helper.h"
#include "services/group_analysis.h"
#include "services/shot_picture.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

Q_DECLARE_METATYPE(Scheibe)

namespace {

// A result with an id, a date (day of March 2024) and a target type.
Scheibe result(qint64 id, int day, const QString &targetType)
{
    Scheibe s;
    s.id = id;
    s.scheibenId = id;
    s.shooterName = QStringLiteral("Muster, Max");
    s.discipline = targetType == QLatin1String("lp") ? QStringLiteral("LP") : QStringLiteral("LG");
    s.date = *DateTimeValue::parseIso(QStringLiteral("2024-03-%1T10:00:00.000").arg(day, 2, 10, QLatin1Char('0')));
    s.targetType = targetType;
    return s;
}

ShotPicture::Canvas canvas(const QString &type)
{
    return {type == QLatin1String("lp") ? 7775.0 : 2275.0, 225.0, 64};
}

void compareFigures(const GroupFigures &actual, const GroupFigures &expected)
{
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b)); };
    QCOMPARE(actual.shots, expected.shots);
    QVERIFY2(near(actual.mpiX, expected.mpiX), qPrintable(QString::number(actual.mpiX)));
    QVERIFY2(near(actual.mpiY, expected.mpiY), qPrintable(QString::number(actual.mpiY)));
    QVERIFY2(near(actual.meanRadius, expected.meanRadius), qPrintable(QString::number(actual.meanRadius)));
    QVERIFY2(near(actual.cep50, expected.cep50), qPrintable(QString::number(actual.cep50)));
    QVERIFY2(near(actual.extremeSpread, expected.extremeSpread), qPrintable(QString::number(actual.extremeSpread)));
    QVERIFY2(near(actual.coveringRadius, expected.coveringRadius), qPrintable(QString::number(actual.coveringRadius)));
    QVERIFY2(near(actual.coveringX, expected.coveringX), qPrintable(QString::number(actual.coveringX)));
    QVERIFY2(near(actual.coveringY, expected.coveringY), qPrintable(QString::number(actual.coveringY)));
}

} // namespace

class TestShotPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each result has one shot at x = its id (so the picked results can be read off the MPI) and
    // results 90 and up have none. Input order is not date order.
    void selection_data()
    {
        QTest::addColumn<QList<Scheibe>>("results");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("expected"); // per target: type, results, sum of the ids taken
        QTest::addColumn<int>("withoutPositions");

        const QList<Scheibe> lgOnly{result(3, 3, "lg"), result(1, 1, "lg"), result(7, 7, "lg"), result(5, 5, "lg"),
                                    result(2, 2, "lg"), result(6, 6, "lg"), result(4, 4, "lg")};
        QTest::newRow("all") << lgOnly << 0 << "lg 7 28" << 0;
        QTest::newRow("last 5 by date") << lgOnly << 5 << "lg 5 25" << 0; // 7+6+5+4+3
        QTest::newRow("last 10 of 7") << lgOnly << 10 << "lg 7 28" << 0;
        // The newest results have no positions: they are not among the last two.
        QTest::newRow("without positions skipped")
            << QList<Scheibe>{result(1, 1, "lg"), result(90, 20, "lg"), result(2, 2, "lg"), result(91, 21, "lg"),
                              result(3, 3, "lg")}
            << 2 << "lg 2 5" << 2;
        // One target per type, the type of the newest result first; "unknown" is drawn as LG;
        // "letzte N" counts per type.
        QTest::newRow("mixed types")
            << QList<Scheibe>{result(1, 1, "lg"), result(2, 2, "lp"), result(3, 3, "unknown"), result(4, 4, "lp"),
                              result(5, 5, "lp"), result(6, 6, "lg")}
            << 2 << "lg 2 9 | lp 2 9" << 0;
        QTest::newRow("mixed types, all")
            << QList<Scheibe>{result(1, 1, "lg"), result(2, 2, "lp"), result(3, 3, "unknown"), result(4, 4, "lp"),
                              result(5, 25, "lp")}
            << 0 << "lp 3 11 | lg 2 4" << 0;
        QTest::newRow("none with positions") << QList<Scheibe>{result(90, 1, "lg"), result(91, 2, "lp")} << 0 << ""
                                             << 2;
        QTest::newRow("no results") << QList<Scheibe>{} << 5 << "" << 0;
    }

    void selection()
    {
        QFETCH(QList<Scheibe>, results);
        QFETCH(int, last);
        QFETCH(QString, expected);
        QFETCH(int, withoutPositions);

        ShotPositions positions;
        for (const Scheibe &s : results)
            positions.insert(*s.id, *s.id >= 90 ? QList<QPointF>{} : QList<QPointF>{QPointF(double(*s.id), 0)});
        positions.remove(91); // never read counts as without positions too

        const ShotPicture picture = ShotPicture::build(results, positions, last, &canvas);
        QStringList targets;
        for (const auto &target : picture.targets) {
            QCOMPARE(target.figures.shots, target.results);
            targets << QStringLiteral("%1 %2 %3")
                           .arg(target.targetType)
                           .arg(target.results)
                           .arg(std::lround(target.figures.mpiX * double(target.figures.shots)));
        }
        QCOMPARE(targets.join(QStringLiteral(" | ")), expected);
        QCOMPARE(picture.withoutPositions, qsizetype(withoutPositions));
        QCOMPARE(picture.isEmpty(), expected.isEmpty());
    }

    // The combined figures are GroupAnalysis over every shot of the results taken: for small and
    // large groups, whole hundredths and fractions (the two ways the outline is found), and a
    // group with a shot far out.
    void combinedFigures_data()
    {
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("shotsEach");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("flyer");
        QTest::newRow("one result of 3") << 1 << 3 << true << false;
        QTest::newRow("10 x 40 whole") << 10 << 40 << true << false;
        QTest::newRow("10 x 40 fractions") << 10 << 40 << false << false;
        QTest::newRow("200 x 40 whole, a flyer") << 200 << 40 << true << true;
        QTest::newRow("200 x 40 fractions, a flyer") << 200 << 40 << false << true;
    }

    void combinedFigures()
    {
        QFETCH(int, results);
        QFETCH(int, shotsEach);
        QFETCH(bool, whole);
        QFETCH(bool, flyer);

        std::mt19937 random(uint32_t(results * 131 + shotsEach));
        std::normal_distribution<double> spread(0, 300);
        QList<Scheibe> list;
        ShotPositions positions;
        std::vector<QPointF> all;
        for (int i = 0; i < results; ++i) {
            list << result(i + 1, 1 + i % 28, "lg");
            QList<QPointF> shots;
            for (int k = 0; k < shotsEach; ++k) {
                double x = 120 + spread(random);
                double y = -80 + spread(random);
                if (whole) {
                    x = std::round(x);
                    y = std::round(y);
                }
                shots << QPointF(x, y);
            }
            if (flyer && i == results / 2)
                shots[0] = QPointF(-2100, 1900);
            positions.insert(i + 1, shots);
            all.insert(all.end(), shots.cbegin(), shots.cend());
        }
        const ShotPicture picture = ShotPicture::build(list, positions, ShotPicture::allResults, &canvas);
        QCOMPARE(picture.targets.size(), 1);
        compareFigures(picture.targets[0].figures, GroupAnalysis::analyse(all));
        compareFigures(ShotPicture::figures(all), GroupAnalysis::analyse(all));
    }

    // The raster: a shot at the centre covers the pixels within the pellet's radius of it and no
    // others; two shots on one spot count twice; a shot off the target's square is left out of the
    // raster but not out of the figures.
    void density()
    {
        const QList<Scheibe> list{result(1, 1, "lg")};
        ShotPositions positions{{1, {QPointF(0, 0), QPointF(0, 0), QPointF(600, 0), QPointF(5000, 0)}}};
        const ShotPicture::Canvas area{2275, 225, 64};
        const ShotPicture picture = ShotPicture::build(list, positions, 0, [&](const QString &) { return area; });
        QCOMPARE(picture.targets.size(), 1);
        const ShotPicture::Density &d = picture.targets[0].density;
        QCOMPARE(d.side, 64);
        QCOMPARE(d.halfExtent, 2275.0);
        QCOMPARE(d.maxValue, 2.0f);
        QCOMPARE(picture.targets[0].figures.shots, qsizetype(4));

        const double pixel = 2 * 2275.0 / 64;
        const auto valueAt = [&](double x, double y) {
            const int column = int(std::floor((x + 2275) / pixel));
            const int row = int(std::floor((2275 - y) / pixel));
            return d.values[std::size_t(row) * 64 + std::size_t(column)];
        };
        QCOMPARE(valueAt(0, 0), 2.0f);
        QCOMPARE(valueAt(150, 0), 2.0f);
        QCOMPARE(valueAt(0, -150), 2.0f);
        QCOMPARE(valueAt(600, 0), 1.0f);
        QCOMPARE(valueAt(-450, 0), 0.0f);
        QCOMPARE(valueAt(300, 300), 0.0f);
        float total = 0;
        for (float v : d.values)
            total += v;
        // Three discs of about pi r^2 pixels each (r = 225 / 71.1 pixels).
        const double discPixels = M_PI * std::pow(225 / pixel, 2);
        QVERIFY2(std::abs(total - 3 * discPixels) < 3 * discPixels * 0.25, qPrintable(QString::number(total)));
    }

    // The positions of chosen results in one read: only those asked for, without unpositioned shots.
    void readPositions()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("ringfolio.db")));
        QList<qint64> ids;
        for (int r = 0; r < 3; ++r) {
            Scheibe s = result(0, 1 + r, "lg");
            s.id.reset();
            Serie serie;
            serie.serieNumber = 1;
            QList<Treffer> shots;
            for (int k = 0; k < 3; ++k) {
                Treffer t;
                t.shotNumber = k + 1;
                t.ring = 10;
                t.ring01 = 10.2;
                if (!(r == 1 && k == 2)) { // result 2 has an unpositioned shot
                    t.posX = 100.0 * r + k;
                    t.posY = -5.5;
                }
                shots << t;
            }
            ids << db.insertResult(ResultRecord{s, {serie}, {shots}}, true).id;
        }
        const QHash<qint64, QList<QPointF>> read = db.shotPositions({ids[1], ids[2], 999});
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.value(ids[1]), (QList<QPointF>{{100, -5.5}, {101, -5.5}}));
        QCOMPARE(read.value(ids[2]), (QList<QPointF>{{200, -5.5}, {201, -5.5}, {202, -5.5}}));
        QVERIFY(db.shotPositions({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShotPicture)
#include "tst_shot_picture.moc"
