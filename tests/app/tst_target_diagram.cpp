#include "target_diagram.h"
#include "target_geometry.h"
#include "target_painter.h"
#include "frame_wait.h"
#include "record_builders.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QQuickWindow>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace TestSupport;

namespace {

QImage render(TargetDiagram &diagram)
{
    QImage image(int(diagram.width()), int(diagram.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    diagram.paintCurrent(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The colour a disc of colour c at 80 % opacity gives over white.
QColor overWhite(const QColor &c)
{
    return QColor(qRound(0.8 * c.red() + 0.2 * 255), qRound(0.8 * c.green() + 0.2 * 255),
                  qRound(0.8 * c.blue() + 0.2 * 255));
}

bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Whether a pixel within one of at has colour c (a line of two pixels may straddle a pixel edge).
bool nearAround(const QImage &image, QPointF at, const QColor &c, int tolerance = 40)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (near(image.pixelColor(qFloor(at.x()) + dx, qFloor(at.y()) + dy), c, tolerance))
                return true;
        }
    }
    return false;
}

// Whether a pixel of the column through at, within one row of it, is dark (a halo of 1.5 pixels
// beside a line fills one of them wholly).
bool darkAround(const QImage &image, QPointF at)
{
    for (int dy = -1; dy <= 1; ++dy) {
        if (qGray(image.pixel(qFloor(at.x()), qFloor(at.y()) + dy)) < 100)
            return true;
    }
    return false;
}

// WCAG contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    const double la = TargetGeometry::relativeLuminance(a);
    const double lb = TargetGeometry::relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestTargetDiagram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void discPicturesMatchExactDrawing_data()
    {
        QTest::addColumn<double>("pixelRatio");
        QTest::addColumn<double>("zoom");
        QTest::newRow("whole target") << 1.0 << 1.0;
        QTest::newRow("zoomed") << 1.0 << 4.0;
        QTest::newRow("zoomed, pixel ratio 2") << 2.0 << 4.0;
    }

    // Painted to pixels, the shot discs come from one picture per colour; they must look as the
    // discs drawn one by one (as on a PDF) do, but for their antialiased edges.
    void discPicturesMatchExactDrawing()
    {
        QFETCH(double, pixelRatio);
        QFETCH(double, zoom);
        TargetPainter::Inputs inputs;
        for (int i = 0; i < 24; ++i)
            inputs.shots << shot(-900 + 83 * i, 400 - 37 * i, 8.2 + 0.1 * i, i + 1);
        inputs.targetFill = QColor(0xFF00A078);
        inputs.shotColors = {QColor(0xFFFF0000), QColor(0xFFF3FB06), QColor(0xFF0008F9)};
        // Zoomed about the centre and moved by a fraction of a pixel.
        const QTransform view = QTransform::fromTranslate(-150, -150) * QTransform::fromScale(zoom, zoom)
                                * QTransform::fromTranslate(150.3, 149.6);
        const auto paint = [&](QPaintDevice *device) {
            QPainter painter(device);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(view);
            TargetPainter(inputs).paint(painter, QSizeF(300, 300));
        };
        const auto image = [&] {
            QImage image(QSize(300, 300) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(pixelRatio);
            image.fill(Qt::transparent);
            return image;
        };
        QImage fast = image();
        paint(&fast);
        QPicture recorded; // recorded drawing calls: every disc drawn on its own
        paint(&recorded);
        QImage exact = image();
        QPainter(&exact).drawPicture(0, 0, recorded);

        qint64 sum = 0;
        int far = 0;
        for (int y = 0; y < exact.height(); ++y) {
            for (int x = 0; x < exact.width(); ++x) {
                const QRgb a = fast.pixel(x, y);
                const QRgb b = exact.pixel(x, y);
                const int d = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                        qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
                sum += d;
                far += d > 40 ? 1 : 0;
            }
        }
        const int pixels = exact.width() * exact.height();
        const QString stats = QStringLiteral("mean %1, far %2 of %3").arg(double(sum) / pixels).arg(far).arg(pixels);
        // A disc moved by more than half a pixel or drawn at another size differs far more.
        QVERIFY2(double(sum) / pixels < 3.0, qPrintable(stats));
        QVERIFY2(far < pixels / 30, qPrintable(stats));
    }

    void drawsTargetAndShotDiscs()
    {
        TargetDiagram diagram;
        diagram.setSize(QSizeF(300, 300));
        diagram.setTargetStyle({QColor(0xFF00A078), QColor(0xFFFF0000), QColor(0xFFF3FB06), QColor(0xFF0008F9)});
        // Two shots in the white area: one 9 (yellow), one 8 (blue); scale is 150 / 2275.
        diagram.setTreffer({shot(0, 1900, 9.3, 1), shot(-1900, 0, 8.1, 2)});
        const double scale = 150.0 / 2275.0;
        const double r = TargetGeometry::pelletRadius * scale;

        const QImage image = render(diagram);

        // Ring 1 touches the edges: the left edge on the axis is inside the target, the corner is
        // outside; the rim is drawn dark.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QVERIFY(qGray(image.pixel(0, 150)) < 200);
        QVERIFY(qGray(image.pixel(299, 150)) < 200);
        QVERIFY(qGray(image.pixel(150, 0)) < 200);
        QCOMPARE(image.pixelColor(4, 140), QColor(Qt::white));
        // The black aiming mark in the fill colour, between rings.
        QVERIFY(near(image.pixelColor(150 + 40, 150 - 40), QColor(0xFF00A078)));

        // The disc of shot 1 above the centre, sampled beside its label.
        const QPoint shot1(qRound(150 + 0.7 * r), qRound(150 - 1900 * scale));
        QVERIFY2(near(image.pixelColor(shot1), overWhite(QColor(0xFFF3FB06))),
                 qPrintable(image.pixelColor(shot1).name()));
        const QPoint shot2(qRound(150 - 1900 * scale), qRound(150 - 0.7 * r));
        QVERIFY2(near(image.pixelColor(shot2), overWhite(QColor(0xFF0008F9))),
                 qPrintable(image.pixelColor(shot2).name()));
    }

    // The group's line and halo: every colour the settings can give the aiming mark or a shot
    // (any RGB; here a grid of 16^3 with the extremes) and the white of the rings have a contrast of
    // at least 3:1 (WCAG for graphics) to one of the two.
    void groupReadsOnEveryTargetColour()
    {
        double worst = 21;
        QColor worstColour;
        for (int r = 0; r <= 255; r += 17) {
            for (int g = 0; g <= 255; g += 17) {
                for (int b = 0; b <= 255; b += 17) {
                    const QColor background(r, g, b);
                    const double best = std::max(contrast(TargetPainter::groupLineColor(), background),
                                                 contrast(TargetPainter::groupHaloColor(), background));
                    if (best < worst) {
                        worst = best;
                        worstColour = background;
                    }
                }
            }
        }
        QVERIFY2(worst >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(worst).arg(worstColour.name())));
    }

    // Asked for, the group is drawn over the shots: the MPI cross, the covering circle and the
    // dashed mean-radius circle in the line colour inside a dark halo, also on an aiming mark of
    // the line colour itself; not asked for, or without a group, nothing of it is drawn.
    void drawsTheGroupWhenAsked()
    {
        TargetDiagram diagram;
        diagram.setSize(QSizeF(300, 300));
        TargetStyle style = TargetStyle::of(AppSettings());
        style.targetFill = TargetPainter::groupLineColor();
        diagram.setTargetStyle(style);
        // A square of side 800 around (-1200, 1200) in the white rings, and a shot at its middle:
        // covering radius 565.7 (reaching into the aiming mark), mean radius 4 * 565.7 / 5.
        const QList<Treffer> shots{shot(-1600, 1600, 9.5, 1), shot(-800, 1600, 9.5, 2), shot(-800, 800, 9.5, 3),
                                   shot(-1600, 800, 9.5, 4), shot(-1200, 1200, 9.5, 5)};
        diagram.setTreffer(shots);
        TargetGroup group;
        group.figures = GroupAnalysis::analyse(GroupAnalysis::positions({shots.constData(), size_t(shots.size())}));
        QCOMPARE(group.figures.coveringRadius, std::hypot(400.0, 400.0));
        diagram.setGroup(group);
        const double scale = 150.0 / 2275.0;
        const QPointF mpi(150 - 1200 * scale, 150 - 1200 * scale);
        const QColor line = TargetPainter::groupLineColor();
        // Top of the covering circle (white rings) and its bottom (inside the aiming mark).
        const QPointF coverTop(mpi.x(), mpi.y() - group.figures.coveringRadius * scale);
        const QPointF coverBottom(mpi.x(), mpi.y() + group.figures.coveringRadius * scale);
        const QPointF crossArm(mpi.x() + 4, mpi.y());
        // Pixels of the line colour on the mean-radius circle, where it runs over the white rings.
        const auto onMeanCircle = [&](const QImage &image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const double d = std::hypot(x + 0.5 - mpi.x(), y + 0.5 - mpi.y());
                    const bool onWhite = std::hypot(x + 0.5 - 150, y + 0.5 - 150) > 1525 * scale + 3;
                    n += onWhite && std::abs(d - group.figures.meanRadius * scale) < 1.0
                         && near(image.pixelColor(x, y), line, 40);
                }
            }
            return n;
        };

