/*
 * Checks the group figures that GroupAnalysis::analyse computes from shot positions: mean point of
 * impact, extreme spread, mean radius, smallest covering circle and CEP50. It also checks the
 * worded offset and the choice of positions from a result record. Table rows carry hand-worked
 * values. A seeded random test compares the covering circle and the spread with a slow search over
 * every pair and triple of shots. Floating results are compared within kTolerance.
 */
#include "services/group_analysis.h"

#include <QTest>

#include <cmath>
#include <random>

// Needed so std::vector<QPointF> can be a QTest data column in figures_data.
Q_DECLARE_METATYPE(std::vector<QPointF>)

namespace {

// Expected values are written to six decimals, so a tolerance of one thousandth absorbs their
// rounding.
constexpr double kTolerance = 1e-3;

bool close(double a, double b)
{
    return std::abs(a - b) < kTolerance;
}

// The smallest covering radius by trying every circle through two or three of the points: slow,
// obviously right, and independent of the incremental algorithm under test.
double bruteCoveringRadius(const std::vector<QPointF> &points)
{
    // The 1e-6 slack keeps points that lie exactly on the circle, whose computed distance can
    // exceed r by rounding.
    auto coversAll = [&](double cx, double cy, double r) {
        for (const QPointF &p : points) {
            if (std::hypot(p.x() - cx, p.y() - cy) > r + 1e-6)
                return false;
        }
        return true;
    };
    // Only called with at least two points; with fewer, no circle is tried and infinity comes
    // back.
    double best = std::numeric_limits<double>::infinity();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const QPointF a = points[i];
            const QPointF b = points[j];
            // This is the circle with the pair as its diameter; for "two shots" it has centre
            // (150, 200) and radius 250.
            const double cx = (a.x() + b.x()) / 2;
            const double cy = (a.y() + b.y()) / 2;
            const double r = std::hypot(a.x() - b.x(), a.y() - b.y()) / 2;
            if (r < best && coversAll(cx, cy, r))
                best = r;
            for (size_t k = j + 1; k < n; ++k) {
                const QPointF c = points[k];
                // Computes the circumcentre of a, b and c relative to a. Example: a=(0,0),
                // b=(2,0), c=(0,2) gives d=8, ux=1, uy=1 and radius sqrt(2).
                const double bx = b.x() - a.x(), by = b.y() - a.y();
                const double qx = c.x() - a.x(), qy = c.y() - a.y();
                const double d = 2 * (bx * qy - by * qx);
                // Collinear triples have no circumcircle. Their smallest circle is already found
                // among the pair circles, as in "three in a line", where (0,0)-(200,0) gives
                // radius 100.
                if (std::abs(d) < 1e-9)
                    continue;
                const double ux = (qy * (bx * bx + by * by) - by * (qx * qx + qy * qy)) / d;
                const double uy = (bx * (qx * qx + qy * qy) - qx * (bx * bx + by * by)) / d;
                const double rr = std::hypot(ux, uy);
                if (rr < best && coversAll(a.x() + ux, a.y() + uy, rr))
                    best = rr;
            }
        }
    }
    return best;
}

} // namespace

class TstGroupAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<std::vector<QPointF>>("shots");
        QTest::addColumn<double>("mpiX");
        QTest::addColumn<double>("mpiY");
        QTest::addColumn<double>("extremeSpread");
        QTest::addColumn<double>("meanRadius");
        QTest::addColumn<double>("coveringX");
        QTest::addColumn<double>("coveringY");
        QTest::addColumn<double>("coveringRadius");
        QTest::addColumn<double>("cep50");

        // Values worked out by hand; CEP = sqrt(sum r^2 / (2 (n - 1))) * sqrt(2 ln 2).
        QTest::newRow("one shot") << std::vector<QPointF>{{120, -40}}
                                  << 120.0 << -40.0 << 0.0 << 0.0 << 120.0 << -40.0 << 0.0 << 0.0;
        // CEP here: the sum of r^2 is 2*250^2 = 125000. Dividing by 2(n-1) = 2 gives 62500, whose
        // square root is 250. Times sqrt(2 ln 2) ≈ 1.17741 this gives 294.3525.
        QTest::newRow("two shots") << std::vector<QPointF>{{0, 0}, {300, 400}}
                                   << 150.0 << 200.0 << 500.0 << 250.0 << 150.0 << 200.0 << 250.0
                                   << 294.352506;
        QTest::newRow("three in a line") << std::vector<QPointF>{{0, 0}, {100, 0}, {200, 0}}
                                         << 100.0 << 0.0 << 200.0 << 66.666667 << 100.0 << 0.0
                                         << 100.0 << 83.255461;
        QTest::newRow("square") << std::vector<QPointF>{{0, 0}, {200, 0}, {200, 200}, {0, 200}}
                                << 100.0 << 100.0 << 282.842712 << 141.421356 << 100.0 << 100.0
                                << 141.421356 << 135.955599;
        // The flyer pulls the MPI and sets the circle through itself and the two far corners.
        QTest::newRow("one far out")
            << std::vector<QPointF>{{0, 0}, {20, 0}, {0, 20}, {20, 20}, {1000, 10}}
            << 208.0 << 10.0 << 1000.049999 << 317.002406 << 499.95 << 10.0 << 500.05 << 368.794441;
        // Identical shots give a zero-size circle and zero CEP rather than a failure.
        QTest::newRow("same hole twice") << std::vector<QPointF>{{50, 50}, {50, 50}}
                                         << 50.0 << 50.0 << 0.0 << 0.0 << 50.0 << 50.0 << 0.0 << 0.0;
    }

    void figures()
    {
        QFETCH(std::vector<QPointF>, shots);
        const GroupFigures f = GroupAnalysis::analyse(shots);
        // The shot count must echo the input size.
        QCOMPARE(f.shots, qsizetype(shots.size()));
        QFETCH(double, mpiX);
        QFETCH(double, mpiY);
        QFETCH(double, extremeSpread);
        QFETCH(double, meanRadius);
        QFETCH(double, coveringX);
        QFETCH(double, coveringY);
        QFETCH(double, coveringRadius);
        QFETCH(double, cep50);
        QVERIFY2(close(f.mpiX, mpiX) && close(f.mpiY, mpiY),
                 qPrintable(QStringLiteral("MPI %1 %2").arg(f.mpiX).arg(f.mpiY)));
        QVERIFY2(close(f.extremeSpread, extremeSpread), qPrintable(QString::number(f.extremeSpread)));
        QVERIFY2(close(f.meanRadius, meanRadius), qPrintable(QString::number(f.meanRadius)));
        QVERIFY2(close(f.coveringX, coveringX) && close(f.coveringY, coveringY)
                     && close(f.coveringRadius, coveringRadius),
                 qPrintable(QStringLiteral("circle %1 %2 r %3")
                                .arg(f.coveringX).arg(f.coveringY).arg(f.coveringRadius)));
        QVERIFY2(close(f.cep50, cep50), qPrintable(QString::number(f.cep50)));
    }

    void noShots()
    {
        const GroupFigures f = GroupAnalysis::analyse({});
        QVERIFY(f.isEmpty());
        QCOMPARE(GroupAnalysis::describeOffset(f), QString());
    }

    // Random groups against slow, obviously right answers: the covering circle is the smallest
    // one through two or three shots, and the spread the widest of all pairs.
    void randomGroupsAgainstBruteForce()
    {
        // The fixed seed makes every run draw the same 200 groups, so a failing round printed
        // below can be reproduced.
        std::mt19937 random(7);
        std::normal_distribution<double> spread(0, 300);
        for (int round = 0; round < 200; ++round) {
            std::vector<QPointF> shots;
            // Group sizes cycle through 2 to 25.
            const int n = 2 + round % 24;
            for (int i = 0; i < n; ++i)
                shots.emplace_back(std::round(spread(random)), std::round(spread(random)));
            const GroupFigures f = GroupAnalysis::analyse(shots);

            double widest = 0;
            for (const QPointF &a : shots) {
                for (const QPointF &b : shots)
                    widest = std::max(widest, std::hypot(a.x() - b.x(), a.y() - b.y()));
                // Every shot must lie inside the reported circle; the radius comparison below then
                // shows the circle is also the smallest.
                QVERIFY(std::hypot(a.x() - f.coveringX, a.y() - f.coveringY) <= f.coveringRadius + 1e-6);
            }
            QVERIFY2(close(f.extremeSpread, widest), qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(close(f.coveringRadius, bruteCoveringRadius(shots)),
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(f.coveringRadius)));
        }
    }

    void offsetInWords_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("words");
        QTest::newRow("right and high") << 80.0 << 120.0 << QStringLiteral("MPI 0,8 mm rechts, 1,2 mm hoch");
        QTest::newRow("left and low") << -80.0 << -120.0 << QStringLiteral("MPI 0,8 mm links, 1,2 mm tief");
        QTest::newRow("only high") << 3.0 << 250.0 << QStringLiteral("MPI 2,5 mm hoch");
        // The expected strings show 80 as 0,8 mm and 250 as 2,5 mm with a decimal comma. The 3 on
        // x in "only high" is left out, and (4, -4) is reported as centred.
        QTest::newRow("centred") << 4.0 << -4.0 << QStringLiteral("MPI mittig");
    }

    void offsetInWords()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, words);
        // A single shot's MPI is the shot itself (see "one shot"), so x and y become the described
        // offset.
        const std::vector<QPointF> shot{{x, y}};
        QCOMPARE(GroupAnalysis::describeOffset(GroupAnalysis::analyse(shot)), words);
    }

    void positionsOfChosenSeries()
    {
        // The record has three series: the first holds one placed and one default shot, the second
        // none, the third two placed shots.
        ResultRecord record;
        record.serien.resize(3);
        Treffer placed;
        placed.posX = 10;
        placed.posY = 20;
        Treffer unplaced;
        record.treffer = {{placed, unplaced}, {}, {placed, placed}};
        // Without a selection only placed shots count: one from the first series and two from the
        // third.
        QCOMPARE(GroupAnalysis::positions(record).size(), size_t(3));
        const std::vector<int> chosen{2, 7, -1};
        // Index 2 supplies its two shots; 7 and -1 name no series and add nothing.
        QCOMPARE(GroupAnalysis::positions(record, chosen).size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(TstGroupAnalysis)
#include "tst_group_analysis.moc"
