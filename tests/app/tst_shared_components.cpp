/*
 * Drives the shared QML components in one real window built from an inline harness: the notice
 * bar, the confirmation dialog, the expandable section and the text scale that follows the font
 * size. initTestCase loads the harness once with the app's provider registered and makes the
 * window active, and every slot then works on that same window. Items are found by objectName, so
 * cleanup closes a dialog a failed slot left open. cleanupTestCase fails the run if any QML
 * warning was recorded.
 */
#include "app_setup.h"
#include "frame_wait.h"
#include "qml_warning_recorder.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Makes the statically linked plugin's types available, so that the harness's "import Ringfolio"
// resolves.
Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// yesCount and noCount count the dialog's two outcomes, and scaledTwelve binds Style.sp(12) so a
// test can read the current scale. The notice bar's duration of 300 ms is the time the notice
// tests measure against.
const char *const harness = R"(
import QtQuick
import QtQuick.Controls
import Ringfolio
ApplicationWindow {
    width: 400
    height: 600
    visible: true
    id: root
    property int yesCount: 0
    property int noCount: 0
    property real scaledTwelve: Style.sp(12)
    NoticeBar { objectName: "notice"; duration: 300 }
    ConfirmDialog {
        objectName: "dialog"
        title: "Ergebnis löschen?"
        message: "Ein Satz."
        actionText: "Löschen"
        onConfirmed: root.yesCount++
        onDeclined: root.noCount++
    }
    ExpandableSection {
        objectName: "section"
        width: 300
        title: "März 2024"
        subtitle: "3 Ergebnisse"
        Label { objectName: "content"; text: "Inhalt" }
    }
}
)";

} // namespace

class TestSharedComponents : public QObject
{
    Q_OBJECT

    TempApp app;
    // Made in initTestCase, after the application is configured and the provider's data is loaded.
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    // Made just before the engine, so it is already in place while the harness loads.
    std::unique_ptr<QmlWarningRecorder> recorder;

