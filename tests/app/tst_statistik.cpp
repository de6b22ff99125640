// Statistics: the numbers (grouping, colours, labels, shot counts, table order) and the screen,
// whose charts are read back from the chart objects after the state notifies.

#include "adaptive_layout.h"
#include "app_setup.h"
#include "database/database_helper.h"
#include "frame_wait.h"
#include "screen_harness.h"
#include "shot_picture_controller.h"
#include "shot_picture_view.h"
#include "chart_series_view.h"
#include "statistik_controller.h"
#include "line_decimation.h"
#include "month_axis.h"
#include "month_bars_view.h"
#include "statistik_data.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QXYSeries>

#include <ctime>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

Scheibe result(const QString &date, const QString &discipline, double total01, qint64 seriesCount = 4)
{
    Scheibe s = makeScheibe(1, date, QStringLiteral("Muster, Max"), discipline);
    s.totalRing01 = total01;
    s.seriesCount = seriesCount;
    return s;
}

// Newest first, as the application state lists them.
QList<Scheibe> newestFirst(QList<Scheibe> list)
{
    std::stable_sort(list.begin(), list.end(), [](const Scheibe &a, const Scheibe &b) {
        return a.date.microsecondsSinceEpoch() > b.date.microsecondsSinceEpoch();
    });
    return list;
}

// The labels Qt Charts draws under the chart's plot, left to right: the text items of its scene
// that are visible and below the plot.
QList<QGraphicsTextItem *> shownTimeLabels(QQuickItem *chart)
{
    QList<QGraphicsTextItem *> labels;
    auto *scene = chart->findChild<QGraphicsScene *>();
    if (!scene)
        return labels;
    const QRectF plot = chart->property("plotArea").toRectF();
    for (QGraphicsItem *item : scene->items()) {
        auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty() && text->sceneBoundingRect().top() >= plot.bottom())
            labels << text;
    }
    std::sort(labels.begin(), labels.end(), [](const QGraphicsTextItem *a, const QGraphicsTextItem *b) {
        return a->sceneBoundingRect().left() < b->sceneBoundingRect().left();
    });
    return labels;
}

// The shot pictures shown under item (a repeater's items are found through the item tree).
QList<ShotPictureView *> viewsIn(QQuickItem *item)
{
    QList<ShotPictureView *> views;
    for (QQuickItem *child : item->childItems()) {
        if (auto *view = qobject_cast<ShotPictureView *>(child))
            views << view;
        views << viewsIn(child);
    }
    return views;
}

QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestStatistik : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppSetup::configureApplication(*QCoreApplication::instance()); }

    void emptyData()
    {
        const StatistikData data = StatistikData::from({});
        QVERIFY(data.isEmpty());
        QVERIFY(data.months.isEmpty());
        QVERIFY(data.disziplinRows.isEmpty());
    }

    // Long lines are thinned for drawing: short ones stay as they are; a long one keeps its ends,
    // every run's lowest and highest point, the x order, and at most four points per run.
    void lineDecimation()
    {
        QList<QPointF> shortLine{{0, 1}, {1, 5}, {2, 3}};
        QCOMPARE(LineDecimation::reduce(shortLine, 1), shortLine);

        QList<QPointF> line;
        for (int i = 0; i < 5000; ++i)
            line.append(QPointF(i, 390 + (i * 37 % 101) / 10.0));
        line[1234].setY(300.0); // a dip and a peak inside one run each
        line[3210].setY(450.0);
        const QList<QPointF> kept = LineDecimation::reduce(line, 100);
        QVERIFY(kept.size() <= 400);
        QCOMPARE(kept.first(), line.first());
        QCOMPARE(kept.last(), line.last());
        QVERIFY(kept.contains(line[1234]));
        QVERIFY(kept.contains(line[3210]));
        for (qsizetype i = 1; i < kept.size(); ++i)
            QVERIFY(kept[i - 1].x() < kept[i].x());
        for (qsizetype b = 0; b < 100; ++b) { // each run's extremes survive
            const auto begin = line.cbegin() + b * 50;
            const auto [low, high] = std::minmax_element(begin, begin + 50, [](const QPointF &a, const QPointF &c) {
                return a.y() < c.y();
            });
            QVERIFY(kept.contains(*low));
            QVERIFY(kept.contains(*high));
        }
    }

    // Results stored in UTC count by their local time among local ones (09:30Z is 10:30 in Berlin):
    // in the course, in the month (00:30 on 1 April, stored 22:30Z, is April; 00:30 on 1 July is
    // July) and beside a local time the spring change skipped, which keeps its March date.
    void utcAmongLocalTimes()
    {
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const StatistikData data = StatistikData::from({
            result(QStringLiteral("2024-03-01T10:45:00.000"), QStringLiteral("LG"), 3),
            result(QStringLiteral("2024-03-01T09:30:00.000Z"), QStringLiteral("LG"), 2),
            result(QStringLiteral("2024-03-01T10:00:00.000"), QStringLiteral("LG"), 1),
        });
        const StatistikData months = StatistikData::from({
            result(QStringLiteral("2024-06-30T22:30:00.000Z"), QStringLiteral("LG"), 5),
            result(QStringLiteral("2024-06-30T21:30:00.000Z"), QStringLiteral("LG"), 4),
            result(QStringLiteral("2024-03-31T22:30:00.000Z"), QStringLiteral("LG"), 3),
            result(QStringLiteral("2024-03-31T02:30:00.000"), QStringLiteral("LG"), 2),
            result(QStringLiteral("2024-03-31T00:59:00.000Z"), QStringLiteral("LG"), 1),
        });
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
        QCOMPARE(data.lines.value(0).points, QList<QPointF>({{0, 1.0}, {1, 2.0}, {2, 3.0}}));

        QStringList monthCounts;
        for (const auto &m : months.months)
            monthCounts << m.tableLabel + QLatin1Char('=') + QString::number(m.results);
        QCOMPARE(monthCounts, QStringList({"Mär 2024=2", "Apr 2024=1", "Jun 2024=1", "Jul 2024=1"}));
        QCOMPARE(months.lines.value(0).points,
                 QList<QPointF>({{0, 1.0}, {1, 2.0}, {2, 3.0}, {3, 4.0}, {4, 5.0}}));
    }

    // Lines: disciplines in order of first appearance (newest first), points oldest first with the
    // result's place among all results as x (one x is one moment on every line), the months of
    // those places for the time labels; the table sorted by character code (LG before lg), one decimal rounded
    // as the list rounds a score (the mean of 380.0 and 380.3 is 380.2, not the binary 380.1499…).
    void linesAndTable()
    {
        const StatistikData data = StatistikData::from(newestFirst({
            result(QStringLiteral("2024-03-01T10:00:00.000"), QStringLiteral("LG"), 390.04),
            result(QStringLiteral("2024-03-05T10:00:00.000"), QStringLiteral("lg"), 380.0),
            result(QStringLiteral("2024-03-06T10:00:00.000"), QStringLiteral("lg"), 380.3),
            result(QStringLiteral("2024-04-01T10:00:00.000"), QStringLiteral("LG"), 401.25),
            result(QStringLiteral("2024-05-01T10:00:00.000"), QStringLiteral("LP"), 360.5),
            result(QStringLiteral("2024-02-01T10:00:00.000"), QStringLiteral("LG"), 395.0),
        }));
        QCOMPARE(data.lines.size(), 3);
        QCOMPARE(data.lines[0].discipline, QStringLiteral("LP"));
        QCOMPARE(data.lines[1].discipline, QStringLiteral("LG"));
        QCOMPARE(data.lines[2].discipline, QStringLiteral("lg"));
        QCOMPARE(data.lines[0].color, QColor(0x21, 0x96, 0xF3));
        QCOMPARE(data.lines[1].color, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(data.lines[1].points, QList<QPointF>({{0, 395.0}, {1, 390.04}, {4, 401.25}}));
        QCOMPARE(data.lines[2].points, QList<QPointF>({{2, 380.0}, {3, 380.3}}));
        QCOMPARE(data.lines[0].points, QList<QPointF>({{5, 360.5}}));
        QCOMPARE(data.xMin, -0.5);
        QCOMPARE(data.xMax, 5.5);
        QCOMPARE(data.courseMonths, (QList<MonthAxis::Run>{{"2024-02", 0, 0}, {"2024-03", 1, 3}, {"2024-04", 4, 4},
                                                            {"2024-05", 5, 5}}));
        QCOMPARE(data.yMin, 350.0);
        QCOMPARE(data.yMax, 410.0);
        QCOMPARE(data.yStep, 10.0);

        QCOMPARE(data.disziplinRows.size(), 3);
        QCOMPARE(data.disziplinRows[0].discipline, QStringLiteral("LG"));
        QCOMPARE(data.disziplinRows[1].discipline, QStringLiteral("LP"));
        QCOMPARE(data.disziplinRows[2].discipline, QStringLiteral("lg"));
        QCOMPARE(data.disziplinRows[0].count, 3);
        QCOMPARE(data.disziplinRows[0].mean, QStringLiteral("395.4")); // 1186.29 / 3 = 395.43
        QCOMPARE(data.disziplinRows[0].best, QStringLiteral("401.3"));
        QCOMPARE(data.disziplinRows[1].mean, QStringLiteral("360.5")); // one result: mean is best
        QCOMPARE(data.disziplinRows[1].best, QStringLiteral("360.5"));
        QCOMPARE(data.disziplinRows[2].mean, QStringLiteral("380.2"));
        QCOMPARE(data.disziplinRows[2].best, QStringLiteral("380.3"));
    }

    // The seventh discipline is blue again.
    void paletteRepeats()
    {
        QList<Scheibe> list;
        for (int i = 0; i < 7; ++i)
            list << result(QStringLiteral("2024-03-%1T10:00:00.000").arg(20 - i), QStringLiteral("D%1").arg(i), 380);
        const StatistikData data = StatistikData::from(list);
        QCOMPARE(data.lines.size(), 7);
        QCOMPARE(data.lines[6].color, data.lines[0].color);
        QCOMPARE(data.lines[5].color, QColor(0x00, 0x96, 0x88));
    }

    // The trend of each line: the moving average over five results (none below five, each point
    // at its result's place), the personal best (the first result to reach the top when tied), and
    // "Ø letzte 10" (all results when fewer). Totals are given oldest first, one a day.
    void trend_data()
    {
        QTest::addColumn<QStringList>("disciplines"); // of each result, oldest first
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QString>("average");         // per line "name: x=y ..."
        QTest::addColumn<QString>("best");            // per line "name x=y"
        QTest::addColumn<QString>("recent");          // per table row "name mean"

        QTest::newRow("fewer than five") << QStringList(4, "LG") << QList<double>{390, 392, 391, 395}
                                         << "LG:" << "LG 3=395" << "LG 392.0";
        QTest::newRow("five") << QStringList(5, "LG") << QList<double>{390, 392, 391, 395, 397}
                              << "LG: 4=393" << "LG 4=397" << "LG 393.0";
        QTest::newRow("twelve: the last ten") << QStringList(12, "LG")
                                              << QList<double>{300, 300, 400, 400, 400, 400, 400, 400, 400, 400, 400, 410}
                                              << "LG: 4=360 5=380 6=400 7=400 8=400 9=400 10=400 11=402"
                                              << "LG 11=410" << "LG 401.0";
        // Two disciplines take turns: each line averages only its own results, at their places.
        QTest::newRow("two disciplines")
            << QStringList{"LG", "LP", "LG", "LP", "LG", "LP", "LG", "LP", "LG", "LP", "LG", "LP"}
            << QList<double>{390, 360, 392, 362, 394, 364, 396, 366, 398, 368, 400, 350}
            << "LP: 9=364 11=362 | LG: 8=394 10=396" << "LP 9=368 | LG 10=400"
            << "LG 395.0 | LP 361.7";
        QTest::newRow("tied best: the first") << QStringList(3, "LG") << QList<double>{399.5, 401.2, 401.2}
                                              << "LG:" << "LG 1=401.2" << "LG 400.6";
    }

    void trend()
    {
        QFETCH(QStringList, disciplines);
        QFETCH(QList<double>, totals);
        QFETCH(QString, average);
        QFETCH(QString, best);
        QFETCH(QString, recent);

        QList<Scheibe> list;
        for (qsizetype i = 0; i < totals.size(); ++i)
            list << result(QDate(2024, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-ddT10:00:00.000")),
                           disciplines[i], totals[i]);
        const StatistikData data = StatistikData::from(newestFirst(list));
        QStringList averages, bests, recents;
        for (const auto &line : data.lines) {
            QString text = line.discipline + QLatin1Char(':');
            for (const QPointF &p : line.average)
                text += QStringLiteral(" %1=%2").arg(p.x()).arg(p.y());
            averages << text;
            bests << QStringLiteral("%1 %2=%3").arg(line.discipline).arg(line.best.x()).arg(line.best.y());
        }
        for (const auto &row : data.disziplinRows)
            recents << row.discipline + QLatin1Char(' ') + row.recentMean;
        QCOMPARE(averages.join(QStringLiteral(" | ")), average);
        QCOMPARE(bests.join(QStringLiteral(" | ")), best);
        QCOMPARE(recents.join(QStringLiteral(" | ")), recent);
    }

    // Months: only months with results, ascending, "MM/yy" under the bars, "Mär 2024" in the table;
    // shot counts are ten per series.
    void months()
    {
        const QList<Scheibe> list = newestFirst({
            result(QStringLiteral("2024-03-02T10:00:00.000"), QStringLiteral("LG"), 380, 4),
            result(QStringLiteral("2024-03-09T10:00:00.000"), QStringLiteral("LG"), 380, 4),
            result(QStringLiteral("2024-03-30T10:00:00.000"), QStringLiteral("LP"), 380, 6),
            result(QStringLiteral("2025-01-15T10:00:00.000"), QStringLiteral("LG"), 380, 0),
        });
        const auto groups = StatistikData::groupByMonth(list);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].first, QStringLiteral("2025-01")); // first appearance: the newest
        QCOMPARE(groups[1].second.size(), 3);

        const StatistikData data = StatistikData::from(list);
        QCOMPARE(data.months.size(), 2);
        QCOMPARE(data.months[0].key, QStringLiteral("2024-03"));
        QCOMPARE(data.months[0].barLabel, QStringLiteral("03/24"));
        QCOMPARE(data.months[0].tableLabel, QStringLiteral("Mär 2024"));
        QCOMPARE(data.months[0].results, 3);
        QCOMPARE(data.months[0].shots, qint64(140));
        QCOMPARE(data.months[1].barLabel, QStringLiteral("01/25"));
        QCOMPARE(data.months[1].tableLabel, QStringLiteral("Jan 2025"));
        QCOMPARE(data.months[1].shots, qint64(0));
        QCOMPARE(data.shotScale.max, 150.0);
        QCOMPARE(data.resultScale.max, 3.0);
        QCOMPARE(data.resultScale.step, 1.0);

        QCOMPARE(StatistikData::tableLabel(QStringLiteral("2024-12")), QStringLiteral("Dez 2024"));
        QCOMPARE(StatistikData::tableLabel(QStringLiteral("2024-05")), QStringLiteral("Mai 2024"));
    }

    void scales_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("axisMax");
        QTest::addColumn<double>("step");
        QTest::newRow("zero") << 0.0 << 1.0 << 1.0;
        QTest::newRow("one") << 1.0 << 1.0 << 1.0;
        QTest::newRow("seven") << 7.0 << 8.0 << 2.0;
        QTest::newRow("140") << 140.0 << 150.0 << 50.0;
        QTest::newRow("4000") << 4000.0 << 4000.0 << 1000.0;
    }

    void scales()
    {
        QFETCH(double, max);
        QFETCH(double, axisMax);
        QFETCH(double, step);
        const auto scale = StatistikData::wholeScale(max);
        QCOMPARE(scale.max, axisMax);
        QCOMPARE(scale.step, step);
    }

    // The time labels, under the bars (x = 0, 1, 2 ...) and under the course (x = each result's
    // place, the results spread evenly over the months): the finest of months, quarters, years and
    // every n-th year whose labels all fit the plot's width. Widths as the app measures them:
    // the plot of each chart at 1280×800 and in the narrow layout; text 5.5 px a character and 2 px
    // of margin (the 9 px label font at text size 14) or 8.6 px (text size 22).
    // The month bars as one picture: each bar centred in its month's share of the width, the given
    // share of it wide (and half a pixel of outline), as high as its value of the maximum; nothing
    // for a month without results; a value above the maximum reaches the top and no further.
    void monthBarsPicture()
    {
        const QColor green(0x00, 0x80, 0x00);
        const QImage image = MonthBarsView::drawBars(QSize(30, 20), 1.0, {1, 0, 3}, 2.0, 0.5, green);
        QCOMPARE(image.size(), QSize(30, 20));
        const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
        // First month: x 2.0 to 8.0 (2.5 + 0.5 either side of 5), from y 9.5 down.
        QCOMPARE(at(5, 15), green);
        QCOMPARE(at(2, 19), green);
        QCOMPARE(at(7, 10), green);
        QCOMPARE(at(5, 8).alpha(), 0);
        QCOMPARE(at(5, 9).alpha(), 128); // half of the top row
        QCOMPARE(at(1, 19).alpha(), 0);
        QCOMPARE(at(8, 19).alpha(), 0);
        // Second month: no bar.
        for (int y = 0; y < 20; ++y)
            QCOMPARE(at(15, y).alpha(), 0);
        // Third month: clipped to the maximum, the whole height.
        QCOMPARE(at(25, 0), green);
        QCOMPARE(at(25, 19), green);
        QCOMPARE(at(29, 10).alpha(), 0);
        // Nothing to draw: a transparent picture.
        const QImage none = MonthBarsView::drawBars(QSize(30, 20), 1.0, {1, 2}, 0.0, 0.5, green);
        QCOMPARE(none.pixelColor(5, 19).alpha(), 0);
    }

    void timeLabels_data()
    {
        QTest::addColumn<bool>("bars");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("results");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<double>("charWidth");
        QTest::addColumn<QStringList>("expected"); // every label, or the first and the last with "…" between

        const double barsWide = 900, barsNarrow = 416, courseWide = 805, courseNarrow = 400;
        const QString dots = QStringLiteral("…");
        QTest::newRow("bars 3 months wide") << true << 3 << 0 << barsWide << 5.5 << QStringList{"01/24", "02/24", "03/24"};
        QTest::newRow("bars 3 months narrow") << true << 3 << 0 << barsNarrow << 5.5 << QStringList{"01/24", "02/24", "03/24"};
        QTest::newRow("bars 12 months wide") << true << 12 << 0 << barsWide << 5.5 << QStringList{"01/24", dots, "12/24"};
        QTest::newRow("bars 12 months narrow") << true << 12 << 0 << barsNarrow << 5.5 << QStringList{"Q1/24", "Q2/24", "Q3/24", "Q4/24"};
        QTest::newRow("bars 40 months wide") << true << 40 << 0 << barsWide << 5.5 << QStringList{"Q1/21", dots, "Q2/24"};
        QTest::newRow("bars 40 months wide, text 22") << true << 40 << 0 << barsWide << 8.6 << QStringList{"2021", "2022", "2023", "2024"};
        QTest::newRow("bars 40 months narrow") << true << 40 << 0 << barsNarrow << 5.5 << QStringList{"2021", "2022", "2023", "2024"};
        QTest::newRow("bars 120 months wide") << true << 120 << 0 << barsWide << 5.5 << QStringList{"2015", dots, "2024"};
        QTest::newRow("bars 120 months narrow") << true << 120 << 0 << barsNarrow << 5.5 << QStringList{"2015", dots, "2024"};
        QTest::newRow("bars 120 months narrow, text 22") << true << 120 << 0 << barsNarrow << 8.6 << QStringList{"2016", "2018", "2020", "2022", "2024"};
        QTest::newRow("course 1 result") << false << 1 << 1 << courseNarrow << 5.5 << QStringList{"01/24"};
        QTest::newRow("course 50 results, 3 months wide") << false << 3 << 50 << courseWide << 5.5 << QStringList{"01/24", "02/24", "03/24"};
        QTest::newRow("course 50 results, 12 months narrow") << false << 12 << 50 << courseNarrow << 5.5 << QStringList{"Q1/24", "Q2/24", "Q3/24", "Q4/24"};
        QTest::newRow("course 50 results, 12 months wide") << false << 12 << 50 << courseWide << 5.5 << QStringList{"01/24", dots, "12/24"};
        // The last quarter's single result at the right edge leaves no room for "Q2/24" beside "Q1/24".
        QTest::newRow("course 50 results, 40 months wide") << false << 40 << 50 << courseWide << 5.5 << QStringList{"2021", "2022", "2023", "2024"};
        QTest::newRow("course 1000 results, 40 months narrow") << false << 40 << 1000 << courseNarrow << 5.5 << QStringList{"2021", "2022", "2023", "2024"};
        QTest::newRow("course 1000 results, 120 months wide") << false << 120 << 1000 << courseWide << 5.5 << QStringList{"2015", dots, "2024"};
        QTest::newRow("course 1000 results, 120 months narrow") << false << 120 << 1000 << courseNarrow << 5.5 << QStringList{"2015", dots, "2024"};
        QTest::newRow("course 1000 results, 120 months narrow, text 22") << false << 120 << 1000 << courseNarrow << 8.6 << QStringList{"2016", "2018", "2020", "2022", "2024"};
    }

    void timeLabels()
    {
        QFETCH(bool, bars);
        QFETCH(int, months);
        QFETCH(int, results);
        QFETCH(double, plotWidth);
        QFETCH(double, charWidth);
        QFETCH(QStringList, expected);

        // Months from January, ending in 2024.
        const QDate start(2024 - (months - 1) / 12, 1, 1);
        QList<MonthAxis::Run> runs;
        MonthAxis::Space space{-0.5, 0, plotWidth, [&](const QString &text) { return text.size() * charWidth + 2; }};
        if (bars) {
            QStringList keys;
            for (int m = 0; m < months; ++m)
                keys << start.addMonths(m).toString(QStringLiteral("yyyy-MM"));
            runs = MonthAxis::barRuns(keys);
            space.max = months - 0.5;
        } else {
            for (int i = 0; i < results; ++i) {
                const QString key = start.addMonths(int(qint64(i) * months / results)).toString(QStringLiteral("yyyy-MM"));
                if (runs.isEmpty() || runs.last().monthKey != key)
                    runs.append({key, double(i), double(i)});
                runs.last().last = i;
            }
            space.max = results - 0.5;
        }
        const QList<MonthAxis::Tick> ticks = MonthAxis::ticks(runs, space);

        QStringList labels;
        for (const auto &tick : ticks)
            labels << tick.label;
        if (expected.size() == 3 && expected[1] == QStringLiteral("…")) {
            QVERIFY2(labels.size() > 3, qPrintable(labels.join(' ')));
            QCOMPARE(labels.first(), expected.first());
            QCOMPARE(labels.last(), expected.last());
        } else {
            QCOMPARE(labels, expected);
        }
        // Each shown whole (Qt Charts' width per label), inside the plot, apart from the next.
        const double scale = plotWidth / (space.max - space.min);
        const double slot = plotWidth / double(ticks.size() + 1) - 2 * MonthAxis::labelPadding;
        double previousRight = -1e9;
        for (const auto &tick : ticks) {
            const double width = space.textWidth(tick.label);
            const double centre = (tick.at - space.min) * scale;
            QVERIFY2(width <= slot, qPrintable(tick.label));
            QVERIFY2(centre - width / 2 >= -1e-9 && centre + width / 2 <= plotWidth + 1e-9, qPrintable(tick.label));
            QVERIFY2(centre - width / 2 >= previousRight + 2 * MonthAxis::labelPadding, qPrintable(tick.label));
            previousRight = centre + width / 2;
        }
    }

    // A label stands in the middle of the points it names (a month without results has none),
    // moved inwards only where it would stick out of the plot; months crowded into a few pixels
    // give way to the year.
    void timeLabelPlaces()
    {
        const auto width = [](const QString &text) { return text.size() * 5.5 + 2; };
        QCOMPARE(MonthAxis::ticks(MonthAxis::barRuns({"2024-01", "2024-02", "2024-05"}), {-0.5, 2.5, 130, width}),
                 (QList<MonthAxis::Tick>{{"Q1/24", 0.5}, {"Q2/24", 2}}));
        QCOMPARE(MonthAxis::ticks(MonthAxis::barRuns({"2024-01", "2024-02", "2024-05"}), {-0.5, 2.5, 600, width}),
                 (QList<MonthAxis::Tick>{{"01/24", 0}, {"02/24", 1}, {"05/24", 2}}));

        // 1,000 results: one on 1 January, 989 in February, one in each month after.
        QList<MonthAxis::Run> runs{{"2024-01", 0, 0}, {"2024-02", 1, 989}};
        for (int m = 3; m <= 12; ++m)
            runs.append({QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0')), double(987 + m), double(987 + m)});
        const QList<MonthAxis::Tick> ticks = MonthAxis::ticks(runs, {-0.5, 999.5, 800, width});
        QCOMPARE(ticks.size(), 1);
        QCOMPARE(ticks[0].label, QStringLiteral("2024"));
        QCOMPARE(ticks[0].at, 499.5);
        // The January label alone stands at the left edge, not half outside it.
        const QList<MonthAxis::Tick> first = MonthAxis::ticks({runs[0]}, {-0.5, 999.5, 800, width});
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].label, QStringLiteral("01/24"));
        QVERIFY(qAbs((first[0].at + 0.5) * 800 / 1000 - width("01/24") / 2) < 1e-9);
    }

    // Shots per month count the stored shots: two series of 7 shots are 14; a sheet whose series
    // have no stored shots counts 10 per series; a result entered by hand counts none.
    void storedShotsPerMonth()
    {
        TempApp app;
        Scheibe seven = result(QStringLiteral("2024-03-02T10:00:00.000"), QStringLiteral("LG"), 140, 2);
        seven.scheibenId = 1;
        Scheibe noShots = result(QStringLiteral("2024-03-03T10:00:00.000"), QStringLiteral("LG"), 300, 3);
        noShots.scheibenId = 2;
        Scheibe manual = result(QStringLiteral("2024-03-04T10:00:00.000"), QStringLiteral("LG"), 380, 0);
        manual.scheibenId = 3;
        SyncWait::run(app.provider->addScheibe(ResultRecord{seven, makeSerien(2), makeTreffer(2, 7)}));
        SyncWait::run(app.provider->addScheibe(ResultRecord{noShots, makeSerien(3), {{}, {}, {}}}));
        SyncWait::run(app.provider->addScheibe(ResultRecord{manual, {}, {}}));
        SyncWait::run(app.provider->loadData());

        StatistikController controller;
        controller.setProvider(app.provider.get());
        QTRY_COMPARE(controller.shotCounts(), QVariantList{44.0});
        QCOMPARE(controller.resultCounts(), QVariantList{3.0});

        // A new sheet reaches the month too.
        Scheibe more = result(QStringLiteral("2024-03-05T10:00:00.000"), QStringLiteral("LG"), 50, 1);
        more.scheibenId = 4;
        SyncWait::run(app.provider->addScheibe(ResultRecord{more, makeSerien(1), makeTreffer(1, 5)}));
        QTRY_COMPARE(controller.shotCounts(), QVariantList{49.0});
    }

    // The screen: each tab loads without a QML warning, the charts carry the controller's numbers,
    // a filter change reaches them at once, and no results show the empty state on every tab.
    void screen()
    {
        TempApp app;
        SyncWait::run(app.provider->loadData());
        ScreenHarness screens(*app.provider, QSize(1280, 800));
        QVERIFY(screens.show());
        {
            auto *screen = screens.push(QStringLiteral("qrc:/Ringfolio/screens/statistik/StatistikScreen.qml"));
            QVERIFY(screen);

            const auto emptyStates = [&] {
                int visible = 0;
                for (auto *item : screen->findChildren<QQuickItem *>(QStringLiteral("emptyState")))
                    visible += item->property("visible").toBool() ? 1 : 0;
                return visible;
            };
            for (int tab = 0; tab < 3; ++tab) {
                screen->setProperty("currentTab", tab);
                QTRY_COMPARE(screen->property("shownTab").toInt(), tab);
                QTRY_COMPARE(emptyStates(), 1);
            }
            // The charts animate each change; the checks read their data, and the screen must be
            // able to go at any moment without waiting for an animation: off, as in a still image.
            for (QQuickItem *item : screen->findChildren<QQuickItem *>()) {
                if (item->metaObject()->indexOfProperty("animationOptions") >= 0)
                    QVERIFY(item->setProperty("animationOptions", 0));
            }

            Scheibe a = result(QStringLiteral("2024-03-01T10:00:00.000"), QStringLiteral("LG"), 390.5, 4);
            Scheibe b = result(QStringLiteral("2024-04-01T10:00:00.000"), QStringLiteral("LG"), 395.0, 6);
            Scheibe c = result(QStringLiteral("2024-04-02T10:00:00.000"), QStringLiteral("LP"), 370.0, 4);
            a.scheibenId = 1;
            b.scheibenId = 2;
            c.scheibenId = 3;
            c.shooterName = QStringLiteral("Zander");
            for (const Scheibe &s : {a, b, c})
                SyncWait::run(app.provider->addScheibe(ResultRecord{s, {}, {}}));

            auto *monthTab = screen->findChild<QQuickItem *>(QStringLiteral("monatSchuesseTab"));
            QVERIFY(monthTab);
            auto *bars = monthTab->property("barSet").value<QBarSet *>();
            QVERIFY(bars);
            // The figures are made off the window's thread: each change of the list arrives in turn.
            const auto values = [](const QBarSet *set) {
                QList<qreal> list;
                for (int i = 0; i < set->count(); ++i)
                    list << set->at(i);
                return list;
            };
            QTRY_COMPARE(values(bars), QList<qreal>({40.0, 100.0}));
            // The bars of the set are the ones drawn, to the value axis's maximum.
            auto *monthBars = monthTab->findChild<MonthBarsView *>(QStringLiteral("monthBars"));
            QVERIFY(monthBars);
            QCOMPARE(monthBars->barSet(), bars);
            QTRY_VERIFY(monthBars->draws() > 0);
            QCOMPARE(monthBars->maximum(), screen->property("controller").value<StatistikController *>()->shotAxisMax());

            // A tab hidden during a change shows the new figures when it comes into view.
            screen->setProperty("currentTab", 0);
            auto *chart = screen->findChild<QQuickItem *>(QStringLiteral("verlaufChart"));
            QVERIFY(chart);
            QTRY_COMPARE(chart->property("count").toInt(), 4); // two lines and their bests
            const auto seriesAt = [&](int i) {
                QAbstractSeries *series = nullptr;
                QMetaObject::invokeMethod(chart, "series", Q_RETURN_ARG(QAbstractSeries *, series), Q_ARG(int, i));
                return qobject_cast<QXYSeries *>(series);
            };
            QCOMPARE(seriesAt(0)->name(), QStringLiteral("LP"));
            QCOMPARE(seriesAt(0)->color(), QColor(0x21, 0x96, 0xF3));
            QCOMPARE(seriesAt(1)->points(), QList<QPointF>({{0, 390.5}, {1, 395.0}}));
            QVERIFY(seriesAt(1)->pointsVisible());
            // Beside or below is the layout's decision, on the tab's own width.
            for (const char *name : {"monatSchuesseTab", "verlaufTab"}) {
                auto *tab = screen->findChild<QQuickItem *>(QLatin1String(name));
                QVERIFY2(tab, name);
                QCOMPARE(tab->property("wide").toBool(), AdaptiveLayout::isWide(tab->width()));
            }

            app.provider->setFilterName(QStringLiteral("Zander"));
            QTRY_COMPARE(chart->property("count").toInt(), 2);
            screen->setProperty("currentTab", 2);
            QTRY_COMPARE(values(bars), QList<qreal>({40.0}));
            auto *resultBars = screen->findChild<QQuickItem *>(QStringLiteral("monatErgebnisseTab"))
                                   ->property("barSet").value<QBarSet *>();
            screen->setProperty("currentTab", 1);
            QTRY_COMPARE(values(resultBars), QList<qreal>({1.0}));
            app.provider->setFilterName(QStringLiteral("Niemand"));
            for (int tab = 0; tab < 3; ++tab) {
                screen->setProperty("currentTab", tab);
                QTRY_COMPARE(screen->property("shownTab").toInt(), tab);
                QTRY_COMPARE(emptyStates(), 1);
            }
            app.provider->setFilterName(std::nullopt);
            screen->setProperty("currentTab", 0);
            QTRY_COMPARE(chart->property("count").toInt(), 4);

            // A line of more results than there is room for a dot each is drawn thin and without
            // dots (the painter draws a thin line many times faster); the short line keeps both.
            QList<ResultRecord> many;
            const QDateTime first(QDate(2023, 1, 1), QTime(10, 0));
            for (int i = 0; i < 200; ++i) {
                Scheibe s = result(first.addSecs(3600LL * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                                   QStringLiteral("LG"), 380.0 + i % 10);
                s.scheibenId = 100 + i;
                many << ResultRecord{s, {}, {}};
            }
            SyncWait::run(app.provider->addResults(many, {}));
            QTRY_COMPARE(seriesAt(1)->count(), 202);
            QVERIFY(!seriesAt(1)->pointsVisible());
            QCOMPARE(seriesAt(1)->pen().widthF(), 1.0);
            QVERIFY(seriesAt(0)->pointsVisible());
            QCOMPARE(seriesAt(0)->pen().widthF(), 2.0);
            // The long line and its best are not the chart's to draw (each of its redraws would
            // hold the window): the course's picture, made off the window's thread, shows them.
            QVERIFY(!seriesAt(1)->isVisible());
            QVERIFY(!seriesAt(3)->isVisible());
            QVERIFY(seriesAt(0)->isVisible() && seriesAt(2)->isVisible());
            auto *lines = chart->findChild<ChartSeriesView *>(QStringLiteral("courseLines"));
            QVERIFY(lines);
            QTRY_VERIFY(lines->draws() > 0 && !lines->busy());
            // Pixels of the line's red over the light background: thin and smoothed, the line
            // mixes its colour with the background (green and blue fall together; the best's
            // amber keeps its green).
            QCOMPARE(seriesAt(1)->color(), QColor(0xF4, 0x43, 0x36));
            const auto lgPixels = [&] {
                const QImage image = chart->window()->grabWindow();
                const QRect area = lines->mapRectToScene(QRectF(0, 0, lines->width(), lines->height())).toRect();
                int n = 0;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        n += c.red() > c.green() + 40 && qAbs(c.green() - c.blue()) < 30;
                    }
                }
                return n;
            };
            QTRY_VERIFY(lgPixels() > 100);
        }
        const QStringList warnings = screens.close();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The trend and the "Trefferbild" as a user reaches them: a click on the switch draws the
    // moving average of each line with five results or more, the personal best is marked; a click
    // on the tab shows the shots of the filtered results with positions on one target per type,
    // the newest type first, with the offset in words; a click on a chip takes the most recent
    // results only; a filter reaches the picture. No QML warning on the way.
    void trendAndShotPictureByClicks()
    {
        TempApp app;
        // Six LG results with shots, one LP result with shots, the newest an LG result by hand.
        for (int i = 0; i < 8; ++i) {
            const bool pistol = i == 6;
            const bool manual = i == 7;
            Scheibe s = result(QDate(2024, 3, 1).addDays(i).toString(QStringLiteral("yyyy-MM-ddT10:00:00.000")),
                               pistol ? QStringLiteral("LP") : QStringLiteral("LG"), 380 + i, manual ? 0 : 1);
            s.scheibenId = 100 + i;
            s.targetType = pistol ? QStringLiteral("lp") : QStringLiteral("lg");
            SyncWait::run(app.provider->addScheibe(
                manual ? ResultRecord{s, {}, {}} : ResultRecord{s, makeSerien(1), makeTreffer(1, 10)}));
        }
        ScreenHarness screens(*app.provider, QSize(1280, 800));
        QVERIFY(screens.show());
        {
            auto *screen = screens.push(QStringLiteral("qrc:/Ringfolio/screens/statistik/StatistikScreen.qml"));
            QVERIFY(screen);
            for (QQuickItem *item : screen->findChildren<QQuickItem *>()) {
                if (item->metaObject()->indexOfProperty("animationOptions") >= 0)
                    QVERIFY(item->setProperty("animationOptions", 0));
            }
            auto *chart = screen->findChild<QQuickItem *>(QStringLiteral("verlaufChart"));
            QVERIFY(chart);
            QTRY_COMPARE(chart->property("count").toInt(), 4); // two lines and their bests
            const auto seriesAt = [&](int i) {
                QAbstractSeries *series = nullptr;
                QMetaObject::invokeMethod(chart, "series", Q_RETURN_ARG(QAbstractSeries *, series), Q_ARG(int, i));
                return qobject_cast<QXYSeries *>(series);
            };
            // The newest result is LG: its line is the first; its best, 387 at place 7, is marked.
            QCOMPARE(seriesAt(0)->name(), QStringLiteral("LG"));
            QCOMPARE(seriesAt(2)->points(), QList<QPointF>{QPointF(7, 387)});
            QCOMPARE(seriesAt(2)->color(), StatistikController::bestColor());
            QCOMPARE(seriesAt(3)->points(), QList<QPointF>{QPointF(6, 386)});

            auto *averageSwitch = screen->findChild<QQuickItem *>(QStringLiteral("movingAverageSwitch"));
            clickItem(screens.window(), averageSwitch);
            QTRY_COMPARE(chart->property("count").toInt(), 5); // LP has one result: no average
            QCOMPARE(seriesAt(4)->points(), QList<QPointF>({{4, 382}, {5, 383}, {7, 384.2}}));
            clickItem(screens.window(), averageSwitch);
            QTRY_COMPARE(chart->property("count").toInt(), 4);

            auto *tabs = screen->findChild<QQuickItem *>(QStringLiteral("statistikTabs"));
            QQuickItem *tabButton = nullptr;
            QMetaObject::invokeMethod(tabs, "itemAt", Q_RETURN_ARG(QQuickItem *, tabButton), Q_ARG(int, 3));
            clickItem(screens.window(), tabButton);
            // The page is made in the background: until it is ready the course stays in view, never
            // a blank page; then the shot picture takes its place.
            auto *verlauf = screen->findChild<QQuickItem *>(QStringLiteral("verlaufTab"));
            QCOMPARE(screen->property("currentTab").toInt(), 3);
            QCOMPARE(screen->property("shownTab").toInt(), 0);
            QVERIFY(verlauf->isVisible());
            QQuickItem *tab = nullptr;
            QTRY_VERIFY((tab = screen->findChild<QQuickItem *>(QStringLiteral("trefferbildTab"))) && tab->isVisible());
            QCOMPARE(screen->property("shownTab").toInt(), 3);
            QVERIFY(!verlauf->isVisible());
            auto *pictures = tab->property("controller").value<ShotPictureController *>();
            QVERIFY(pictures);
            const auto targetsShown = [&] {
                QStringList texts;
                for (const QVariant &t : pictures->targets()) {
                    const QVariantMap m = t.toMap();
                    texts << m.value("targetType").toString() + QLatin1Char(' ') + m.value("counts").toString();
                }
                return texts.join(QStringLiteral(" | "));
            };
            QTRY_COMPARE(targetsShown(), QStringLiteral("lp 1 Ergebnis, 10 Schüsse | lg 6 Ergebnisse, 60 Schüsse"));
            QTRY_COMPARE(viewsIn(tab).size(), 2);
            for (ShotPictureView *view : viewsIn(tab))
                QTRY_VERIFY(view->paints() > 0 && view->width() >= 200 && view->width() == view->height());
            // The shots lie 1.3 mm left of the centre on average, 0.1 mm low.
            QCOMPARE(pictures->targets().value(1).toMap().value("offset").toString(),
                     QStringLiteral("MPI 1,3 mm links, 0,1 mm tief"));

            clickItem(screens.window(), itemNamed(tab, QStringLiteral("lastChip5")));
            QTRY_COMPARE(targetsShown(), QStringLiteral("lp 1 Ergebnis, 10 Schüsse | lg 5 Ergebnisse, 50 Schüsse"));
            QCOMPARE(pictures->last(), 5);

            app.provider->setFilterDiscipline(QStringLiteral("LG"));
            QTRY_COMPARE(targetsShown(), QStringLiteral("lg 5 Ergebnisse, 50 Schüsse"));
            QTRY_COMPARE(viewsIn(tab).size(), 1);
            app.provider->setFilterName(QStringLiteral("Niemand"));
            QTRY_VERIFY(pictures->empty());
            QTRY_VERIFY(itemNamed(tab, QStringLiteral("emptyState"))->isVisible());
        }
        const QStringList warnings = screens.close();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // What the charts show under their plots: every chosen time label, whole (no "..."), apart
    // from its neighbours and inside the chart, at 1280×800 and narrow, for a single result, 40
    // months of two results and ten years of 1,000 results.
    void timeLabelsShown_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("pattern"); // what every label looks like

        QTest::newRow("course, 1 result") << QSize(1280, 800) << 1 << 1 << 0 << QStringLiteral("^01/24$");
        QTest::newRow("course, 10 years wide") << QSize(1280, 800) << 120 << 1000 << 0 << QStringLiteral("^20\\d\\d$");
        QTest::newRow("course, 10 years narrow") << QSize(480, 860) << 120 << 1000 << 0 << QStringLiteral("^20\\d\\d$");
        QTest::newRow("bars, 40 months wide") << QSize(1280, 800) << 40 << 80 << 1 << QStringLiteral("^Q[1-4]/2[1-4]$");
        QTest::newRow("bars, 40 months narrow") << QSize(480, 860) << 40 << 80 << 2 << QStringLiteral("^202[1-4]$");
    }

    void timeLabelsShown()
    {
        QFETCH(QSize, size);
        QFETCH(int, months);
        QFETCH(int, results);
        QFETCH(int, tab);
        QFETCH(QString, pattern);

        TempApp app;
        {
            // Stored in one transaction beside the application state, before it reads them.
            const QDate start(2024 - (months - 1) / 12, 1, 10);
            QList<ResultRecord> records;
            for (int i = 0; i < results; ++i) {
                const QDate day = start.addMonths(int(qint64(i) * months / results));
                Scheibe s = result(day.toString(QStringLiteral("yyyy-MM-ddT18:00:00.000")),
                                   i % 2 ? QStringLiteral("LP") : QStringLiteral("LG"), 370 + i % 25);
                s.scheibenId = 100 + i;
                records.append({s, {}, {}});
            }
            DatabaseHelper(app.databasePath()).importAll(records, true);
        }
        SyncWait::run(app.provider->loadData());
        QTRY_COMPARE(app.provider->scheibenCount(), results);
        ScreenHarness screens(*app.provider, size);
        QVERIFY(screens.show());
        {
            auto *screen = screens.push(QStringLiteral("qrc:/Ringfolio/screens/statistik/StatistikScreen.qml"));
            QVERIFY(screen);
            screen->setProperty("currentTab", tab);
            QQuickItem *tabItem = nullptr;
            QTRY_VERIFY((tabItem = screen->findChild<QQuickItem *>(
                             QString::fromLatin1(tab == 0 ? "verlaufTab" : tab == 1 ? "monatErgebnisseTab" : "monatSchuesseTab"))));
            auto *chart = tabItem->findChild<QQuickItem *>(QString::fromLatin1(tab == 0 ? "verlaufChart" : "barChart"));
            QVERIFY(chart);
            auto *axis = tabItem->property(tab == 0 ? "timeAxis" : "monthAxis").value<QCategoryAxis *>();
            QVERIFY(axis);

            const auto shownTexts = [&] {
                QStringList texts;
                for (const QGraphicsTextItem *label : shownTimeLabels(chart))
                    texts << label->toPlainText();
                return texts;
            };
            QTRY_VERIFY2(!axis->categoriesLabels().isEmpty() && shownTexts() == axis->categoriesLabels(),
                         qPrintable(shownTexts().join(' ') + " shown of " + axis->categoriesLabels().join(' ')));

            const QRegularExpression form(pattern);
            const QList<QGraphicsTextItem *> labels = shownTimeLabels(chart);
            for (qsizetype i = 0; i < labels.size(); ++i) {
                const QRectF box = labels[i]->sceneBoundingRect();
                QVERIFY2(form.match(labels[i]->toPlainText()).hasMatch(), qPrintable(labels[i]->toPlainText()));
                QVERIFY(box.left() >= 0 && box.right() <= chart->width());
                if (i > 0)
                    QVERIFY2(labels[i - 1]->sceneBoundingRect().right() <= box.left(), qPrintable(labels[i]->toPlainText()));
            }
            if (months >= 40) // a long history gets several labels, not just one
                QVERIFY2(labels.size() >= 4, qPrintable(shownTexts().join(' ')));
        }
        const QStringList warnings = screens.close();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestStatistik)
#include "tst_statistik.moc"
