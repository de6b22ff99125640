/*
 * GUI tests that drive the settings screen and the result detail screen in a real Quick window,
 * using mouse and key events, and check the outcome through the app provider and the harness's
 * notices. Each test function gets a fresh TempApp, with its data loaded, and a new ScreenHarness
 * window of 600 by 1500 pixels from init. Cleanup closes the harness and fails the test if any
 * warnings were collected. Pages are opened through push, which waits until the stack is no longer
 * busy. Clicks wait for a swapped frame first, so they land where the items were last laid out.
 */
#include "app_setup.h"
#include "frame_wait.h"
#include "screen_harness.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Imports the statically linked QML plugin, so the qrc screens below can resolve the module's
// types.
Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

const QString settingsUrl = QStringLiteral("qrc:/Ringfolio/screens/einstellungen/EinstellungenScreen.qml");
const QString detailUrl = QStringLiteral("qrc:/Ringfolio/screens/ergebnisse/ErgebnisDetailScreen.qml");

// Items made by repeaters and loaders are found through the visual tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // A null root yields null, so nested calls such as findItem(findItem(a, "x"), "y") return null
    // rather than crash when the outer name is missing.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // The search is depth-first in childItems order, so when several items share a name, as the
    // cards' "deleteOption" items do, the first one in that order is returned.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *contentOf(QObject *popup)
{
    // Dialog content is searched from the popup's contentItem property, not from the screen that
    // declares the dialog.
    return popup->property("contentItem").value<QQuickItem *>();
}