    // Searches the window's object tree recursively by objectName and returns null when no object
    // has that name.
    template<typename T = QObject>
    T *child(const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppSetup::configureApplication(*QCoreApplication::instance());
        SyncWait::run(app.provider->loadData());
        recorder = std::make_unique<QmlWarningRecorder>();
        engine = std::make_unique<QQmlApplicationEngine>();
        AppSetup::registerProvider(*engine, app.provider.get());
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->loadData(harness);
        // A harness that fails to load leaves no root object, and first() would then have nothing
        // to take.
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Keys go to the active window only: Escape sent before would be lost and leave a dialog open.
        window->requestActivate(); // no window manager under Xvfb activates it
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // A dialog a failed check left open would take the keys of every later test.
    void cleanup()
    {
        QObject *dialog = child("dialog");
        if (dialog->property("visible").toBool()) {
            QMetaObject::invokeMethod(dialog, "close");
            // Waits until the close has finished, not just until it was asked for.
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }
    }

    void cleanupTestCase()
    {
        // Lets a frame pass first, so work left by the last slot is drawn before the warnings are
        // read.
        QVERIFY(waitForFrame(window));
        QVERIFY2(recorder->warnings().isEmpty(), qPrintable(recorder->warnings().join('\n')));
    }

    void noticeShowsOneAtATimeAndGoes()
    {
        QObject *notice = child("notice");
        QCOMPARE(notice->property("shown").toBool(), false);
        // A duration of 0 takes the bar's own 300 ms.
        QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, "Gespeichert"), Q_ARG(QVariant, "success"),
                                  Q_ARG(QVariant, 0));
        QVERIFY(notice->property("shown").toBool());
        QCOMPARE(notice->property("kind").toString(), "success");
        // A second notice replaces the first at once and starts its own time: shown once the
        // first has faded in, it still stands its full 300 ms.
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        // The bar's first child item carries the fade, and its opacity reaches 1.0 once the notice
        // is fully shown.
        QQuickItem *bar = qobject_cast<QQuickItem *>(notice)->childItems().value(0);
        QVERIFY(bar);
        QTRY_COMPARE(bar->opacity(), 1.0);
        QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, "Fehler: x"), Q_ARG(QVariant, "error"),
                                  Q_ARG(QVariant, 0));
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        QCOMPARE(notice->property("text").toString(), "Fehler: x");
        QCOMPARE(notice->property("kind").toString(), "error");
        QTRY_VERIFY(!notice->property("shown").toBool());
        QVERIFY2(sinceSecond.elapsed() >= 270, qPrintable(QString::number(sinceSecond.elapsed())));
        // Had the second notice kept the first one's timer, the bar would go about 300 ms after
        // the first show; 400 ms proves the time started again.
        QVERIFY2(sinceFirst.elapsed() >= 400, qPrintable(QString::number(sinceFirst.elapsed())));
        QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, "2 von 3"), Q_ARG(QVariant, "partial"),
                                  Q_ARG(QVariant, 0));
        QCOMPARE(notice->property("kind").toString(), "partial");
        // A running step stays as long as asked and goes when hidden.
        QMetaObject::invokeMethod(notice, "show", Q_ARG(QVariant, "PDF wird heruntergeladen…"), Q_ARG(QVariant, "info"),
                                  Q_ARG(QVariant, 30000));
        QCOMPARE(notice->property("kind").toString(), "info");
        // 400 ms is past the default 300 ms, so a bar still shown here follows the asked 30000 ms.
        QTest::qWait(400); // nothing to wait for: past the default 300 ms it must still stand
        QVERIFY(notice->property("shown").toBool());
        QMetaObject::invokeMethod(notice, "hide");
        QVERIFY(!notice->property("shown").toBool());
    }

    void confirmationCountsOnlyTheActionAsYes()
    {
        QObject *dialog = child("dialog");
        // Escape dismisses: no.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(window->property("noCount").toInt(), 1);
        QCOMPARE(window->property("yesCount").toInt(), 0);

        // "Abbrechen": no.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Emits the button's signal directly, without a mouse click; the buttons are found by the
        // objectName they carry inside the dialog.
        QMetaObject::invokeMethod(child("cancelButton"), "clicked");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(window->property("noCount").toInt(), 2);

        // The action button: yes, once.
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(child("confirmButton")->property("text").toString(), "Löschen");
        QMetaObject::invokeMethod(child("confirmButton"), "clicked");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(window->property("yesCount").toInt(), 1);
        QCOMPARE(window->property("noCount").toInt(), 2);
    }

    void sectionShowsItsContentWhenExpanded()
    {
        auto *section = child<QQuickItem>("section");
        auto *content = child<QQuickItem>("content");
        QVERIFY(!content->isVisible());
        // The point (20, 20) in the section's own coordinates lies on its header, and each click
        // there toggles the section.
        const QPointF header = section->mapToScene(QPointF(20, 20));
        QTest::mouseClick(window, Qt::LeftButton, {}, header.toPoint());
        QTRY_VERIFY(content->isVisible());
        QVERIFY(section->property("expanded").toBool());
        QTest::mouseClick(window, Qt::LeftButton, {}, header.toPoint());
        QTRY_VERIFY(!content->isVisible());
    }

    void textScaleFollowsTheFontSize()
    {
        QCOMPARE(window->property("scaledTwelve").toReal(), 12.0);
        SyncWait::run(app.provider->updateSettings(app.provider->settings().copyWith({.fontSize = 21.0})));
        // The scale is checked at once, without waiting: going from 12 to 18, it rose by half when
        // the font size became 21.
        QCOMPARE(window->property("scaledTwelve").toReal(), 18.0);
    }
};

QTEST_MAIN(TestSharedComponents)
#include "tst_shared_components.moc"
