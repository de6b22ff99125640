/*
 * Tests of the target geometry the diagram draws with. They cover the ring table picked by target
 * type, the automatic zoom built as a scale about the view's centre, shot and label colours, shot
 * labels, label sizes, ring-number placement, and the limits and anchoring of the user zoom on a
 * TargetDiagram. Each case feeds literal inputs and compares them to numbers worked out by hand,
 * so a changed table constant or formula shows up as a mismatch. Data-driven slots get their rows
 * from the _data slot of the same name through QFETCH.
 */
#include "target_diagram.h"
#include "target_geometry.h"
#include "record_builders.h"

#include <QTest>

using namespace TargetGeometry;
using namespace TestSupport;

namespace {

// Three fixed colours for the shot-colour rows. The rows expect the members ten, nine and other by
// name, so the order of the braces only decides which literal lands in which member.
const ShotColors colors{QColor(0xFFFF0000), QColor(0xFFF3FB06), QColor(0xFF0008F9)};

} // namespace

class TestTargetGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringTables()
    {
        // The rifle table has 10 radii with the black area starting at index 3, radius 1525. The
        // pistol table has 11 radii with black starting at index 6, radius 2975. These radii also
        // set the canvas scale used below, 150 / 2275 and 150 / 7775 on a side of 300.
        QCOMPARE(ringTableFor("lg").radii.size(), 10);
        QCOMPARE(ringTableFor("lg").blackIndex, 3);
        QCOMPARE(ringTableFor("lg").radii[3], 1525.0);
        QCOMPARE(ringTableFor("lp").radii.size(), 11);
        QCOMPARE(ringTableFor("lp").blackIndex, 6);
        QCOMPARE(ringTableFor("lp").radii[6], 2975.0);
        // Anything but "lp" is the air-rifle target.
        QCOMPARE(&ringTableFor("unknown"), &airRifleTable());
        QCOMPARE(&ringTableFor(QString()), &airRifleTable());
        // The type is matched case-sensitively: "LP" is not "lp" and falls back to the rifle.
        // Comparing addresses proves the same table object is returned, not a copy.
        QCOMPARE(&ringTableFor("LP"), &airRifleTable());
    }

    void autoZoom_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<Treffer>>("shots");
        QTest::addColumn<double>("zoom");

        // Each expected zoom is the outer radius over (farthest shot distance + 225) * 1.25. For a
        // rifle shot at 500 that is 2275 / 906.25 ≈ 2.51. Shots missing a coordinate are ignored,
        // so that row zooms as if there were no shots.
        QTest::newRow("no shots") << "lg" << QList<Treffer>{} << 1.0;
        QTest::newRow("no shot with a position") << "lg" << QList<Treffer>{shot({}, {}), shot(500, {})} << 1.0;
        QTest::newRow("single shot in the centre") << "lg" << QList<Treffer>{shot(0, 0)} << 1.0;
        QTest::newRow("rifle, shot at 500") << "lg" << QList<Treffer>{shot(500, 0)} << 2275.0 / 906.25;
        // The distance from the centre decides which shot counts, not a coordinate: (-300, 400)
        // lies 500 away, so the expected zoom is the same as for (500, 0).
        QTest::newRow("rifle, farthest shot counts")
            << "lg" << QList<Treffer>{shot(100, 0), shot(-300, 400), shot(0, 20)} << 2275.0 / ((500 + 225) * 1.25);
        // (2000 + 225) * 1.25 = 2781.25 exceeds 2275, and the expected zoom stays 1.0, not below
        // it.
        QTest::newRow("rifle, shot at 2000 reaches out") << "lg" << QList<Treffer>{shot(2000, 0)} << 1.0;
        QTest::newRow("unknown type is the rifle") << "unknown" << QList<Treffer>{shot(500, 0)} << 2275.0 / 906.25;
        // Pistol: (1000 + 225) * 1.25 = 1531.25 and 7775 / 1531.25 ≈ 5.08. The sign of the offset
        // does not matter.
        QTest::newRow("pistol, shot at 1000") << "lp" << QList<Treffer>{shot(0, -1000)} << 7775.0 / 1531.25;
    }

    void autoZoom()
    {
        QFETCH(QString, type);
        QFETCH(QList<Treffer>, shots);
        QFETCH(double, zoom);
        const double side = 300;
        const QTransform m = TargetGeometry::autoZoom(shots, type, side);
        QCOMPARE(m.m11(), zoom);
        QCOMPARE(m.m22(), zoom);
        QCOMPARE(m.m12(), 0.0);
        QCOMPARE(m.m21(), 0.0);
        // The translation t keeps the centre fixed: for zoom ≈ 2.51, t = 150 * (1 - 2.51) ≈
        // -226.6, and 150 * 2.51 - 226.6 = 150.
        const double t = side / 2 * (1 - zoom);
        QCOMPARE(m.dx() + 1.0, t + 1.0); // + 1: compare near zero without fuzz trouble
        QCOMPARE(m.dy() + 1.0, t + 1.0);
        // Zooming about the centre keeps the centre in place.
        QCOMPARE(m.map(QPointF(150, 150)), QPointF(150, 150));
    }

    void autoZoomNeedsALaidOutView()
    {
        // A side of 0, as before layout, must give the identity transform rather than a zoom about
        // a point at 0.
        QVERIFY(TargetGeometry::autoZoom({shot(500, 0)}, "lg", 0).isIdentity());
    }

    void shotColorByTenthValue_data()
    {
        QTest::addColumn<double>("ring01");
        QTest::addColumn<QColor>("expected");
        // The boundaries are inclusive from below: 10.0 is already a ten, while 9.95 is still a
        // nine and 8.9 falls to the other colour.
        QTest::newRow("10.9") << 10.9 << colors.ten;
        QTest::newRow("10.0") << 10.0 << colors.ten;
        QTest::newRow("9.95") << 9.95 << colors.nine;
        QTest::newRow("9.0") << 9.0 << colors.nine;
        QTest::newRow("8.9") << 8.9 << colors.other;
        QTest::newRow("0") << 0.0 << colors.other;
    }

    void shotColorByTenthValue()
    {
        QFETCH(double, ring01);
        QFETCH(QColor, expected);
        QCOMPARE(shotColor(ring01, colors), expected);
    }

    void labelColorByLuminance_data()
    {
        QTest::addColumn<QColor>("shot");
        QTest::addColumn<QColor>("label");
        // Light shot colours get a black label and dark ones a white label. Pure red, with
        // luminance 0.2126, counts as dark.
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("default yellow") << QColor(0xFFF3FB06) << QColor(Qt::black);
        QTest::newRow("default dark blue") << QColor(0xFF0008F9) << QColor(Qt::white);
        QTest::newRow("default red") << QColor(0xFFFF0000) << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    }

    void labelColorByLuminance()
    {
        QFETCH(QColor, shot);
        QFETCH(QColor, label);
        QCOMPARE(labelColorOn(shot), label);
    }

    void luminanceValues()
    {
        QCOMPARE(relativeLuminance(Qt::white), 1.0);
        QCOMPARE(relativeLuminance(Qt::black), 0.0);
        // Red's relative luminance equals its sRGB weight, since the channel is fully on and the
        // others are zero.
        QVERIFY(qAbs(relativeLuminance(QColor(0xFFFF0000)) - 0.2126) < 1e-9);
    }

    void shotLabels()
    {
        // The map takes a shot's id to its shown number. Shot 7 with id 7 shows 17. A shot whose
        // id is absent from the map, or that has no id at all, keeps its own number.
        const QHash<qint64, qint64> numbers{{7, 17}};
        QCOMPARE(shotLabel(shot(0, 0, 10, 7, 7), numbers), 17);
        QCOMPARE(shotLabel(shot(0, 0, 10, 3, 8), numbers), 3); // id not in the map
        QCOMPARE(shotLabel(shot(0, 0, 10, 4), numbers), 4);    // no id
    }

    void pistolShotLabelOnSmallCanvasIsMinimal()
    {
        // The canvas scale is half the side over the outer radius. On a 300 canvas the pistol
        // pellet shrinks to about 4.34, and its label size bottoms out at 6. A radius of 100 hits
        // the cap of 13, and a radius of 10 gives 8.5, in between.
        const double scale = canvasScale(airPistolTable(), 300);
        QCOMPARE(scale, 150.0 / 7775.0);
        const double r = pelletRadius * scale;
        QVERIFY(qAbs(r - 4.34) < 0.01);
        QCOMPARE(shotLabelSize(r), 6.0);
        QCOMPARE(shotLabelSize(100), 13.0);
        QCOMPARE(shotLabelSize(10), 8.5);
    }

    void ringNumbers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("side");
        QTest::addColumn<QList<double>>("sizes");
        QTest::addColumn<int>("firstWhite");

        // Rifle rings are 250 wide; ring 10 spans from its 25 radius to the centre.
        const double lgScale = 150.0 / 2275.0;
        // Each label is half a ring width on the canvas, for example 250 * 150 / 2275 * 0.5 ≈
        // 8.24, while ring 10 is fixed at 6. The last column is the first zero-based index whose
        // number is drawn white.
        QTest::newRow("rifle 300")
            << "lg" << 300.0
            << QList<double>{250 * lgScale * 0.5, 250 * lgScale * 0.5, 250 * lgScale * 0.5, 250 * lgScale * 0.5,
                             250 * lgScale * 0.5, 250 * lgScale * 0.5, 250 * lgScale * 0.5, 250 * lgScale * 0.5,
                             250 * lgScale * 0.5, 6.0}
            << 3;
        // At side 1000 the half width would be 250 * 500 / 2275 * 0.5 ≈ 27.5, so every ring but
        // ring 10 is capped at 13.
        QTest::newRow("rifle 1000, capped")
            << "lg" << 1000.0 << QList<double>{13, 13, 13, 13, 13, 13, 13, 13, 13, 6.0} << 3;
        const double lpScale = 150.0 / 7775.0;
        // Ring 10 of the pistol target ends at the inner ten, which has no number.
        QTest::newRow("pistol 300")
            << "lp" << 300.0
            << QList<double>{800 * lpScale * 0.5, 800 * lpScale * 0.5, 800 * lpScale * 0.5, 800 * lpScale * 0.5,
                             800 * lpScale * 0.5, 800 * lpScale * 0.5, 800 * lpScale * 0.5, 800 * lpScale * 0.5,
                             800 * lpScale * 0.5, 6.0}
            << 6;
    }

    void ringNumbers()
    {
        QFETCH(QString, type);
        QFETCH(double, side);
        QFETCH(QList<double>, sizes);
        QFETCH(int, firstWhite);
        const RingTable &table = ringTableFor(type);
        const double scale = canvasScale(table, side);
        const QPointF centre(side / 2, side / 2);
        const QList<RingLabel> labels = ringLabels(table, centre, scale);
        QCOMPARE(labels.size(), 10);
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(labels[i].number, i + 1);
            QCOMPARE(labels[i].size, sizes[i]);
            QCOMPARE(labels[i].white, i >= firstWhite);
            // A label sits on the horizontal axis right of the centre, halfway between its ring's
            // radius and the next inner one. The innermost listed ring uses 0 as its inner edge.
            const double inner = i + 1 < table.radii.size() ? table.radii[i + 1] : 0.0;
            QCOMPARE(labels[i].position, QPointF(centre.x() + (table.radii[i] + inner) / 2 * scale, centre.y()));
        }
    }

    void userZoomStaysWithinLimits()
    {
        TargetDiagram diagram;
        diagram.setSize(QSizeF(300, 300));
        // Extreme factors clamp the scale to maxScale and minScale rather than being applied.
        diagram.zoomAt(1000, 150, 150);
        QCOMPARE(diagram.viewScale(), TargetDiagram::maxScale);
        diagram.zoomAt(1e-6, 10, 10);
        QCOMPARE(diagram.viewScale(), TargetDiagram::minScale);
        // Zooming about a point keeps that point where it is.
        diagram.applyAutoZoom();
        QTransform before = diagram.viewTransform();
        const QPointF anchor(40, 70);
        // The anchor mapped back to canvas space must come out at the same spot after zooming.
        // After panBy it must shift by exactly the pan.
        const QPointF canvasPoint = before.inverted().map(anchor);
        diagram.zoomAt(2, anchor.x(), anchor.y());
        QCOMPARE(diagram.viewTransform().map(canvasPoint), anchor);
        diagram.panBy(5, -3);
        QCOMPARE(diagram.viewTransform().map(canvasPoint), anchor + QPointF(5, -3));
    }
};

QTEST_MAIN(TestTargetGeometry)
#include "tst_target_geometry.moc"