// QTest has no keyClicks for a QWindow.
void typeText(QWindow *window, const QString &text)
{
    // Each character is sent as one key click of its Latin-1 code; the texts typed here are plain
    // digits, letters and dots.
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

QPoint centreOf(QQuickItem *item)
{
    // The item's own centre is mapped to scene coordinates and rounded to whole pixels; an item
    // 100 by 40 placed at scene (10, 20) gives (60, 40).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Each test slot runs between init and cleanup, so app, screens and window are rebuilt for every
// test.
class TestEinstellungenScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<ScreenHarness> screens;
    // Borrowed from the harness: valid only from init until screens is reset in cleanup.
    QQuickWindow *window = nullptr;

    // Dereferences app, so it may be called only after init has created it.
    AppProvider &provider() { return *app->provider; }

    QQuickItem *push(const QString &url, const QVariantMap &properties = {})
    {
        QQuickItem *page = screens->push(url, properties);
        // A stack view takes no input while a page slides in.
        QObject *stack = window->property("stack").value<QObject *>();
        // QTRY_VERIFY returns from the function it sits in, and push returns a value, so the macro
        // runs inside a void lambda; on a timeout the failure is recorded and the page is still
        // returned.
        [&] { QTRY_VERIFY(!stack->property("busy").toBool()); }();
        return page;
    }

    // Entries carry their kind as a prefix, as in "error:Wert bereits vorhanden".
    QStringList notices() const { return screens->notices(); }

    // Layouts place rebuilt items when the next frame is prepared: positions count after it.
    void waitForFrame()
    {
        // The spy is connected before the update is requested, so the swap cannot happen unseen.
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        QVERIFY(swapped.wait());
    }

    void click(QQuickItem *item)
    {
        // A failed wait only ends waitForFrame; the click below is still sent.
        waitForFrame();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
    }

private Q_SLOTS:
    void initTestCase() { AppSetup::configureApplication(*QCoreApplication::instance()); }

    void init()
    {
        // The provider lives inside the TempApp, so it must exist and have its data loaded before
        // the harness is built on it.
        app = std::make_unique<TempApp>();
        SyncWait::run(provider().loadData());
        screens = std::make_unique<ScreenHarness>(provider(), QSize(600, 1500));
        QVERIFY(screens->show());
        window = screens->window();
    }

    void cleanup()
    {
        // The warnings are checked only after both resets, so a failing check still tears the app
        // down before the next test.
        const QStringList warnings = screens->close();
        screens.reset();
        app.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Both tabs load; the two developer switches show only in developer mode and keep their
    // values; the password shows as dots until the eye is pressed.
    void allgemeinTab()
    {
        QQuickItem *screen = push(settingsUrl);
        QVERIFY(screen);
        QQuickItem *edit = findItem(screen, "devModeEditSwitch");
        QQuickItem *duplicates = findItem(screen, "devModeAllowDuplicatesSwitch");
        QVERIFY(edit && duplicates);
        // The save button appears once the screen has loaded; until then visibility checks mean
        // nothing.
        QTRY_VERIFY(findItem(screen, "saveButton")->isVisible());
        QVERIFY(!edit->isVisible() && !duplicates->isVisible());

        // Space on the focused switch (scrolled into view) switches at once.
        findItem(screen, "devModeSwitch")->property("toggle").value<QQuickItem *>()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(provider().devMode());
        QTRY_VERIFY(edit->isVisible() && duplicates->isVisible());
        click(edit->property("toggle").value<QQuickItem *>());
        QTRY_VERIFY(provider().devModeEdit());
        // Turning developer mode off hides the edit switch but leaves devModeEdit stored as true;
        // turning the mode back on through the provider shows the switch still checked.
        click(findItem(screen, "devModeSwitch")->property("toggle").value<QQuickItem *>());
        QTRY_VERIFY(!edit->isVisible());
        QVERIFY(provider().devModeEdit());
        SyncWait::run(provider().setDevMode(true));
        QTRY_VERIFY(edit->isVisible());
        QVERIFY(edit->property("toggle").value<QQuickItem *>()->property("checked").toBool());

        QQuickItem *password = findItem(screen, "apiPasswordField")->property("field").value<QQuickItem *>();
        QCOMPARE(password->property("echoMode").toInt(), 2); // TextInput.Password
        QMetaObject::invokeMethod(findItem(screen, "passwordEye"), "clicked");
        // 0 is TextInput.Normal, so the eye button switches the field to readable text.
        QCOMPARE(password->property("echoMode").toInt(), 0);

        // The swatch is empty while the text is not six hex digits.
        QQuickItem *row = findItem(screen, "targetFillColorRow");
        QQuickItem *field = row->property("field").value<QQuickItem *>();
        QQuickItem *swatch = findItem(row, "swatch");
        // The default fill is 00A078. Backspace leaves "00A07", five digits, so the swatch becomes
        // transparent; typing 9 gives "00A079".
        QCOMPARE(swatch->property("color").value<QColor>(), QColor(0x00, 0xA0, 0x78));
        field->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Backspace);
        QTRY_COMPARE(swatch->property("color").value<QColor>().alpha(), 0);
        QTest::keyClick(window, Qt::Key_9);
        QTRY_COMPARE(swatch->property("color").value<QColor>(), QColor(0x00, 0xA0, 0x79));

        // Enter in a field saves; "Gespeichert" follows.
        QTest::keyClick(window, Qt::Key_Return);
        // The stored value is ARGB with an alpha of FF in front: 00A079 becomes 0xFF00A079.
        QTRY_COMPARE(provider().settings().targetFillColor, qint64(0xFF00A079));
        QTRY_COMPARE(findItem(screen, "saveButton")->property("text").toString(), QStringLiteral("Gespeichert"));
    }

    // A colour that is not six hex digits blocks the save: the field is marked, a red notice names
    // it, nothing is stored and the button never says "Gespeichert".
    void invalidColourBlocksTheSave()
    {
        QQuickItem *screen = push(settingsUrl);
        QVERIFY(screen);
        // A snapshot taken before editing, to prove later that the refused save stored nothing.
        const AppSettings before = provider().settings();
        QQuickItem *row = findItem(screen, "shotColor10Row");
        QQuickItem *field = row->property("field").value<QQuickItem *>();
        QTRY_VERIFY(findItem(screen, "saveButton")->isVisible());
        QVERIFY(!findItem(row, "invalidMark")->isVisible());
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Ctrl+A selects the whole text, so the typed text replaces it instead of being appended.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("ZZZ"));
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("ZZZ"));
        QTRY_VERIFY(findItem(row, "invalidMark")->isVisible());
        click(findItem(screen, "saveButton"));
        QTRY_COMPARE(notices(), QStringList{QStringLiteral(
            "error:Nicht gespeichert: ungültige Farbe bei „Treffer Ring 10“ (sechs Hex-Ziffern, z. B. 00A078)")});
        QVERIFY(findItem(screen, "saveButton")->property("text").toString() != QStringLiteral("Gespeichert"));
        QCOMPARE(provider().settings().shotColor10, before.shotColor10);
        // The refused text stays in the field, so the user can correct it in place.
        QCOMPARE(field->property("text").toString(), QStringLiteral("ZZZ"));

        // Mended, it saves.
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("112233"));
        QTRY_VERIFY(!findItem(row, "invalidMark")->isVisible());
        click(findItem(screen, "saveButton"));
        // "112233" is stored as 0xFF112233.
        QTRY_COMPARE(provider().settings().shotColor10, qint64(0xFF112233));
        QTRY_COMPARE(findItem(screen, "saveButton")->property("text").toString(), QStringLiteral("Gespeichert"));
    }

    // Ctrl+S saves "Allgemein"; a new text size reaches the whole application at once.
    void ctrlSSaves()
    {
        QQuickItem *screen = push(settingsUrl);
        QObject *controller = screen->property("controller").value<QObject *>();
        // The value is set on the screen's controller directly, not through a control; the label
        // shows it with one decimal.
        controller->setProperty("fontSize", 18.0);
        QCOMPARE(findItem(screen, "fontSizeText")->property("text").toString(), QStringLiteral("18.0"));
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(provider().settings().fontSize, 18.0);
        // The preview's pixel size is 18 × 18 / 14 = 23.14, which qRound makes 23.
        QCOMPARE(findItem(screen, "preview")->property("font").value<QFont>().pixelSize(), qRound(18 * 18 / 14.0));
    }

    // "Hinzufügen" asks for a name: Enter adds, Escape cancels, a duplicate is refused.
    void addDialog()
    {
        QQuickItem *screen = push(settingsUrl);
        // Tab index 1 holds the cards of choice lists.
        screen->setProperty("currentTab", 1);
        QQuickItem *card = findItem(screen, "disciplineCard");
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(findItem(findItem(screen, "shooterCard"), "deleteOption")->isVisible(), false);
        QVERIFY(findItem(card, "deleteOption")->isVisible());
        // The add dialog is reached through the screen's "auswahlwerte" object, not found in the
        // visual tree.
        QObject *dialog = screen->property("auswahlwerte").value<QObject *>()->property("addDialog").value<QObject *>();

        click(findItem(card, "addButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Disziplin hinzufügen"));
        QTRY_VERIFY(findItem(contentOf(dialog), "optionField")->hasActiveFocus());
        typeText(window, QStringLiteral("KK"));
        QTest::keyClick(window, Qt::Key_Return);
        // The list starts as LG, LP; the new entry is appended at the end.
        QTRY_COMPARE(provider().settings().disciplineOptions, (QStringList{"LG", "LP", "KK"}));
        QTRY_VERIFY(!dialog->property("visible").toBool());

        click(findItem(card, "addButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(findItem(contentOf(dialog), "optionField")->hasActiveFocus());
        typeText(window, QStringLiteral("XX"));
        // Escape closes without adding; the unchanged list after the duplicate attempt shows that
        // "XX" was never stored.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());

        click(findItem(card, "addButton"));
        QTRY_VERIFY(findItem(contentOf(dialog), "optionField")->hasActiveFocus());
        typeText(window, QStringLiteral("LG"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(notices(), QStringList{"error:Wert bereits vorhanden"});
        QCOMPARE(provider().settings().disciplineOptions, (QStringList{"LG", "LP", "KK"}));
    }

    // A row moves only when dragged by its handle; the new first entry is the default.
    void dragByHandleInAView()
    {
        // This test builds its own QQuickView instead of the harness stack, and the provider is
        // registered on that view's engine.
        screens->close();
        QQuickView view;
        AppSetup::registerProvider(*view.engine(), app->provider.get());
        // The root item is sized to the view, 600 by 900.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(600, 900);
        view.setSource(QUrl(settingsUrl));
        QVERIFY(view.rootObject());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.rootObject()->setProperty("currentTab", 1);
        QQuickItem *card = findItem(view.rootObject(), "disciplineCard");
        QTRY_VERIFY(card->isVisible());
        // Pressed where the row and its handle are drawn: after a frame, the tab is laid out.
        QVERIFY(TestSupport::waitForFrame(&view));
        QQuickItem *first = findItem(card, "optionRow0");
        QVERIFY(first);
        QTRY_VERIFY(first->height() > 0 && findItem(first, "dragHandle")->width() > 0);

        // Pressed on the entry's text: nothing moves.
        QPoint from = first->mapToScene(QPointF(24, 28)).toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        // Eight moves of 10 pixels, 80 in all, so the drag handling sees steady motion rather than
        // one jump.
        for (int dy = 10; dy <= 80; dy += 10)
            QTest::mouseMove(&view, from + QPoint(0, dy));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(0, 80));
        // A move is asked for on release, at once; a frame later the order must stand as it was.
        QVERIFY(TestSupport::waitForFrame(&view));
        QCOMPARE(provider().settings().disciplineOptions, (QStringList{"LG", "LP"}));

        from = centreOf(findItem(first, "dragHandle"));
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        // Dragging the first row's handle down 70 pixels in seven steps swaps the two entries, so
        // LP becomes first and therefore the default.
        for (int dy = 10; dy <= 70; dy += 10)
            QTest::mouseMove(&view, from + QPoint(0, dy));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(0, 70));
        QTRY_COMPARE(provider().settings().disciplineOptions, (QStringList{"LP", "LG"}));
        // The rebuilt first row now carries LP, so the view follows the stored order.
        QTRY_COMPARE(findItem(card, "optionRow0")->property("modelData").toString(), QStringLiteral("LP"));
    }

    // The "DB" tab: pencils and tappable cells only while editing is on; a tap on a shot cell
    // edits its full value; a refused value keeps the dialog open with the reason.
    void dbTab()
    {
        // Developer mode is turned on first because the "DB" tab, index 3, is offered only in that
        // mode.
        SyncWait::run(provider().setDevMode(true));
        // One series of two shots; the record is the only one stored, so scheiben().first() below
        // is this record.
        const qint64 id = SyncWait::run(provider().addScheibe(ResultRecord{makeScheibe(5), makeSerien(1), makeTreffer(1, 2)}));
        QQuickItem *detail = push(detailUrl, {{"scheibe", QVariant::fromValue(provider().scheiben().first())}});
        detail->setProperty("currentTab", 3);
        QQuickItem *tab = nullptr;
        // The lookup sits inside the retry, so each attempt searches again rather than holding an
        // item that may have been replaced.
        QTRY_VERIFY((tab = findItem(detail, "scheibeSection")) && tab->isVisible());
        QQuickItem *shots = nullptr;
        QTRY_VERIFY((shots = findItem(detail, "shotTable")) && shots->isVisible());
        QCOMPARE(findItem(detail, "reparseLabel")->property("text").toString(), QStringLiteral("Kein Anhang gespeichert"));
        // Pencils stay hidden until devModeEdit is also on.
        QVERIFY(!findItem(findItem(tab, "dbRow_shooterName"), "pencil")->isVisible());

        SyncWait::run(provider().setDevModeEdit(true));
        QTRY_VERIFY(findItem(findItem(findItem(detail, "scheibeSection"), "dbRow_shooterName"), "pencil")->isVisible());
        tab = findItem(detail, "scheibeSection");
        // The id row never gets a pencil, even with editing on.
        QVERIFY(!findItem(findItem(tab, "dbRow_id"), "pencil")->isVisible());

        QObject *dialog = detail->findChild<QObject *>("dbEditDialog");
        QVERIFY(dialog);
        // The sections are built anew on each notification of the state.
        QTRY_VERIFY((shots = findItem(detail, "shotTable")) && shots->isVisible());
        // Looked up again after the wait, since the table may have been rebuilt in between.
        QQuickItem *cell = findItem(findItem(shots, "shotRow0"), "cell_ring01");
        QCOMPARE(cell->property("text").toString(), QStringLiteral("9.5"));
        click(cell);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("ring01 bearbeiten"));
        QQuickItem *field = findItem(contentOf(dialog), "valueField");
        QCOMPARE(field->property("text").toString(), QStringLiteral("9.5"));
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("10.25"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The cell shows one decimal, so the stored 10.25 appears as "10.3", while the dialog
        // opened with the full "9.5".
        QTRY_COMPARE(findItem(findItem(findItem(detail, "shotTable"), "shotRow0"), "cell_ring01")->property("text").toString(),
                     QStringLiteral("10.3"));

        tab = findItem(detail, "scheibeSection");
        click(findItem(findItem(tab, "dbRow_innerZehner"), "pencil"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The same valueField item is reused each time the dialog opens, so the pointer from the
        // first opening still works.
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("1.5"));
        QTest::keyClick(window, Qt::Key_Return);
        // A refused value sets the dialog's error text, keeps the dialog open and adds an error
        // notice.
        QTRY_VERIFY(!dialog->property("error").toString().isEmpty());
        QVERIFY(dialog->property("visible").toBool());
        QVERIFY(notices().last().startsWith("error:Fehler: "));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // After Escape the stored innerZehner is still 12 and the record keeps its id.
        QCOMPARE(provider().scheiben().first().innerZehner, 12);
        QCOMPARE(*provider().scheiben().first().id, id);
    }
};

// QTEST_MAIN supplies main for this test class; the moc include provides the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_MAIN(TestEinstellungenScreens)
#include "tst_einstellungen_screens.moc"
