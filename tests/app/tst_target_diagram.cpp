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
