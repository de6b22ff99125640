/*
 * Checks the width decisions of AdaptiveLayout: for a window width, whether the layout is wide,
 * how wide the list pane is and how much of a given room a column may take, and the static helpers
 * that split a room between the figures column and a square target. Setting the same width twice
 * must raise windowWidthChanged only once.
 */
#include "adaptive_layout.h"

#include <QSignalSpy>
#include <QTest>

class TestAdaptiveLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisionsForAWidth_data()
    {
        QTest::addColumn<qreal>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qreal>("listPane");
        QTest::addColumn<qreal>("column"); // for 1000 units of room
        QTest::newRow("phone") << 420.0 << false << 420.0 << 1000.0;
        QTest::newRow("just below the breakpoint") << 899.0 << false << 420.0 << 1000.0;
        // 900 is the first wide width; only from here is a column held to 720 of the 1000 units,
        // below it a column gets all of them.
        QTest::newRow("at the breakpoint") << 900.0 << true << 420.0 << 720.0;
        // 460.8 is 36 % of 1280, between the 420 of narrower windows and the 520 at 2560.
        QTest::newRow("1280") << 1280.0 << true << 460.8 << 720.0;
        QTest::newRow("maximised on a large screen") << 2560.0 << true << 520.0 << 720.0;
    }

    void decisionsForAWidth()
    {
        QFETCH(qreal, window);
        QFETCH(bool, wide);
        QFETCH(qreal, listPane);
        QFETCH(qreal, column);
        AdaptiveLayout layout;
        QSignalSpy changed(&layout, &AdaptiveLayout::windowWidthChanged);
        layout.setWindowWidth(window);
        // The second call repeats the value, so the spy must still count one change.
        layout.setWindowWidth(window);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(layout.wide(), wide);
        QCOMPARE(layout.listPaneWidth(), listPane);
        QCOMPARE(layout.columnWidth(1000), column);
        // A column never asks for more room than there is.
        QCOMPARE(layout.columnWidth(300), 300.0);
        // A negative room gives 0, never a negative width.
        QCOMPARE(layout.columnWidth(-10), 0.0);
    }

    void targetBesideTheFigures()
    {
        // The figures take 40 % of the room within 320 … 400; the target the largest square left.
        QCOMPARE(AdaptiveLayout::infoColumnWidth(500), 320.0);
        // 40 % of 900 is 360, inside the bounds; at 500 the 200 is raised to 320, at 1800 the 720
        // is held to 400.
        QCOMPARE(AdaptiveLayout::infoColumnWidth(900), 360.0);
        QCOMPARE(AdaptiveLayout::infoColumnWidth(1800), 400.0);
        QCOMPARE(AdaptiveLayout::squareSide(700, 560), 560.0); // bounded by the visible height
        // The fraction is dropped: 400.6 of width gives a side of 400.
        QCOMPARE(AdaptiveLayout::squareSide(400.6, 560), 400.0);
        QCOMPARE(AdaptiveLayout::squareSide(-20, 560), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestAdaptiveLayout)
#include "tst_adaptive_layout.moc"
