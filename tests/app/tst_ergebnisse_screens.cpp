/*
 * Qt Test GUI tests that drive the result-list and result-detail QML screens against a temporary
 * app's data provider. initTestCase builds the temporary app and loads its data once. init gives
 * each test a fresh ScreenHarness with its own window and warning recorder. Tests store results
 * through the provider, push screens by their qrc URL, find items by objectName and poll with the
 * QTRY_ macros, because the QML side only updates after the event loop has run. cleanup reads the
 * recorded warnings before it destroys the harness, then deletes every stored result and clears
 * both filters, so each test starts from an empty, unfiltered list.
 */
#include "app_setup.h"
#include "ergebnis_anhang_controller.h"
#include "ergebnis_detail_controller.h"
#include "ergebnisse_controller.h"
#include "screen_harness.h"
#include "target_diagram.h"
#include "temp_app.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlQuery>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include "frame_wait.h"
#include "sync_wait.h"

// Imports the statically linked QML plugin so that the qrc screen URLs below can resolve its
// module's types.
Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// Returns the first descendant of type T with this objectName, searched through QObject children
// only, or null when there is none. Items created by view delegates are not reached this way,
// which is why itemsNamed exists.
template<typename T>
T *findByName(QObject *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// The items under root with this name, the delegates of views included (they have no QObject parent).
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    // Matches are collected in breadth-first order, root first.
    QList<QQuickItem *> found;
    // Serves as a queue that grows while it is walked: each visited item appends its child items.
    QList<QQuickItem *> items{root};
    // An index loop rather than range-for, because appending to items can reallocate while the
    // loop runs. A root with two children visits index 0, then 1 and 2, and then any grandchildren
    // those two appended.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->objectName() == name)
            found << items[i];
        items += items[i]->childItems();
    }
    return found;
}

} // namespace

