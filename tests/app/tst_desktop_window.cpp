// The main window as a desktop user meets it, at 600 and 1280 units wide: the two-pane results,
// the target beside the figures, the keyboard, the empty list, files from the command line and
// the window's geometry.

#include "app_setup.h"
#include "platform/native_path.h"
#include "ergebnisse_controller.h"
#include "frame_wait.h"
#include "qml_warning_recorder.h"
#include "sync_wait.h"
#include "temp_app.h"
#include "test_support.h"
#include "window_geometry_store.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

template<typename T = QQuickItem>
T *child(QObject *root, const char *name)
{
    return root ? root->findChild<T *>(QLatin1String(name)) : nullptr;
}

QRectF sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestDesktopWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<QmlWarningRecorder> recorder;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    void storeResults(int n)
    {
        for (int i = 0; i < n; ++i)
            SyncWait::run(app->provider->addScheibe(
                addingUp(ResultRecord{makeScheibe(10 + i, QStringLiteral("2024-03-0%1T10:00:00.000").arg(i + 1)), makeSerien(2), makeTreffer(2, 10)})));
    }

    // The main window over a fresh state that loads after the first frame, as at start-up; made
    // checks what the window shows once it is made, before its first frame.
    std::unique_ptr<AppProvider> provider;
    void openMain(int width, QVariantMap properties = {}, const std::function<void()> &made = {})
    {
        provider = app->reopen();
        engine = std::make_unique<QQmlApplicationEngine>();
        AppSetup::registerProvider(*engine, provider.get());
        if (!properties.contains(QStringLiteral("width"))) {
            properties.insert(QStringLiteral("width"), width);
            properties.insert(QStringLiteral("height"), 800);
        }
        AppSetup::loadMainWindow(*engine, properties);
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        if (made)
            made();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    QQuickItem *results() const { return child(window, "ergebnisseScreen"); }
    ErgebnisseController *resultsController() const
    {
        return results()->property("controller").value<ErgebnisseController *>();
    }
    QObject *pageStack() const { return child<QObject>(window, "pageStack"); }
    int depth() const { return pageStack()->property("depth").toInt(); }
    QQuickItem *topPage() const { return pageStack()->property("currentItem").value<QQuickItem *>(); }
    QQuickItem *paneDetail() const
    {
        return child(results(), "detailPane")->property("item").value<QQuickItem *>();
    }
    // The result beside the list is built in the background: these read what is shown now.
    QString paneTitle() const { return paneDetail() ? paneDetail()->property("title").toString() : QString(); }
    std::optional<qint64> paneId() const
    {
        return paneDetail() ? paneDetail()->property("scheibe").value<Scheibe>().id : std::nullopt;
    }
    qsizetype builtPages() const
    {
        return child(results(), "detailPane")->findChildren<QQuickItem *>(QStringLiteral("ergebnisDetailScreen")).size();
    }

    int pagesShown = 0;
    int pagesShownIncomplete = 0;

public Q_SLOTS:
    // Each page the pane beside the list shows, looked at the moment it is shown.
    void paneShowsPage()
    {
        QQuickItem *page = paneDetail();
        if (!page)
            return;
        ++pagesShown;
        const QObject *pageController = page->property("controller").value<QObject *>();
        if (pageController->property("loading").toBool() || !child(page, "overviewDiagram")->isVisible())
            ++pagesShownIncomplete;
    }

private Q_SLOTS:
    void initTestCase() { AppSetup::configureApplication(*QCoreApplication::instance()); }

    void init()
    {
        app = std::make_unique<TempApp>();
        recorder = std::make_unique<QmlWarningRecorder>();
        window = nullptr;
    }

    void cleanup()
    {
        // The bindings and layout the last step started have run once a frame is drawn; pending
        // deletions once they are delivered. Then the warnings are complete.
        if (window)
            QVERIFY(waitForFrame(window));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList warnings = recorder->warnings();
        engine.reset();
        provider.reset();
        recorder.reset();
        app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void twoPanesOnlyWhenWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("600") << 600;
        QTest::newRow("1280") << 1280;
    }

    void twoPanesOnlyWhenWide()
    {
        QFETCH(int, width);
        const bool wide = width >= 900;
        storeResults(3);
        openMain(width);
        QTRY_COMPARE(provider->scheibenCount(), 3);
        QQuickItem *screen = results();
        QVERIFY(screen);
        QTRY_COMPARE(screen->property("twoPane").toBool(), wide);
        QQuickItem *listPane = child(screen, "listPane");
        QCOMPARE(listPane->width(), wide ? 460.8 : qreal(width));

        QQuickItem *detail = nullptr;
        if (wide) {
            // The newest result is shown beside the list at once, without a page of its own.
            QTRY_VERIFY(paneDetail());
            detail = paneDetail();
            QCOMPARE(detail->objectName(), QStringLiteral("ergebnisDetailScreen"));
            QCOMPARE(resultsController()->selectedRow(), 0);
            QCOMPARE(detail->property("title").toString(), QStringLiteral("LG  ·  03.03.2024"));
            // Shown only once complete: its series are read, its target has its shots.
            QVERIFY(!detail->property("controller").value<QObject *>()->property("loading").toBool());
            QVERIFY(child(detail, "overviewDiagram")->isVisible());
            QVERIFY(!child(detail, "backButton")->isVisible());
            QCOMPARE(depth(), 1);
            QTRY_VERIFY(sceneRect(detail).left() >= sceneRect(listPane).right());
        } else {
            QVERIFY(!paneDetail());
            QMetaObject::invokeMethod(screen, "openDetail", Q_ARG(QVariant, 0));
            QTRY_COMPARE(depth(), 2);
            detail = topPage();
        }

        // Übersicht: the whole target in view; when wide beside the figures, as large as the
        // visible height allows.
        // The page lays itself out before the frame that shows it: each check waits for the
        // layout it describes, never for a first size.
        auto *diagram = child(detail, "overviewDiagram");
        auto *overview = child(detail, "overviewTab");
        auto *info = child(detail, "infoColumn");
        QTRY_VERIFY(diagram->isVisible());
        const auto geometry = [&] {
            return QStringLiteral("diagram %1 info %2 overview %3x%4")
                .arg(QDebug::toString(sceneRect(diagram)), QDebug::toString(sceneRect(info)))
                .arg(overview->width())
                .arg(overview->height());
        };
        QTRY_VERIFY2(diagram->width() > 0 && diagram->width() == diagram->height(), qPrintable(geometry()));
        if (wide) {
            QTRY_VERIFY2(sceneRect(diagram).left() >= sceneRect(info).right(), qPrintable(geometry()));
            QTRY_VERIFY2(qAbs(sceneRect(diagram).top() - sceneRect(info).top()) < 1, qPrintable(geometry()));
            QTRY_VERIFY2(diagram->height() <= overview->height() - 32 + 0.5, qPrintable(geometry()));
            QTRY_VERIFY2(sceneRect(diagram).bottom() <= window->height(), qPrintable(geometry()));
            // Not a stamp: 1280 − list − figures leaves 450.
            QTRY_VERIFY2(diagram->width() >= 440, qPrintable(geometry()));
            QTRY_VERIFY(overview->property("contentHeight").toReal() <= overview->height() + 0.5);
        } else {
            // Narrow: as before, the target as wide as the column, below the figures.
            QTRY_COMPARE(diagram->width(), overview->width() - 32);
            QTRY_VERIFY2(sceneRect(diagram).top() >= sceneRect(info).bottom(), qPrintable(geometry()));
        }

        // The series tab is made when it is first shown, not with the page.
        QVERIFY(!child(detail, "serienTabLoader")->property("active").toBool());
        // Serien: when wide, the target left of the series.
        detail->setProperty("currentTab", 1);
        QTRY_VERIFY(child(detail, "seriesDiagram") && child(detail, "seriesList"));
        auto *seriesDiagram = child(detail, "seriesDiagram");
        auto *seriesList = child(detail, "seriesList");
        QTRY_VERIFY(seriesDiagram->isVisible() && seriesList->property("count").toInt() == 2);
        if (wide) {
            QTRY_VERIFY2(seriesDiagram->width() > 300, qPrintable(QString::number(seriesDiagram->width()) + " " + QString::number(detail->width()) + "x" + QString::number(detail->height())));
            QTRY_VERIFY2(sceneRect(seriesList).left() >= sceneRect(seriesDiagram).right(),
                         qPrintable(QStringLiteral("%1 %2").arg(sceneRect(seriesList).left()).arg(sceneRect(seriesDiagram).right())));
            QTRY_VERIFY(sceneRect(seriesDiagram).bottom() <= window->height());
        } else {
            QTRY_COMPARE(seriesDiagram->width(), 300.0);
            QTRY_VERIFY2(sceneRect(seriesList).top() >= sceneRect(seriesDiagram).bottom(),
                         qPrintable(QStringLiteral("%1 %2").arg(sceneRect(seriesList).top()).arg(sceneRect(seriesDiagram).bottom())));
        }
    }

    // The pane beside the list follows quick selections to the last one, drops a page on its way
    // when the selection returns, and never shows a deleted result while the next one is built.
    void paneFollowsQuickSelections()
    {
        storeResults(4);
        openMain(1280);
        ErgebnisseController *controller = resultsController();
        QTRY_COMPARE(paneTitle(), QStringLiteral("LG  ·  04.03.2024"));
        QVERIFY(waitForFrame(window));
        // A page takes the place of the one shown only once it is complete: its series read, its
        // target with the shots, never a page without them for a frame.
        pagesShown = pagesShownIncomplete = 0;
        QVERIFY(connect(child(results(), "detailPane"), SIGNAL(itemChanged()), this, SLOT(paneShowsPage())));

        controller->moveSelection(1);
        controller->moveSelection(1);
        controller->moveSelection(1);
        QTRY_COMPARE(paneTitle(), QStringLiteral("LG  ·  01.03.2024"));
        QTRY_COMPARE(builtPages(), 1);
        QVERIFY(pagesShown >= 1);
        QCOMPARE(pagesShownIncomplete, 0);

        controller->moveSelection(-1);
        controller->moveSelection(1);
        QVERIFY(waitForFrame(window));
        QVERIFY(waitForFrame(window));
        QCOMPARE(paneTitle(), QStringLiteral("LG  ·  01.03.2024"));
        QTRY_COMPARE(builtPages(), 1);

        // Deleted: at once no longer shown, then the card that took its place.
        const qint64 deleted = controller->selectedId();
        SyncWait::run(provider->deleteScheibe(deleted));
        QVERIFY(paneId() != std::optional(deleted));
        QTRY_COMPARE(paneTitle(), QStringLiteral("LG  ·  02.03.2024"));
        QCOMPARE(paneId(), std::optional(controller->selectedId()));
        controller->moveSelection(-1);
        QMetaObject::invokeMethod(window, "showDestination", Q_ARG(QVariant, QStringLiteral("Einstellungen")));
        QVERIFY(waitForFrame(window));
        QVERIFY(waitForFrame(window));
        engine.reset();
        window = nullptr; // gone with the engine, also when the check below fails
        QVERIFY2(recorder->warnings().isEmpty(), qPrintable(recorder->warnings().join(QLatin1Char('\n'))));
    }

    void keyboardMovesAndOpens_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("600") << 600;
        QTest::newRow("1280") << 1280;
    }

    void keyboardMovesAndOpens()
    {
        QFETCH(int, width);
        const bool wide = width >= 900;
        storeResults(3);
        openMain(width);
        QTRY_COMPARE(provider->scheibenCount(), 3);
        ErgebnisseController *controller = resultsController();
        QQuickItem *list = child(results(), "resultList");
        QTRY_VERIFY(list->hasActiveFocus());

        if (!wide) {
            QCOMPARE(controller->selectedRow(), -1);
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(controller->selectedRow(), 1);
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_COMPARE(depth(), 2);
            QCOMPARE(topPage()->property("title").toString(), QStringLiteral("LG  ·  02.03.2024"));
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_COMPARE(depth(), 1);
            QTRY_VERIFY(list->hasActiveFocus());
            QTest::keyClick(window, Qt::Key_Up);
            QCOMPARE(controller->selectedRow(), 0);
            QTest::keyClick(window, Qt::Key_Enter);
            QTRY_COMPARE(depth(), 2);
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
            QTRY_COMPARE(depth(), 1);
        } else {
            QTRY_COMPARE(controller->selectedRow(), 0);
            QTest::keyClick(window, Qt::Key_Down);
            QCOMPARE(controller->selectedRow(), 1);
            QTRY_COMPARE(paneTitle(), QStringLiteral("LG  ·  02.03.2024"));
            QCOMPARE(depth(), 1);
            // Escape closes the result beside the list; the arrows bring one back.
            QTest::keyClick(window, Qt::Key_Escape);
            QCOMPARE(controller->selectedId(), -1);
            QTRY_VERIFY(!paneDetail());
            QVERIFY(child(results(), "noSelectionText")->isVisible());
            QTest::keyClick(window, Qt::Key_Down);
            QTRY_COMPARE(paneTitle(), QStringLiteral("LG  ·  03.03.2024"));
            // Enter takes the keyboard into the result.
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY(window->activeFocusItem() && paneDetail()->isAncestorOf(window->activeFocusItem()));
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(list->hasActiveFocus());
            QTest::keyClick(window, Qt::Key_Down);
        }

        // Delete asks first; Escape answers no.
        const int before = provider->scheibenCount();
        QVERIFY(controller->selectedId() >= 0);
        auto *dialog = child<QObject>(results(), "listDeleteDialog");
        QTest::keyClick(window, Qt::Key_Delete);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(provider->scheibenCount(), before);
        QTRY_VERIFY(list->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Delete);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Return); // Enter accepts
        QTRY_COMPARE(provider->scheibenCount(), before - 1);
        if (wide)
            QTRY_COMPARE(paneId(), std::optional(controller->selectedId()));

        // Ctrl+F shows the filter row.
        QVERIFY(!child(results(), "filterRow")->isVisible());
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(child(results(), "filterRow")->isVisible());

        // Window-wide keys: manual entry (Escape stays in the form, Alt+Left goes back), settings,
        // file import.
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(topPage()->objectName(), QStringLiteral("ergebnisErfassenScreen"));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitForFrame(window)); // the key has been handled; the form stays
        QCOMPARE(depth(), 2);
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(depth(), 1);
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(window->title(), QStringLiteral("Einstellungen – Ringfolio"));
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(window->title(), QStringLiteral("Datei öffnen – Ringfolio"));
    }

    void drawerEntriesByKeyboard()
    {
        openMain(1280);
        QMetaObject::invokeMethod(child<QObject>(window, "navigationDrawer"), "open");
        QQuickItem *entries = child(window, "drawerEntries");
        QTRY_VERIFY(entries->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(window->title(), QStringLiteral("Statistik – Ringfolio"));
    }

    void emptyListLeadsOn()
    {
        openMain(1280);
        QQuickItem *screen = results();
        QTRY_VERIFY(child(screen, "emptyHint") && child(screen, "emptyHint")->isVisible());
        QCOMPARE(child(screen, "emptyHint")->property("text").toString(),
                 QStringLiteral("PDF-Datei hierher ziehen, eine Datei öffnen oder ein Ergebnis erfassen"));
        QVERIFY(!screen->property("twoPane").toBool());
        // Real clicks: the list behind the empty state must not take them.
        clickItem(window, child(screen, "emptyAddButton"));
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(topPage()->objectName(), QStringLiteral("ergebnisErfassenScreen"));
        QMetaObject::invokeMethod(topPage(), "close");
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(!pageStack()->property("busy").toBool());
        clickItem(window, child(screen, "emptyOpenFileButton"));
        QTRY_COMPARE(window->title(), QStringLiteral("Datei öffnen – Ringfolio"));

        // Filtered away is not empty: no invitation then.
        storeResults(1);
        SyncWait::run(provider->loadData());
        provider->setFilterDiscipline(QStringLiteral("LP"));
        QMetaObject::invokeMethod(child<QObject>(window, "mainScreen"), "showDestination",
                                  Q_ARG(QVariant, QStringLiteral("Ergebnisse")));
        QTRY_VERIFY(results());
        QTRY_VERIFY(child(results(), "emptyText")->isVisible());
        QVERIFY(!child(results(), "emptyHint")->isVisible());
    }

    // A damaged database does not pass for an empty one: the list says why, with the file's path,
    // and "Erneut versuchen" reads it again once it is whole.
    void damagedDatabaseSaysWhy()
    {
        for (int i = 0; i < 60; ++i)
            SyncWait::run(app->provider->addScheibe(addingUp(ResultRecord{makeScheibe(100 + i), makeSerien(4), makeTreffer(4, 10)})));
        app->provider.reset();
        QFile file(app->databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        QVERIFY(file.resize(whole.size() / 2));
        file.close();

        openMain(1280);
        QQuickItem *screen = results();
        QTRY_VERIFY(child(screen, "loadErrorState")->isVisible());
        const QString text = child(screen, "loadErrorText")->property("text").toString();
        QVERIFY2(text.contains(app->databasePath()) && text.contains(QStringLiteral("beschädigt")), qPrintable(text));
        QVERIFY(!child(screen, "emptyText")->isVisible());
        QVERIFY(!child(screen, "emptyHint")->isVisible());
        // The log keeps the reason too; that line is expected here.
        QCOMPARE(recorder->warnings().size(), 1);
        QVERIFY(recorder->warnings().first().contains(QStringLiteral("beschädigt")));
        recorder->clear();

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole);
        file.close();
        clickItem(window, child(screen, "retryLoadButton"));
        QTRY_COMPARE(resultsController()->model()->resultCount(), 60);
        QTRY_VERIFY(!child(screen, "loadErrorState")->isVisible());
    }

    // Saving the login "admin" adds the drawer entry "Admin" above "Einstellungen": the window stays
    // on the settings screen, the same one, so its notice of the save is seen.
    void savingAdminLoginStaysOnTheSettings()
    {
        openMain(1280);
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(window->title(), QStringLiteral("Einstellungen – Ringfolio"));
        QQuickItem *settings = child<QObject>(window, "screenLoader")->property("item").value<QQuickItem *>();
        QVERIFY(settings);
        auto *login = child<QObject>(settings, "apiLoginField")->property("field").value<QQuickItem *>();
        clickItem(window, login);
        QTRY_VERIFY(login->hasActiveFocus());
        typeText(window, QStringLiteral("admin"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(provider->isAdmin());
        QTRY_COMPARE(child<QObject>(window, "drawerEntries")->property("count").toInt(), 8);
        QVERIFY(waitForFrame(window));
        QCOMPARE(window->title(), QStringLiteral("Einstellungen – Ringfolio"));
        QCOMPARE(child<QObject>(window, "screenLoader")->property("item").value<QQuickItem *>(), settings);
        QTRY_VERIFY(child<QObject>(settings, "saveButton")->property("text").toString() == QStringLiteral("Gespeichert"));
    }

    // A result entered by hand: after "Speichern" the pane beside the list shows it.
    void manualEntryShowsTheNewResult()
    {
        storeResults(2);
        openMain(1280);
        QTRY_VERIFY(paneId().has_value());
        const qint64 before = *paneId();
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(depth(), 2);
        QQuickItem *form = topPage();
        QTRY_VERIFY(!pageStack()->property("busy").toBool());
        auto *total = child(form, "resultField");
        clickItem(window, total);
        QTRY_VERIFY(total->hasActiveFocus());
        typeText(window, QStringLiteral("385"));
        QTest::keyClick(window, Qt::Key_Return); // Enter in the field saves, as "Speichern" does
        QTRY_COMPARE(depth(), 1);
        QTRY_COMPARE(provider->scheibenCount(), 3);
        const qint64 stored = *provider->scheiben().first().id; // the newest: just now
        QVERIFY(stored != before);
        QTRY_COMPARE(paneId(), std::optional<qint64>(stored));
        QCOMPARE(resultsController()->selectedId(), stored);
    }

    // A save that fails after the page was left still tells the user, on the window.
    void manualEntryFailureAfterLeavingIsShown()
    {
        openMain(1280);
        QTRY_VERIFY(!provider->loading());
        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(depth(), 2);
        QPointer<QQuickItem> form = topPage();
        QTRY_VERIFY(!pageStack()->property("busy").toBool());
        auto *total = child(form, "resultField");
        clickItem(window, total);
        QTRY_VERIFY(total->hasActiveFocus());
        typeText(window, QStringLiteral("385"));

        // Another program holds the database while the result is written, and then refuses it.
        {
            QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
            blocker.setDatabaseName(app->databasePath());
            QVERIFY(blocker.open());
            QSqlQuery query(blocker);
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON scheiben "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
            QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QTest::keyClick(window, Qt::Key_Return); // saves
            QTRY_VERIFY(form->property("controller").value<QObject *>()->property("saving").toBool());
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
            QTRY_VERIFY(form.isNull());
            QVERIFY(query.exec(QStringLiteral("COMMIT")));
            query.finish();
            blocker.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
        QObject *notice = child<QObject>(window, "noticeBar");
        QVERIFY(notice);
        QTRY_VERIFY(notice->property("text").toString().startsWith(QStringLiteral("Fehler beim Speichern: ")));
        QCOMPARE(notice->property("kind").toString(), QStringLiteral("error"));
        QCOMPARE(provider->scheibenCount(), 0);
        // The refused write is in the log too; that line is expected here.
        QCOMPARE(recorder->warnings().size(), 1);
        QVERIFY(recorder->warnings().first().contains(QStringLiteral("refused")));
        recorder->clear();
    }

    // At text size 22 the overview holds: no label is cut, the Scheiben-ID stays on one line, and
    // the target beside the figures keeps a usable size (or goes below them).
    void largeTextOverviewHolds_data() { twoPanesOnlyWhenWide_data(); }

    void largeTextOverviewHolds()
    {
        QFETCH(int, width);
        Scheibe s = makeScheibe(0x7FFFFFF1, QStringLiteral("2024-03-01T10:00:00.000"));
        s.shooterClass = QStringLiteral("Schützenklasse Herren II");
        SyncWait::run(app->provider->addScheibe(addingUp(ResultRecord{s, makeSerien(2), makeTreffer(2, 10)})));
        SyncWait::run(app->provider->updateSettings(app->provider->settings().copyWith({.fontSize = 22.0})));
        openMain(width);
        QTRY_COMPARE(provider->scheibenCount(), 1);
        QQuickItem *detail = nullptr;
        if (width >= 900) {
            QTRY_VERIFY(paneDetail());
            detail = paneDetail();
        } else {
            QTRY_VERIFY(resultsController()->model()->resultCount() == 1);
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_COMPARE(depth(), 2);
            QTRY_VERIFY(!pageStack()->property("busy").toBool());
            detail = topPage();
        }
        auto *diagram = child(detail, "overviewDiagram");
        auto *info = child(detail, "infoColumn");
        QTRY_VERIFY2(diagram->isVisible() && diagram->width() >= 320 && diagram->width() == diagram->height(),
                     qPrintable(QStringLiteral("%1 x %2").arg(diagram->width()).arg(diagram->height())));
        QVERIFY(waitForFrame(window));
        QList<QQuickItem *> items{info};
        for (qsizetype i = 0; i < items.size(); ++i)
            items += items[i]->childItems();
        int labels = 0;
        for (QQuickItem *item : std::as_const(items)) {
            if (!item->inherits("QQuickText") || !item->isVisible())
                continue;
            ++labels;
            QVERIFY2(!item->property("truncated").toBool(), qPrintable(item->property("text").toString()));
            if (item->property("text").toString() == QStringLiteral("0x7FFFFFF1"))
                QCOMPARE(item->property("lineCount").toInt(), 1);
        }
        QVERIFY(labels >= 10);
    }

    void commandLineFilesAreImported()
    {
        const QList<QUrl> files = AppSetup::startupFiles(
            {QStringLiteral("ringfolio"), QStringLiteral("--unbekannt"), QStringLiteral("lg_matrix_ring.pdf")},
            samplesDir());
        QCOMPARE(files, QList<QUrl>{QUrl::fromLocalFile(QDir(samplesDir()).filePath("lg_matrix_ring.pdf"))});
        QVERIFY(AppSetup::startupFiles({QStringLiteral("ringfolio")}, samplesDir()).isEmpty());
        // A name that is not UTF-8 reaches the import as the URL of its bytes, the rest as before.
        const QByteArray latin1 = QFile::encodeName(samplesDir()) + '/' + latin1SheetName();
        const char *const argv[] = {"ringfolio", "--unbekannt", latin1.constData(), "lg_matrix_ring.pdf"};
        const QList<QUrl> native = AppSetup::startupFiles(AppSetup::commandLine(4, argv), samplesDir());
        QCOMPARE(native.size(), 2);
        QCOMPARE(NativePath::fromUrl(native.at(0)), latin1);
        QCOMPARE(native.at(1), files.first());

        // The window opens on the screen that shows the import, not on the list first.
        openMain(1280, {{QStringLiteral("startupFiles"), QVariantList{files.first()}}}, [&] {
            QCOMPARE(window->title(), QStringLiteral("Datei öffnen – Ringfolio"));
            QVERIFY(!window->findChild<QObject *>(QStringLiteral("resultList")));
        });
        QTRY_COMPARE(provider->scheibenCount(), 1);
        QCOMPARE(window->title(), QStringLiteral("Datei öffnen – Ringfolio"));
    }

    // What the store read from the preference file is where the window opens; what the user makes
    // of it is written back.
    void geometryRoundTripsThroughThePreferences()
    {
        auto settings = [&] { return std::make_unique<QSettings>(app->preferencesPath(), QSettings::IniFormat); };
        // Within the (small) screen of the test platform, so nothing needs fitting.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect stored = screen.adjusted(10, 10, -20, -20);
        WindowGeometryStore(settings()).save({stored, false});
        WindowGeometryStore store(settings());
        openMain(0, store.initialProperties());
        QCOMPARE(window->geometry(), stored);
        store.track(window);
        window->resize(stored.size() - QSize(30, 40));
        QTRY_COMPARE(store.tracked().normal.size(), stored.size() - QSize(30, 40));
        store.saveTracked();
        QCOMPARE(WindowGeometryStore(settings()).load()->normal, QRect(stored.topLeft(), stored.size() - QSize(30, 40)));
        QCOMPARE(WindowGeometryStore(settings()).load()->maximized, false);
        // The settings service reads the same file undisturbed.
        QCOMPARE(app->reopen()->settings().fontSize, provider->settings().fontSize);
    }
};

QTEST_MAIN(TestDesktopWindow)
#include "tst_desktop_window.moc"
