#include "ringfolio_error.h"
#include "services/meyton_vector_parser.h"
#include "sheet_pdf_writer.h"

#include <QTest>

using namespace TestSupport;

Q_DECLARE_METATYPE(FrameForm)
Q_DECLARE_METATYPE(SheetPdfWriter::StreamKeyword)

namespace {

const QList<ShotCoordinate> someShots{{-96.5, 48.5}, {29.3, 275.9}, {505.1, -53.5}, {-29.1, 214.0},
                                      {24.0, -212.8}, {182.3, -35.3}, {48.0, 23.2}, {-310.0, -402.5}};

QByteArray pdfWith(const QByteArray &drawing,
                   SheetPdfWriter::StreamKeyword keyword = SheetPdfWriter::StreamKeyword::Lf)
{
    return SheetPdfWriter().textLine(QStringLiteral("Serie 1: 95 (99.9)")).drawing(drawing).streamKeyword(keyword).build();
}

// A drawing with the given frame lines followed by `count` uniform matrices of scale 0.1, each at
// its own place 10 units apart, starting at (500, 200).
QByteArray frameWithMatrices(const QByteArray &frame, int count)
{
    SheetDrawing d;
    d.line(frame);
    for (int k = 0; k < count; ++k)
        d.line("0.1 0 0 0.1 " + QByteArray::number(500 + 10 * k) + " 200 cm");
    return d.text();
}

QString failureOf(const QByteArray &bytes)
{
    try {
        MeytonVectorParser::parse(bytes);
    } catch (const RingfolioError &error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

void comparePositions(const QList<ShotCoordinate> &actual, const QList<ShotCoordinate> &expected, double tolerance)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QVERIFY2(std::fabs(actual[i].x - expected[i].x) <= tolerance && std::fabs(actual[i].y - expected[i].y) <= tolerance,
                 qPrintable(QStringLiteral("shot %1: (%2, %3) expected (%4, %5)")
                                .arg(i)
                                .arg(actual[i].x)
                                .arg(actual[i].y)
                                .arg(expected[i].x)
                                .arg(expected[i].y)));
    }
}

} // namespace

class TestMeytonVectorParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetLayouts_data()
    {
        QTest::addColumn<bool>("bezier");
        QTest::addColumn<FrameForm>("form");
        QTest::addColumn<bool>("airPistol");
        QTest::addColumn<SheetPdfWriter::StreamKeyword>("keyword");
        using K = SheetPdfWriter::StreamKeyword;
        QTest::newRow("matrix, closed path") << false << FrameForm::ClosedPath << false << K::Lf;
        QTest::newRow("matrix, rectangle, CR LF") << false << FrameForm::Rectangle << false << K::CrLf;
        QTest::newRow("matrix, air pistol") << false << FrameForm::ClosedPath << true << K::Lf;
        QTest::newRow("bezier, closed path, CR LF") << true << FrameForm::ClosedPath << false << K::CrLf;
        QTest::newRow("bezier, rectangle") << true << FrameForm::Rectangle << false << K::Lf;
    }

    // Positions come back in drawing order, in hundredths of a millimetre, y upward, for both
    // layouts, both frame forms and both stream keywords. The matrix sheet also draws its rings in
    // one scaled block at the target centre: that entry is never a shot and does not decide how
    // often a marker is drawn.
    void sheetLayouts()
    {
        QFETCH(bool, bezier);
        QFETCH(FrameForm, form);
        QFETCH(bool, airPistol);
        QFETCH(SheetPdfWriter::StreamKeyword, keyword);
        const SheetDrawing drawing = bezier ? SheetDrawing::bezierSheet(someShots, form)
                                            : SheetDrawing::matrixSheet(someShots, form, airPistol);
        const VectorParseResult result = MeytonVectorParser::parse(pdfWith(drawing.text(), keyword));
        comparePositions(result.shots, someShots, 1.0);
    }

    // The drawing is the first stream with a clipping operator ("W n" or "W* n"); the text stream
    // before it inflates but has none. Without any clipping operator the first stream that
    // inflates is taken (and then has no frame); streams that do not inflate are passed over.
    void streamChoice()
    {
        const QByteArray frame = "360 60 m\n560 60 l\n560 260 l\n360 260 l\n360 60 l\nh\nW* n\n";
        const QByteArray withClip = frameWithMatrices(frame, 11);
        const QByteArray noClip = frameWithMatrices("q", 11);

        QCOMPARE(MeytonVectorParser::parse(pdfWith(withClip)).shots.size(), 11);
        QCOMPARE(MeytonVectorParser::parse(SheetPdfWriter().drawing(noClip).drawing(withClip).build()).shots.size(), 11);
        QCOMPARE(failureOf(SheetPdfWriter().drawing(noClip).build()), QStringLiteral("Meyton: Scheiben-BBox nicht gefunden"));

        const QByteArray notInflating = "stream\nplain text, not zlib\nendstream\n";
        QCOMPARE(failureOf(notInflating), QStringLiteral("Meyton: Kein dekomprimierbarer PDF-Stream gefunden"));
        QCOMPARE(MeytonVectorParser::parse(notInflating + pdfWith(withClip)).shots.size(), 11);
    }

    // Up to ten small uniform matrices (a < 0.5) is the Bezier layout, which here finds no circle;
    // eleven is the matrix layout, where every place drawn once is a shot.
    void formatDetection_data()
    {
        QTest::addColumn<int>("matrices");
        QTest::addColumn<int>("shots");
        QTest::newRow("10: bezier") << 10 << 0;
        QTest::newRow("11: matrix") << 11 << 11;
    }

    void formatDetection()
    {
        QFETCH(int, matrices);
        QFETCH(int, shots);
        const QByteArray frame = "360 60 m\n560 60 l\n560 260 l\n360 260 l\n360 60 l\nh\nW n";
        QCOMPARE(MeytonVectorParser::parse(pdfWith(frameWithMatrices(frame, matrices))).shots.size(), shots);
    }

    // The target frame: a square path wider than 100 with sides equal within 1, or a square "re"
    // with the clipping operator on its line or on one of the two lines below. The first shot lies
    // at (500, 200); its position shows the centre that was found.
    void targetFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<double>("firstX"); // NaN: no frame
        QTest::addColumn<double>("firstY");
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("path 200, h, W n") << QByteArray("360 60 m\n560 60 l\n560 260 l\n360 260 l\n360 60 l\nh\nW n")
                                          << 400.0 << -400.0;
        QTest::newRow("path without h") << QByteArray("360 60 m\n560 60 l\n560 260 l\n360 260 l\n360 60 l\nW n") << 400.0
                                        << -400.0;
        QTest::newRow("path width exactly 100") << QByteArray("0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nh\nW n")
                                                << none << none;
        QTest::newRow("path 100.5 x 101.4") << QByteArray("0 0 m\n100.5 0 l\n100.5 101.4 l\n0 101.4 l\n0 0 l\nh\nW n")
                                            << (500 - 50.25) / 0.1 << -(200 - 50.7) / 0.1;
        QTest::newRow("path not square") << QByteArray("0 0 m\n200 0 l\n200 150 l\n0 150 l\n0 0 l\nh\nW n") << none
                                         << none;
        QTest::newRow("path with extra spaces")
            << QByteArray("360  60 m\n560 60 l\n560 260 l\n360 260 l\n360 60 l\nh\nW n") << none << none;
        QTest::newRow("re with W n on its line") << QByteArray("360 60 200 200 re W n") << 400.0 << -400.0;
        QTest::newRow("re, W* n two lines below") << QByteArray("360 60 200 200 re\n0 g\nW* n") << 400.0 << -400.0;
        QTest::newRow("re, W n three lines below") << QByteArray("360 60 200 200 re\n0 g\n1 w\nW n") << none << none;
        QTest::newRow("re, tab separated") << QByteArray("360\t60 200  200 re\nW n") << 400.0 << -400.0;
    }

    void targetFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(double, firstX);
        QFETCH(double, firstY);
        const QByteArray pdf = pdfWith(frameWithMatrices(frame, 11));
        if (std::isnan(firstX)) {
            QCOMPARE(failureOf(pdf), QStringLiteral("Meyton: Scheiben-BBox nicht gefunden"));
            return;
        }
        const auto shots = MeytonVectorParser::parse(pdf).shots;
        QCOMPARE(shots.size(), 11);
        QVERIFY(std::fabs(shots[0].x - firstX) < 1e-6);
        QVERIFY(std::fabs(shots[0].y - firstY) < 1e-6);
    }

    // Shots are the places drawn as often as the rarest place off the centre: markers drawn twice
    // are shots, an element with the same scale drawn three times at one place is not. Two shots
    // whose offsets agree to 0.1 drawing units share one key (drawn four times) and drop out.
    // Offsets are keyed like "%.1f", where -0.04 and 0.04 stay apart as "-0.0" and "0.0".
    void matrixGrouping()
    {
        const double s = SheetDrawing::matrixScaleLg;
        // Five ordinary shots first, so that the drawing has enough scaled matrices for the matrix
        // layout; the case's markers follow them.
        const QList<ShotCoordinate> fillers{{-1000, 1000}, {-900, 900}, {-800, 800}, {-700, 700}, {-600, 600}};
        auto drawingWith = [&](const std::function<void(SheetDrawing &)> &markers) {
            SheetDrawing d = SheetDrawing::matrixSheet(fillers);
            QByteArray text = d.text();
            SheetDrawing extra;
            markers(extra);
            text.insert(text.lastIndexOf("Q\nQ\n"), extra.text());
            return pdfWith(text);
        };
        const double cx = SheetDrawing::matrixCentreX;
        const double cy = SheetDrawing::matrixCentreY;

        auto shots = MeytonVectorParser::parse(drawingWith([&](SheetDrawing &d) {
                         d.matrixMarker(s, cx + 10, cy + 5);
                         d.matrixMarker(s, cx + 20, cy - 5, 3);
                         d.matrixMarker(s, cx - 10, cy + 8);
                     })).shots;
        comparePositions(shots.mid(0, 5), fillers, 1.0);
        comparePositions(shots.mid(5), {{10 / s, -5 / s}, {-10 / s, -8 / s}}, 1e-6);

        shots = MeytonVectorParser::parse(drawingWith([&](SheetDrawing &d) {
                    d.matrixMarker(s, cx + 10, cy + 5);
                    d.matrixMarker(s, cx + 10.02, cy + 5.01);
                    d.matrixMarker(s, cx - 10, cy + 8);
                })).shots;
        comparePositions(shots.mid(5), {{-10 / s, -8 / s}}, 1e-6);

        shots = MeytonVectorParser::parse(drawingWith([&](SheetDrawing &d) {
                    d.matrixMarker(s, cx - 0.04, cy + 5);
                    d.matrixMarker(s, cx + 0.04, cy + 5);
                })).shots;
        comparePositions(shots.mid(5), {{-0.04 / s, -5 / s}, {0.04 / s, -5 / s}}, 1e-6);
    }

    // Bezier layout: a shot is a circle drawn exactly twice, farther than 5 units from the centre.
    // No such circle gives an empty result, not a failure.
    void bezierShots()
    {
        const double c = SheetDrawing::bezierCentre;
        const double r = SheetDrawing::bezierShotRadius;
        auto sheetWith = [&](const std::function<void(SheetDrawing &)> &circles) {
            SheetDrawing d = SheetDrawing::bezierSheet({});
            QByteArray text = d.text();
            SheetDrawing extra;
            circles(extra);
            text.insert(text.lastIndexOf("Q\n"), extra.text());
            return pdfWith(text);
        };
        QVERIFY(MeytonVectorParser::parse(sheetWith([&](SheetDrawing &d) {
                    d.bezierCircle(c + 100, c, r, 1);
                    d.bezierCircle(c - 100, c, r, 3);
                })).shots.isEmpty());

        const auto shots = MeytonVectorParser::parse(sheetWith([&](SheetDrawing &d) {
                               d.bezierCircle(c + 4, c, r, 2);
                               d.bezierCircle(c + 100, c - 50, r, 2);
                           })).shots;
        const double unit = 225 / r;
        comparePositions(shots, {{100 * unit, -50 * unit}}, 1e-6);
    }

    // The failures of the matrix layout once a frame is found.
    void matrixFailures()
    {
        const QByteArray frame = "360 60 m\n560 60 l\n560 260 l\n360 260 l\n360 60 l\nh\nW n\n";
        SheetDrawing noScaleAfterFrame;
        for (int k = 0; k < 11; ++k)
            noScaleAfterFrame.line("0.1 0 0 0.1 " + QByteArray::number(k) + " 0 cm");
        noScaleAfterFrame.line(frame).line("2 0 0 2 5 5 cm");
        QCOMPARE(failureOf(pdfWith(noScaleAfterFrame.text())), QStringLiteral("Meyton: Skalierungsfaktor nicht gefunden"));

        // The scale line after the frame has no readable translation, so no entry has that scale.
        SheetDrawing noEntries = noScaleAfterFrame;
        noEntries.line("0.5 0 0 0.5 x y cm");
        QCOMPARE(failureOf(pdfWith(noEntries.text())), QStringLiteral("Meyton: Keine cm-Einträge gefunden"));
    }

    // Damaged or hostile drawings end in "no positions" or one of the parser's failures, and soon:
    // garbage operators, a stream that would inflate far beyond any sheet, coordinates so large
    // that the square root iteration cannot reach its tolerance.
    void brokenInput()
    {
        const QByteArray garbage = "q\n1 2 3 4 5 6 7 cm\nnan 0 0 nan 1 1 cm\n1e999 0 0 1e999 0 0 cm\n- + m\n"
                                   "1 2 l\n\n  \nre re re re re\n0 0 m\n1 1 1 1 1 c\nW n\nW* n\n";
        for (const QByteArray &bytes : {QByteArray(), QByteArray("%PDF-1.4\n"), pdfWith(garbage),
                                        pdfWith(frameWithMatrices(garbage, 30)), QByteArray("stream\n"),
                                        QByteArray("stream\r\nendstream"), pdfWith({}).left(300)}) {
            try {
                MeytonVectorParser::parse(bytes);
            } catch (const RingfolioError &error) {
                QVERIFY(error.message().startsWith(QLatin1String("Meyton: ")));
            }
        }

        // 200 MB of zeros in about 200 kB: refused without inflating it all.
        const QByteArray bomb = "stream\n" + zlibOfZeros(200LL * 1024 * 1024) + "\nendstream\n";
        QCOMPARE(failureOf(bomb), QStringLiteral("Meyton: Kein dekomprimierbarer PDF-Stream gefunden"));

        SheetDrawing huge;
        huge.line("1e150 1e150 1e152 1e152 re W n");
        huge.bezierCircle(1.7e151, 1.3e151, 3e149, 2);
        huge.bezierCircle(1.2e151, 1.9e151, 3e149, 2);
        // Coordinates far beyond any sheet end the parse, one way or the other; a parser that loops
        // over them never returns, and the test runner's time limit reports it.
        try {
            MeytonVectorParser::parse(pdfWith(huge.text()));
        } catch (const RingfolioError &) {
        }
    }
};

QTEST_GUILESS_MAIN(TestMeytonVectorParser)
#include "tst_meyton_vector_parser.moc"