// Qt Test runs each private slot between init and cleanup, so screens and window are replaced for
// every test, while app lives for the whole run.
class TestErgebnisseScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<AppProvider> started; // a second state over the same files, as at start-up
    // Owns the window and its screen stack. It is built over a provider, which is app's provider
    // except in busyWhileLoadingThenResults, where it is built over started.
    std::unique_ptr<ScreenHarness> screens;
    // Borrowed from screens and valid only until screens is reset. Tests that rebuild the harness
    // must assign it again.
    QQuickWindow *window = nullptr;

    // The page currently on top of the harness's screen stack. Tests compare it with a pushed page
    // to see whether navigation happened.
    QQuickItem *stackTop() const { return screens->top(); }

    // Pushes the QML page at url with its initial properties and returns the created item, which
    // the tests check for null.
    QQuickItem *push(const QString &url, const QVariantMap &properties = {})
    {
        return screens->push(url, properties);
    }

    // Stores one result with two series under the given id and date and blocks until the
    // provider's add coroutine finishes, returning the id it yields. The target type follows the
    // discipline: "LP" maps to "lp" and anything else to "lg". A null path means no attachment.
    // positions=false stores hits without positions.
    qint64 store(qint64 id, const QString &date, const QString &discipline, const std::optional<QString> &path,
                 bool positions = true)
    {
        Scheibe s = makeScheibe(id, date, QStringLiteral("Muster, Max"), discipline);
        s.pdfPath = path;
        s.targetType = discipline == QLatin1String("LP") ? QStringLiteral("lp") : QStringLiteral("lg");
        return SyncWait::run(
            app->provider->addScheibe(addingUp(ResultRecord{s, makeSerien(2), makeTreffer(2, 10, positions)})));
    }

    // Searches the provider's loaded list, so the id must already be in it. Otherwise nothing is
    // pushed and null is returned, which each caller guards with QVERIFY or by dereferencing
    // straight away.
    QQuickItem *openDetailOf(qint64 id)
    {
        for (const Scheibe &s : app->provider->scheiben()) {
            if (s.id == id)
                return push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisDetailScreen.qml",
                            {{"scheibe", QVariant::fromValue(s)}});
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs once before all tests. The data is loaded here so that the provider's lists exist
    // before any screen binds to them.
    void initTestCase()
    {
        AppSetup::configureApplication(*QCoreApplication::instance());
        app = std::make_unique<TempApp>();
        SyncWait::run(app->provider->loadData());
    }

    // A harness per test keeps the screen stack, notices and warnings of one test from leaking
    // into the next.
    void init()
    {
        screens = std::make_unique<ScreenHarness>(*app->provider);
        QVERIFY(screens->show());
        window = screens->window();
    }

    // The order matters. One frame is awaited so that pending bindings can still raise warnings.
    // The warnings are copied before screens is reset, because resetting it destroys the recorder.
    void cleanup()
    {
        QVERIFY(waitForFrame(window));
        const QStringList warnings = screens->warnings();
        screens.reset();
        // Reset after screens, because in busyWhileLoadingThenResults the harness was built over
        // this provider.
        started.reset();
        const BlockList<Scheibe> stored = app->provider->scheiben(); // each delete changes the list
        for (const Scheibe &s : stored)
            SyncWait::run(app->provider->deleteScheibe(*s.id));
        app->provider->setFilterDiscipline(std::nullopt);
        app->provider->setFilterName(std::nullopt);
        // Checked last, so that a failure still leaves the database emptied and the filters
        // cleared for the next test.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // With nothing stored, the list screen shows its empty text and hides the notice about
    // unreadable entries.
    void emptyList()
    {
        QQuickItem *screen = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        QVERIFY(screen);
        auto *empty = findByName<QQuickItem>(screen, "emptyText");
        QVERIFY(empty);
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->property("text").toString(), "Keine Ergebnisse vorhanden");
        QVERIFY(!findByName<QQuickItem>(screen, "unreadableNotice")->isVisible());
    }

    // A stored result that cannot be read is left out of the list, and a line above the list says
    // so: above an otherwise empty list, then above the readable results, until the row is mended.
    void unreadableResultIsNoticed()
    {
        // A valid result is stored first. Its date column is then overwritten directly in SQL so
        // that the next load cannot read the row.
        const qint64 bad = store(300, QStringLiteral("2024-04-01T10:00:00.000"), "LG", std::nullopt);
        {
            // The query lives in its own scope so that it is gone before the provider reloads over
            // the same database.
            QSqlQuery q(app->db->database());
            QVERIFY(q.exec(QStringLiteral("UPDATE scheiben SET date = '0000-00-00T00:00:00.000' WHERE id = %1").arg(bad)));
        }
        // The reload logs the row it leaves out; that warning is not the screen's, so it is read
        // before the window that records warnings exists.
        screens.reset();
        // ignoreMessage must be registered before the warning is emitted. The warning is matched
        // by a regular expression.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable row left out")));
        SyncWait::run(app->provider->loadData());
        // The new harness is built after the reload, so it records only the screen's own warnings.
        screens = std::make_unique<ScreenHarness>(*app->provider);
        QVERIFY(screens->show());
        window = screens->window();

        QQuickItem *screen = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        auto *notice = findByName<QQuickItem>(screen, "unreadableNotice");
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(findByName<QQuickItem>(screen, "unreadableText")->property("text").toString(),
                 "1 Eintrag konnte nicht gelesen werden");
        QVERIFY(findByName<QQuickItem>(screen, "emptyText")->isVisible());
        // The notice must take up room in the layout, not merely report itself visible.
        QVERIFY(notice->height() > 0);

        // The corrupted row is still in the database, so after a readable result is added the list
        // holds one entry and the notice stays.
        store(301, QStringLiteral("2024-04-02T10:00:00.000"), "LG", std::nullopt);
        auto *list = findByName<QQuickItem>(screen, "resultList");
        QTRY_COMPARE(list->property("count").toInt(), 1);
        QVERIFY(notice->isVisible());
        // The notice sits above the list, which starts below it.
        QVERIFY(list->mapToItem(screen, QPointF(0, 0)).y() >= notice->mapToItem(screen, QPointF(0, notice->height())).y());

        {
            QSqlQuery q(app->db->database());
            // Restoring a readable date and reloading brings the row back: the notice hides and
            // both results are listed.
            QVERIFY(q.exec(QStringLiteral("UPDATE scheiben SET date = '2024-04-01T10:00:00.000' WHERE id = %1").arg(bad)));
        }
        SyncWait::run(app->provider->loadData());
        QTRY_VERIFY(!notice->isVisible());
        QTRY_COMPARE(list->property("count").toInt(), 2);
    }

    void listFlatThenGroupedWithFilterRow()
    {
        // Ids 100 to 102 are dated 2024-03-01 to 2024-03-03. Three results are expected to show as
        // a flat list of 3 rows.
        for (int i = 0; i < 3; ++i)
            store(100 + i, QStringLiteral("2024-03-0%1T10:00:00.000").arg(i + 1), "LG", std::nullopt);
        QQuickItem *screen = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        auto *list = findByName<QQuickItem>(screen, "resultList");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 3);
        QVERIFY(!findByName<QQuickItem>(screen, "emptyText")->isVisible());

        auto *filterRow = findByName<QQuickItem>(screen, "filterRow");
        QVERIFY(!filterRow->isVisible());
        // Emits the button's clicked signal directly, without a mouse event.
        QMetaObject::invokeMethod(findByName<QQuickItem>(screen, "filterButton"), "clicked");
        QTRY_VERIFY(filterRow->isVisible());

        // arg with width 2 and fill '0' zero-pads the day: i = 0 gives "01" and i = 24 gives "25",
        // so the LP results are dated 2024-02-01 to 2024-02-25.
        for (int i = 0; i < 25; ++i)
            store(200 + i, QStringLiteral("2024-02-%1T10:00:00.000").arg(i + 1, 2, 10, QLatin1Char('0')), "LP",
                  std::nullopt);
        // 28 results: March (3, open) and February (25, closed).
        QTRY_COMPARE(list->property("count").toInt(), 1 + 3 + 1);
        app->provider->setFilterDiscipline(QStringLiteral("LP"));
        // Under the LP filter only February remains: 1 header row plus its 25 results, which are
        // shown opened.
        QTRY_COMPARE(list->property("count").toInt(), 1 + 25);
        auto *discipline = findByName<QQuickItem>(screen, "disciplineFilter");
        auto *shooter = findByName<QQuickItem>(screen, "shooterFilter");
        QTRY_COMPARE(discipline->property("currentText").toString(), "LP");
        // A shooter no result carries: the list is empty and the drop-down still names the filter.
        app->provider->setFilterName(QStringLiteral("Niemand"));
        QTRY_VERIFY(findByName<QQuickItem>(screen, "emptyText")->isVisible());
        QTRY_COMPARE(shooter->property("currentText").toString(), "Niemand");
        QCOMPARE(discipline->property("currentText").toString(), "LP");
        app->provider->setFilterName(std::nullopt);
        // Clearing the shooter filter shows the "Alle" entry, and the 26 LP rows return.
        QTRY_COMPARE(shooter->property("currentText").toString(), "Alle");
        QTRY_COMPARE(list->property("count").toInt(), 1 + 25);

        // Scrolled down, another filter shows its list from the top (the rows are kept, not rebuilt).
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // The view must have scrolled more than 100 pixels past its origin. contentY is measured
        // against originY, not against zero.
        QTRY_VERIFY(list->property("contentY").toDouble() > list->property("originY").toDouble() + 100);
        app->provider->setFilterDiscipline(std::nullopt);
        QTRY_COMPARE(list->property("count").toInt(), 1 + 3 + 1 + 25); // February stays open
        // Exact equality with originY means the list is back at its very top after the filter
        // change.
        QTRY_COMPARE(list->property("contentY").toDouble(), list->property("originY").toDouble());
        app->provider->setFilterDiscipline(QStringLiteral("LP"));
        QTRY_COMPARE(list->property("count").toInt(), 1 + 25);

        // Choosing in the drop-down sets the filter and the drop-down keeps showing the choice.
        auto *combo = findByName<QQuickItem>(discipline, "combo");
        QVERIFY(combo);
        // Steps the combo box one entry back from LP. The test expects that entry to be LG and
        // expects the provider's filter to follow it.
        QMetaObject::invokeMethod(combo, "decrementCurrentIndex");
        QTRY_COMPARE(app->provider->filterDiscipline(), std::optional<QString>("LG"));
        QTRY_COMPARE(list->property("count").toInt(), 3); // three results: a flat list again
        // One more frame gives any late model reset the chance to overwrite the shown choice
        // before currentText is checked.
        QVERIFY(waitForFrame(window));
        QCOMPARE(discipline->property("currentText").toString(), "LG");
    }

    // The add button's tooltip names the entry page, and clicking it pushes a page with that
    // title.
    void addButtonOpensTheEntryPage()
    {
        QQuickItem *screen = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        auto *add = findByName<QQuickItem>(screen, "addButton");
        QCOMPARE(add->property("toolTipText").toString(), "Ergebnis erfassen");
        QMetaObject::invokeMethod(add, "clicked");
        QTRY_VERIFY(stackTop() != screen);
        QCOMPARE(stackTop()->property("title").toString(), "Ergebnis erfassen");
    }

    void cardOpensTheDetailWithEveryTab_data()
    {
        // Each row names an attachment file or none, and whether developer mode is on. The name
        // decides how the test builds the file.
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<bool>("devMode");
        QTest::newRow("picture") << "scheibe.png" << false;
        QTest::newRow("pdf, developer mode") << "sheet.pdf" << true;
        QTest::newRow("no attachment") << QString() << false;
        QTest::newRow("unreadable picture") << "broken.jpg" << false;
        QTest::newRow("missing pdf") << "gone.pdf" << false;
    }

    // Builds the attachment for the row. scheibe.png is a real image. sheet.pdf is written with
    // QPdfWriter. gone.pdf gets a path but no file. broken.jpg gets text bytes. An empty name
    // leaves path null.
    void cardOpensTheDetailWithEveryTab()
    {
        QFETCH(QString, attachment);
        QFETCH(bool, devMode);
        std::optional<QString> path;
        if (attachment == "scheibe.png") {
            QImage image(200, 120, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            path = app->dir.filePath(attachment);
            QVERIFY(image.save(*path));
        } else if (attachment == "sheet.pdf") {
            path = app->dir.filePath(attachment);
            // The painter is declared after the writer and so is destroyed first. Its destructor
            // ends painting, which finishes the PDF before the writer goes away at the end of the
            // branch.
            QPdfWriter writer(*path);
            QPainter painter(&writer);
            painter.drawText(QPointF(200, 200), QStringLiteral("Ringfolio"));
        } else if (attachment == "gone.pdf") {
            path = app->dir.filePath(attachment);
        } else if (!attachment.isEmpty()) {
            path = app->dir.filePath(attachment);
            QFile f(*path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("no picture");
        }
        // Developer mode is set before the screens are pushed, so the detail page builds its tabs
        // with it already on.
        SyncWait::run(app->provider->setDevMode(devMode));
        store(300, "2024-03-05T18:07:00.000", "LG", path);

        QQuickItem *list = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        QTRY_COMPARE(findByName<QQuickItem>(list, "resultList")->property("count").toInt(), 1);
        // Opens the first list entry through the screen's own function. The index is passed as a
        // QVariant to match its QML signature.
        QMetaObject::invokeMethod(list, "openDetail", Q_ARG(QVariant, 0));
        QTRY_VERIFY(stackTop() != list);
        QQuickItem *detail = stackTop();
        QCOMPARE(detail->objectName(), "ergebnisDetailScreen");
        // The title is the discipline, two spaces, a middle dot, two spaces and the date. For
        // example, 2024-03-05T18:07:00.000 becomes "05.03.2024".
        QCOMPARE(detail->property("title").toString(), "LG  ·  05.03.2024");

        auto *tabs = findByName<QQuickItem>(detail, "detailTabs");
        // Developer mode adds one tab: 4 instead of 3.
        QTRY_COMPARE(tabs->property("count").toInt(), devMode ? 4 : 3);
        QTRY_VERIFY(findByName<QQuickItem>(detail, "overviewDiagram")->isVisible());
        // Each tab is shown for one frame so that its content gets created, and any QML warning it
        // raises then fails the test in cleanup.
        for (int tab = 1; tab < tabs->property("count").toInt(); ++tab) {
            detail->setProperty("currentTab", tab);
            QVERIFY(waitForFrame(window));
        }
        auto *none = findByName<QQuickItem>(detail, "noAttachment");
        QCOMPARE(none->isVisible(), attachment.isEmpty());
        if (attachment == "scheibe.png")
            QTRY_COMPARE(findByName<QQuickItem>(detail, "attachmentImage")->property("status").toInt(), 1);
        if (attachment == "sheet.pdf")
            QTRY_VERIFY(findByName<QQuickItem>(detail, "attachmentPdf"));
        if (attachment == "broken.jpg")
            QTRY_VERIFY(findByName<QQuickItem>(detail, "imageError")->isVisible());
        if (attachment == "gone.pdf")
            QTRY_VERIFY(findByName<QQuickItem>(detail, "pdfError")->isVisible());
        // Turning developer mode off while the page is open must drop the extra tab and reset the
        // current tab to the first one.
        if (devMode) {
            // Leaving developer mode rebuilds the tabs and shows the first one again.
            SyncWait::run(app->provider->setDevMode(false));
            QTRY_COMPARE(tabs->property("count").toInt(), 3);
            QCOMPARE(detail->property("currentTab").toInt(), 0);
        }
    }

    // A result whose printed sums disagree carries an orange mark on its card, and its detail
    // shows one line per disagreement; a result that adds up shows neither.
    void sumsDisagreeMarkedOnCardAndDetail()
    {
        // Both results have one series. The test expects the one printed as 20.1 to disagree with
        // its hits, which sum to 20.0, and the one printed as 20.0 to add up.
        SyncWait::run(app->provider->addScheibe(
            oneSeriesResult(601, 20.0, QStringLiteral("2024-03-05T18:07:00.000"), QStringLiteral("LG Sauber"))));
        SyncWait::run(app->provider->addScheibe(
            oneSeriesResult(602, 20.1, QStringLiteral("2024-03-06T18:07:00.000"), QStringLiteral("LG Abweichend"))));

        QQuickItem *list = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        QTRY_COMPARE(findByName<QQuickItem>(list, "resultList")->property("count").toInt(), 2);
        // Walks up from an item to the nearest ancestor that has a discipline property, which is
        // taken to be the card delegate.
        const auto cardOf = [](QQuickItem *item) {
            while (item && !item->property("discipline").isValid())
                item = item->parentItem();
            return item;
        };
        // Collects the disciplines of cards whose mark is visible. itemsNamed is needed because
        // the cards are view delegates that findByName cannot reach.
        const auto markedCards = [&] {
            QStringList marked;
            for (QQuickItem *mark : itemsNamed(list, QStringLiteral("sumsMark"))) {
                if (mark->isVisible())
                    marked << cardOf(mark)->property("discipline").toString();
            }
            return marked;
        };
        // Each card carries a mark item, but only the disagreeing card shows it.
        QTRY_COMPARE(itemsNamed(list, QStringLiteral("sumsMark")).size(), 2);
        QCOMPARE(markedCards(), QStringList{"LG Abweichend"});

        // A click on the marked card opens its detail with the line.
        QQuickItem *card = nullptr;
        for (QQuickItem *mark : itemsNamed(list, QStringLiteral("sumsMark"))) {
            if (mark->isVisible())
                card = cardOf(mark);
        }
        // The click goes to window coordinates, so the card must be laid out and lie below the
        // scene's top edge before its centre is computed.
        QTRY_VERIFY(card->width() > 0 && card->mapToScene(QPointF(0, 0)).y() >= 0);
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(stackTop() != list);
        QQuickItem *detail = stackTop();
        auto *sums = findByName<QQuickItem>(detail, "sumsCard");
        QVERIFY(sums);
        QTRY_VERIFY(sums->isVisible());
        QStringList texts;
        QList<QQuickItem *> items{sums};
        // The same breadth-first walk as itemsNamed, collecting the visible texts under the sums
        // card that start with "Summen".
        for (qsizetype i = 0; i < items.size(); ++i) {
            items += items[i]->childItems();
            if (items[i]->isVisible() && items[i]->property("text").toString().startsWith(QLatin1String("Summen")))
                texts << items[i]->property("text").toString();
        }
        QCOMPARE(texts, QStringList{"Summen stimmen nicht: Serie 1 ergibt 20.0, gedruckt 20.1"});
        // The whole card must lie within the window's height, so its line can actually be seen.
        QTRY_VERIFY(sums->height() > 0 && sums->mapToScene(QPointF(0, sums->height())).y() <= window->height());

        // The result that adds up: its detail, once read, shows no such card.
        const qint64 clean = app->provider->scheiben().last().id.value();
        QQuickItem *cleanDetail = openDetailOf(clean);
        auto *controller = cleanDetail->findChild<ErgebnisDetailController *>();
        // Waits until the controller has finished reading the result, so that an empty warning
        // list means none were found, not that none were computed yet.
        QTRY_VERIFY(controller->settled());
        QVERIFY(controller->sumWarnings().isEmpty());
        QVERIFY(!findByName<QQuickItem>(cleanDetail, "sumsCard")->isVisible());
    }

    // An LP result stored without positions: the series tab lists both series, but no target,
    // series filter or overview diagram is shown.
    void seriesTabWithoutPositions()
    {
        const qint64 id = store(400, "2024-03-05T18:07:00.000", "LP", std::nullopt, false);
        QQuickItem *detail = openDetailOf(id);
        QVERIFY(detail);
        detail->setProperty("currentTab", 1);
        QTRY_VERIFY(findByName<QQuickItem>(detail, "seriesList"));
        QTRY_COMPARE(findByName<QQuickItem>(detail, "seriesList")->property("count").toInt(), 2);
        QVERIFY(!findByName<QQuickItem>(detail, "seriesDiagram")->isVisible());
        QVERIFY(!findByName<QQuickItem>(detail, "seriesFilter")->isVisible());
        QVERIFY(!findByName<QQuickItem>(detail, "overviewDiagram")->isVisible());
        QTRY_COMPARE(findByName<QQuickItem>(detail, "seriesList")->property("count").toInt(), 2);
    }

    // The series tab opens with "Serie 1" at the top of its list, narrow and wide, and keeps it
    // there while the user chooses series for the group and opens one.
    void seriesListStartsAtTheFirstSeries_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow") << QSize(480, 800);
        QTest::newRow("wide") << QSize(1280, 800);
    }

    void seriesListStartsAtTheFirstSeries()
    {
        QFETCH(QSize, size);
        // Each data row sets the window size before the page is built, so the layout is chosen for
        // that width.
        window->resize(size);
        Scheibe s = makeScheibe(900, QStringLiteral("2024-03-05T18:07:00.000"), QStringLiteral("Muster, Max"), "LG");
        s.targetType = QStringLiteral("lg");
        const qint64 id =
            SyncWait::run(app->provider->addScheibe(addingUp(ResultRecord{s, makeSerien(4), makeTreffer(4, 10)})));
        QQuickItem *detail = openDetailOf(id);
        QVERIFY(detail);
        auto *tabs = findByName<QQuickItem>(detail, "detailTabs");
        QTRY_COMPARE(tabs->property("count").toInt(), 3);
        QQuickItem *button = nullptr;
        // Takes the second tab's button from the tabs' itemAt, so that the tab is opened by a real
        // mouse click rather than by setting currentTab.
        QMetaObject::invokeMethod(tabs, "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, 1));
        clickItem(window, button);
        QTRY_VERIFY(findByName<QQuickItem>(detail, "seriesList"));
        auto *list = findByName<QQuickItem>(detail, "seriesList");
        QTRY_COMPARE(list->property("count").toInt(), 4);

        // Finds a series row by its title among the list's delegates, or returns null while it is
        // not created.
        const auto rowNamed = [&](const QString &title) -> QQuickItem * {
            for (QQuickItem *row : itemsNamed(list, QStringLiteral("seriesRow"))) {
                if (row->property("title").toString() == title)
                    return row;
            }
            return nullptr;
        };
        // The first card, laid out, stands at the top of the list's area.
        const auto firstAtTop = [&] {
            QQuickItem *first = rowNamed(QStringLiteral("Serie 1"));
            // A row under 40 pixels high is treated as not yet laid out, so a zero-height row at
            // the top does not pass.
            if (!first || first->height() < 40)
                return false;
            const qreal top = first->mapToItem(list, QPointF(0, 0)).y();
            // "At the top" means the row starts between 0 and 8 pixels below the list's upper
            // edge.
            return top >= 0 && top <= 8;
        };
        QTRY_VERIFY(firstAtTop());
        // Checked again after another frame, to catch a scroll that happens only after the first
        // layout.
        QVERIFY(waitForFrame(window));
        QVERIFY(firstAtTop());

        // Two series chosen for the group by their chips, then the second series opened.
        const auto chip = [&](const QString &text) -> QQuickItem * {
            // itemsNamed with an empty name returns every item under the filter that has no
            // objectName. A chip is recognised by its text together with having a selected
            // property.
            for (QQuickItem *item : itemsNamed(findByName<QQuickItem>(detail, "seriesFilter"), QString())) {
                if (item->property("text").toString() == text && item->property("selected").isValid())
                    return item;
            }
            return nullptr;
        };
        clickItem(window, chip(QStringLiteral("S1")));
        clickItem(window, chip(QStringLiteral("S3")));
        QTRY_VERIFY(chip(QStringLiteral("S3"))->property("selected").toBool());
        QVERIFY(chip(QStringLiteral("S1"))->property("selected").toBool());
        QVERIFY(waitForFrame(window));
        // Choosing chips must not scroll the list away from its first series, and neither must
        // expanding a row.
        QVERIFY(firstAtTop());
        clickItem(window, rowNamed(QStringLiteral("Serie 2")));
        QTRY_VERIFY(rowNamed(QStringLiteral("Serie 2"))->property("expanded").toBool());
        QVERIFY(waitForFrame(window));
        QVERIFY(firstAtTop());
    }

    // "Gruppe anzeigen", clicked on the overview's target, draws the group over the shots (the
    // line colour appears in the window where it was not) and on the series tab's target too;
    // clicked again, it is gone.
    void groupToggleDrawsTheGroup()
    {
        // Wide, the whole target stands beside the figures within the window.
        window->resize(1280, 800);
        const qint64 id = store(700, "2024-03-05T18:07:00.000", "LG", std::nullopt);
        QQuickItem *detail = openDetailOf(id);
        QVERIFY(detail);
        auto *view = findByName<QQuickItem>(detail, "overviewDiagram");
        QTRY_VERIFY(view->isVisible());
        // The diagram's rectangle in scene coordinates. It is recomputed at each call because
        // layout can still move it.
        const auto sceneArea = [&] { return view->mapRectToScene(QRectF(0, 0, view->width(), view->height())); };
        // The whole diagram must lie inside the window so that the grabbed image covers every
        // pixel it draws.
        QTRY_VERIFY(view->width() > 300 && QRectF(0, 0, window->width(), window->height()).contains(sceneArea()));
        auto *diagram = view->property("diagram").value<TargetDiagram *>();
        auto *toggle = findByName<QQuickItem>(view, "groupToggle");
        QVERIFY(toggle);
        QTRY_VERIFY(toggle->isVisible());
        // The group must be computed (the test expects 20 shots) before the toggle's effect is
        // measured.
        QTRY_COMPARE(diagram->group().shots(), 20);
        QVERIFY(!diagram->drawsGroup());
        QTRY_VERIFY(findByName<QQuickItem>(findByName<QQuickItem>(detail, "groupCard"), "groupOffset")->isVisible());

        // Counts the pixels in the diagram area whose colour is close to the group line colour:
        // the red, green and blue differences must sum to less than 60. For example, differences
        // of 20, 20 and 19 sum to 59 and count, while 20, 20 and 20 do not.
        const auto lineColourPixels = [&] {
            const QImage image = window->grabWindow();
            const QRectF area = sceneArea();
            const QColor line = TargetPainter::groupLineColor();
            int n = 0;
            for (int y = int(area.top()); y < int(area.bottom()); ++y) {
                for (int x = int(area.left()); x < int(area.right()); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += qAbs(c.red() - line.red()) + qAbs(c.green() - line.green()) + qAbs(c.blue() - line.blue()) < 60;
                }
            }
            return n;
        };
        QVERIFY(waitForFrame(window));
        // The baseline must be exactly zero, so the later count of over 100 can only come from the
        // drawn group.
        QCOMPARE(lineColourPixels(), 0);

        clickItem(window, toggle);
        QTRY_VERIFY(diagram->drawsGroup());
        QVERIFY(toggle->property("selected").toBool());
        QTRY_VERIFY(lineColourPixels() > 100);
        // The one choice holds for the series tab's target too, opened and left by its tab buttons.
        auto *tabs = findByName<QQuickItem>(detail, "detailTabs");
        QVERIFY(tabs);
        // Clicks the tab's button and waits until the page reports that tab as current.
        const auto clickTab = [&](int index) {
            QQuickItem *button = nullptr;
            QMetaObject::invokeMethod(tabs, "itemAt", Q_RETURN_ARG(QQuickItem *, button), Q_ARG(int, index));
            clickItem(window, button);
            QTRY_COMPARE(detail->property("currentTab").toInt(), index);
        };
        clickTab(1);
        QTRY_VERIFY(findByName<QQuickItem>(detail, "seriesDiagram"));
        auto *seriesDiagram = findByName<QQuickItem>(detail, "seriesDiagram")->property("diagram").value<TargetDiagram *>();
        // The series tab's diagram follows the choice made on the overview without being toggled
        // itself.
        QVERIFY(seriesDiagram->drawsGroup());
        clickTab(0);

        // The overview's toggle is used again after returning to tab 0. Switching it off must
        // clear the line pixels completely.
        clickItem(window, toggle);
        QTRY_VERIFY(!diagram->drawsGroup());
        QTRY_COMPARE(lineColourPixels(), 0);
    }

    // Without positions there is no target and no group; the overview says why.
    void noGroupWithoutPositions()
    {
        // Without stored positions, the group card shows a note explaining why, and hides the
        // offset, the diagram and the toggle.
        const qint64 id = store(800, "2024-03-05T18:07:00.000", "LP", std::nullopt, false);
        QQuickItem *detail = openDetailOf(id);
        QVERIFY(detail);
        auto *card = findByName<QQuickItem>(detail, "groupCard");
        QVERIFY(card);
        auto *note = findByName<QQuickItem>(card, "groupNote");
        QVERIFY(note);
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(), "Keine Trefferlagen gespeichert – Gruppenanalyse nicht möglich");
        QVERIFY(!findByName<QQuickItem>(card, "groupOffset")->isVisible());
        QVERIFY(!findByName<QQuickItem>(detail, "overviewDiagram")->isVisible());
        QVERIFY(!findByName<QQuickItem>(detail, "groupToggle")->isVisible());
    }

    void deleteAsksFirst()
    {
        const qint64 id = store(500, "2024-03-05T18:07:00.000", "LG", std::nullopt);
        // The list is pushed first so that the detail page has a page to return to once the result
        // is deleted.
        push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        QQuickItem *detail = openDetailOf(id);
        QVERIFY(detail);
        auto *dialog = findByName<QObject>(detail, "deleteDialog");
        QVERIFY(dialog);

        // Dismissed without a choice: nothing is deleted.
        QMetaObject::invokeMethod(findByName<QQuickItem>(detail, "deleteButton"), "clicked");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Closing without answeredYes counts as dismissing the dialog: the result stays and the
        // detail page stays on top.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(waitForFrame(window));
        QCOMPARE(app->provider->scheiben().size(), 1);
        QCOMPARE(stackTop(), detail);

        // "Löschen": the result goes and the page closes.
        QMetaObject::invokeMethod(findByName<QQuickItem>(detail, "deleteButton"), "clicked");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The answer is set as a property before closing, and the dialog's close handling is
        // expected to act on it.
        dialog->setProperty("answeredYes", true);
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(app->provider->scheiben().isEmpty());
        QTRY_VERIFY(stackTop() != detail);
    }

    // The controller's notices reach the window (a handler inside the controller's scope cannot
    // find the window through the attached property; the screen's root item must).
    void noticesReachTheWindow()
    {
        // A file starting with a PDF header line serves as the stored attachment that gets copied.
        const QString source = app->dir.filePath("blatt.pdf");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        const qint64 id = store(600, "2024-03-06T18:07:00.000", "LG", source);
        QQuickItem *detail = openDetailOf(id);
        QVERIFY(detail);
        auto *attachment = detail->findChild<ErgebnisAnhangController *>();
        QVERIFY(attachment);
        // The notice is expected to reach the harness as a kind prefix, a colon and the message
        // naming the copy's file name.
        attachment->saveTo(QUrl::fromLocalFile(app->dir.filePath("kopie.pdf")));
        QTRY_COMPARE(screens->notices(), QStringList{"success:Gespeichert: kopie.pdf"});
    }

    void draggingTheDiagramPansItNotThePage()
    {
        const qint64 id = store(600, "2024-03-05T18:07:00.000", "LG", std::nullopt);
        QQuickItem *detail = openDetailOf(id);
        auto *view = findByName<QQuickItem>(detail, "overviewDiagram");
        QTRY_VERIFY(view->isVisible());
        auto *diagram = view->property("diagram").value<TargetDiagram *>();
        QVERIFY(diagram);
        // The drag is only measured after the automatic zoom has set a scale above 1, so that a
        // later zoom cannot be mistaken for the drag.
        QTRY_VERIFY(diagram->viewScale() > 1.0); // auto zoom has happened
        QVERIFY(waitForFrame(window));
        const QTransform before = diagram->viewTransform();

        // The press starts 40 pixels below the diagram's top, on its horizontal centre, so the
        // drag begins inside the diagram.
        const QPointF start = view->mapToScene(QPointF(view->width() / 2, 40));
        QTest::mousePress(window, Qt::LeftButton, {}, start.toPoint());
        // Ten moves of 6 pixels each, 10 ms apart, give a 60-pixel downward drag.
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(window, (start + QPointF(0, 6 * i)).toPoint(), 10);
        QTest::mouseRelease(window, Qt::LeftButton, {}, (start + QPointF(0, 60)).toPoint());
        // Only more than 20 pixels of vertical translation is required, and the scale in m11 must
        // be unchanged: the drag pans the diagram without zooming it.
        QVERIFY(diagram->viewTransform().dy() > before.dy() + 20);
        QCOMPARE(diagram->viewTransform().m11(), before.m11());
    }

    // Before the stored results have been read the list shows that it is busy, not that it is
    // empty; then the results arrive in one step.
    void busyWhileLoadingThenResults()
    {
        store(300, QStringLiteral("2024-03-01T10:00:00.000"), "LG", std::nullopt);
        store(301, QStringLiteral("2024-03-02T10:00:00.000"), "LG", std::nullopt);
        // The old harness goes first so that only one window and one warning recorder exist at a
        // time.
        screens.reset(); // one window (and warning recorder) at a time
        // A second provider over the same files, not yet loaded, so the screen can be seen in its
        // loading state.
        started = app->reopen(); // nothing read yet
        QVERIFY(started->loading());
        screens = std::make_unique<ScreenHarness>(*started);
        QVERIFY(screens->show());
        window = screens->window();
        QQuickItem *screen = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        QVERIFY(screen);
        auto *busy = findByName<QQuickItem>(screen, "loadingState");
        auto *indicator = findByName<QQuickItem>(screen, "loadingIndicator");
        auto *empty = findByName<QQuickItem>(screen, "emptyState");
        auto *list = findByName<QQuickItem>(screen, "resultList");
        QVERIFY(busy && indicator && empty && list);
        QTRY_VERIFY(busy->isVisible());
        QVERIFY(indicator->property("running").toBool());
        QCOMPARE(findByName<QQuickItem>(screen, "loadingText")->property("text").toString(),
                 "Ergebnisse werden geladen …");
        QVERIFY(!empty->isVisible());
        QVERIFY(waitForFrame(window));

        // The load is started and kept in a variable but not awaited. The QTRY polling spins the
        // event loop, which lets it finish.
        QCoro::Task<void> load = started->loadData();
        QVERIFY(busy->isVisible()); // the list is read on the worker, not in this call
        // Once the two results arrive, the busy state and its indicator stop and the empty state
        // never shows.
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QVERIFY(!busy->isVisible());
        QVERIFY(!indicator->property("running").toBool());
        QVERIFY(!empty->isVisible());
    }
};

// Creates the application object and runs the private slots in declaration order. The moc include
// is needed because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestErgebnisseScreens)
#include "tst_ergebnisse_screens.moc"
