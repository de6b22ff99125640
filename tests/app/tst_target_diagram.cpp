#include "target_diagram.h"
#include "target_geometry.h"
#include "frame_wait.h"
#include "record_builders.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>

using namespace TestSupport;

namespace {

QImage render(TargetDiagram &diagram)
{
    QImage image(int(diagram.width()), int(diagram.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    diagram.paint(&painter);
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

} // namespace

class TestTargetDiagram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