        QImage plain = render(diagram);
        QVERIFY(!nearAround(plain, crossArm, line));
        QVERIFY(!nearAround(plain, coverTop, line));

        diagram.setShowGroup(true);
        QVERIFY(diagram.drawsGroup());
        const QImage drawn = render(diagram);
        QVERIFY(nearAround(drawn, crossArm, line));
        QVERIFY(nearAround(drawn, coverTop, line));
        QVERIFY(nearAround(drawn, coverBottom, line));
        // The halo beside the line, on the white and on the aiming mark of the line's own colour.
        QVERIFY(darkAround(drawn, coverTop + QPointF(0, -1.75)));
        QVERIFY(darkAround(drawn, coverBottom + QPointF(0, 1.75)));
        // The mean-radius circle, dashed: about three fifths of its round.
        QCOMPARE(onMeanCircle(plain), 0);
        QVERIFY(onMeanCircle(drawn) > 20);

        // An empty group draws nothing even when asked.
        diagram.setGroup(TargetGroup());
        QVERIFY(!diagram.drawsGroup());
        QCOMPARE(render(diagram), plain);
    }

    void paintsThroughTheViewTransformation()
    {
        TargetDiagram diagram;
        diagram.setSize(QSizeF(300, 300));
        TargetStyle style = TargetStyle::of(AppSettings());
        style.shotColor10 = QColor(0xFFFF0000);
        diagram.setTargetStyle(style);
        diagram.setTreffer({shot(500, 0, 10.2, 1)});
        diagram.applyAutoZoom();
        const double zoom = 2275.0 / 906.25;
        QCOMPARE(diagram.viewScale(), zoom);

        const QImage image = render(diagram);
        // The shot lies 500 * scale * zoom right of the centre and is zoom times larger.
        const double scale = 150.0 / 2275.0;
        const double r = TargetGeometry::pelletRadius * scale * zoom;
        const QPoint disc(qRound(150 + 500 * scale * zoom), qRound(150 - 0.7 * r));
        // Red over the green aiming mark: mostly red.
        const QColor c = image.pixelColor(disc);
        QVERIFY2(c.red() > 200 && c.green() < 80, qPrintable(c.name()));
        // Zoomed in, ring 1 no longer reaches the edge: the edge shows the outer rings.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 255);
    }

    // In a window the target is a picture made off the window's thread. A pan moves the shown
    // picture in the very next frame, before the new picture can have arrived.
    void windowShowsThePictureAndPansAtOnce()
    {
        QQuickWindow window;
        window.resize(360, 300); // room right of the diagram, which a moved picture must not reach
        window.setColor(Qt::blue);
        auto *diagram = new TargetDiagram(window.contentItem());
        diagram->setSize(QSizeF(300, 300));
        TargetStyle style = TargetStyle::of(AppSettings());
        style.shotColor10 = QColor(0xFFFF0000);
        diagram->setTargetStyle(style);
        diagram->setTreffer({shot(500, 0, 10.2, 1)});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double zoom = 2275.0 / 906.25;
        QTRY_COMPARE(diagram->viewScale(), zoom);
        QTRY_VERIFY(diagram->pictures() > 0 && !diagram->busy());

        const double scale = 150.0 / 2275.0;
        const double r = TargetGeometry::pelletRadius * scale * zoom;
        const QPoint disc(qRound(150 + 500 * scale * zoom), qRound(150 - 0.7 * r));
        const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 80; };
        QImage shown = window.grabWindow();
        QVERIFY2(red(shown.pixelColor(disc)), qPrintable(shown.pixelColor(disc).name()));

        // Moved right, the picture stays within the diagram: beside it the window shows.
        const QPoint edge(295, 150);
        QVERIFY(shown.pixelColor(edge) != QColor(Qt::blue));
        diagram->panBy(40, 0);
        shown = window.grabWindow();
        QVERIFY(shown.pixelColor(edge) != QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(edge + QPoint(10, 0)), QColor(Qt::blue));
        diagram->panBy(-40, 0);
        QTRY_VERIFY(!diagram->busy());

        // Left of the disc by more than its radius, then the view moved left by as much: the
        // disc's place now shows red drawn from the old picture.
        const int shift = int(std::ceil(r)) + 20;
        const quint64 pictures = diagram->pictures();
        diagram->panBy(-shift, 0);
        shown = window.grabWindow();
        QCOMPARE(diagram->pictures(), pictures);
        QVERIFY2(red(shown.pixelColor(disc - QPoint(shift, 0))), qPrintable(shown.pixelColor(disc - QPoint(shift, 0)).name()));
        QVERIFY(!red(shown.pixelColor(disc)));
        // Zoomed in twice about that point, the disc doubles about it: a point beside it, outside
        // the disc before, is inside now.
        const QPoint beside = disc - QPoint(shift, 0) + QPoint(qRound(1.2 * r), 0);
        QVERIFY(!red(shown.pixelColor(beside)));
        diagram->zoomAt(2.0, disc.x() - shift, disc.y());
        shown = window.grabWindow();
        QCOMPARE(diagram->pictures(), pictures);
        QVERIFY(red(shown.pixelColor(disc - QPoint(shift, 0))));
        QVERIFY2(red(shown.pixelColor(beside)), qPrintable(shown.pixelColor(beside).name()));

        // The new picture, once there, draws what the diagram draws now.
        QTRY_VERIFY(diagram->pictures() > pictures && !diagram->busy());
        shown = window.grabWindow();
        const QImage drawn = render(*diagram);
        for (const QPoint &at : {disc - QPoint(shift, 0), beside, QPoint(10, 10), QPoint(150, 290)})
            QVERIFY2(near(shown.pixelColor(at), drawn.pixelColor(at), 8), qPrintable(shown.pixelColor(at).name()));
    }

    void autoZoomFollowsShownSizeAndInputs()
    {
        QQuickWindow window;
        window.resize(400, 400);
        auto *diagram = new TargetDiagram(window.contentItem());
        diagram->setSize(QSizeF(300, 300));
        diagram->setTreffer({shot(500, 0, 10.2, 1)});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double zoom = 2275.0 / 906.25;
        QTRY_COMPARE(diagram->viewScale(), zoom);

        // The same shots again, e.g. after a rebuild of the screen, keep the user's view; so does a
        // new colour.
        diagram->panBy(30, 0);
        diagram->setTreffer({shot(500, 0, 10.2, 1)});
        TargetStyle style = diagram->targetStyle();
        style.shotColor9 = Qt::green;
        diagram->setTargetStyle(style);
        QVERIFY(waitForFrame(&window));
        QCOMPARE(diagram->viewTransform().dx(), 150 * (1 - zoom) + 30);

        // Other shots zoom anew and drop the user's pan.
        diagram->setTreffer({shot(2000, 0, 8.0, 1)});
        QTRY_COMPARE(diagram->viewScale(), 1.0);
        QCOMPARE(diagram->viewTransform().dx(), 0.0);

        // Another target type does too.
        diagram->setTreffer({shot(500, 0, 10.2, 1)});
        QTRY_COMPARE(diagram->viewScale(), zoom);
        diagram->setTargetType(QStringLiteral("lp"));
        QTRY_COMPARE(diagram->viewScale(), 7775.0 / ((500 + 225) * 1.25));

        // A new width zooms about the new centre.
        diagram->panBy(10, 10);
        diagram->setSize(QSizeF(200, 200));
        QTRY_COMPARE(diagram->viewTransform().dx(), 100 * (1 - 7775.0 / ((500 + 225) * 1.25)));
    }
};

QTEST_MAIN(TestTargetDiagram)
#include "tst_target_diagram.moc"
