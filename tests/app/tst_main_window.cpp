#include "app_setup.h"
#include "main_screen_controller.h"
#include "frame_wait.h"
#include "qml_warning_recorder.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QApplication>
#include <QPointer>
#include <QQuickItem>
#include <QFile>
#include <QSet>
#include <QUrl>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// What reaches the output after the application's own handling.
QStringList printed;
QtMessageHandler testOutput = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    printed << message;
    testOutput(type, context, message);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testOutput = qInstallMessageHandler(&capture);
        AppSetup::configureApplication(*QCoreApplication::instance());
    }

    // Normal use prints only the application's own lines: Qt Pdf's slip when a document first
    // gets its source ("Anhang") and Qt's count of dropped background builds at the end (Strg+Q)
    // are not printed; every other warning is.
    void qtSlipsAreNotPrinted()
    {
        printed.clear();
        {
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQuick.Pdf\nPdfDocument { source: \"file:///nicht/da.pdf\" }", QUrl());
            std::unique_ptr<QObject> document(component.create());
            QVERIFY2(document, qPrintable(component.errorString()));
            QCoreApplication::processEvents();
        }
        qWarning("%s", qPrintable(QCoreApplication::translate(
                           "QQmlEngine", "%1 items in the process of being created at engine destruction.").arg(2)));
        qWarning("ein anderer Hinweis");
        QCOMPARE(printed, QStringList{QStringLiteral("ein anderer Hinweis")});
    }

    void destinationsFollowTheAdminRule()
    {
        auto labels = [](bool admin) {
            QStringList list;
            for (const auto &d : MainScreenController::destinationsFor(admin))
                list << d.label;
            return list;
        };
        QCOMPARE(labels(false), QStringList({"Ergebnisse", "Statistik", "QR Code", "Datei öffnen", "Meyton API",
                                             "Import / Export", "Einstellungen"}));
        QCOMPARE(labels(true).at(5), QStringLiteral("Admin"));
        QCOMPARE(labels(true).size(), 8);
        // Every entry opens its own screen, built into the application.
        QSet<QString> screens;
        for (const auto &d : MainScreenController::destinationsFor(true)) {
            QVERIFY2(QFile::exists(QUrl(d.screenUrl).toString(QUrl::RemoveScheme).prepend(u':')), qPrintable(d.screenUrl));
            screens.insert(d.screenUrl);
        }
        QCOMPARE(screens.size(), 8);
    }

    // The selection stays on the destination shown when the "Admin" entry comes or goes; when the
    // shown destination itself goes, its index stays (clamped).
    void selectionFollowsTheDestination()
    {
        TempApp app;
        auto login = [&](const char *name) {
            SyncWait::run(app.provider->updateSettings(
                app.provider->settings().copyWith({.apiLogin = QString::fromLatin1(name)})));
        };
        MainScreenController controller;
        controller.setProvider(app.provider.get());
        controller.select(5);
        QCOMPARE(controller.currentLabel(), QStringLiteral("Import / Export"));
        login("Admin");
        QCOMPARE(controller.destinations().size(), 8);
        QCOMPARE(controller.currentLabel(), QStringLiteral("Import / Export"));
        QCOMPARE(controller.currentIndex(), 6);

        controller.select(7);
        login("administrator");
        QCOMPARE(controller.destinations().size(), 7);
        QCOMPARE(controller.currentLabel(), QStringLiteral("Einstellungen"));
        QCOMPARE(controller.selectedIndex(), 6);
        login("ADMIN");
        QCOMPARE(controller.currentLabel(), QStringLiteral("Einstellungen"));
        QCOMPARE(controller.selectedIndex(), 7);

        controller.select(5);
        QCOMPARE(controller.currentLabel(), QStringLiteral("Admin"));
        login("trainer");
        QCOMPARE(controller.currentLabel(), QStringLiteral("Import / Export"));
    }

    void mainWindowLoadsWithoutWarningsAndLoadsDataAfterFirstFrame()
    {
        TempApp app;
        SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(1), makeSerien(1), makeTreffer(1, 3)}));
        auto provider = app.reopen(); // a fresh state, as at start-up: nothing loaded yet
        SyncWait::run(provider->updateSettings(provider->settings().copyWith({.fontSize = 21.0})));
        QmlWarningRecorder recorder;
        QQmlApplicationEngine engine;
        AppSetup::registerProvider(engine, provider.get());
        AppSetup::loadMainWindow(engine);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Ergebnisse – Ringfolio"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE(provider->scheibenCount(), 1);

        // fontSize 21 scales every text by 1.5.
        QCOMPARE(window->property("font").value<QFont>().pixelSize(), 21);

        auto *title = window->findChild<QObject *>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Ergebnisse"));
        auto *mainScreen = window->findChild<QObject *>(QStringLiteral("mainScreen"));
        auto *controller = mainScreen->property("controller").value<MainScreenController *>();
        QVERIFY(controller);
        QPointer<QQuickItem> results = window->findChild<QQuickItem *>(QStringLiteral("ergebnisseScreen"));
        QVERIFY(results);
        controller->select(6);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Einstellungen"));
        QCOMPARE(window->title(), QStringLiteral("Einstellungen – Ringfolio"));
        // The chosen screen is there at once and the one left out of sight; the one left is torn
        // down after the next frame (not in the same one as the new screen is made).
        auto *shown = window->findChild<QObject *>(QStringLiteral("screenLoader"))->property("item").value<QQuickItem *>();
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), QStringLiteral("einstellungenScreen"));
        QVERIFY(shown->isVisible());
        QVERIFY(results && !results->isVisible());
        QTRY_VERIFY(!results);
        // And back: the results screen anew, the settings screen gone in turn.
        QPointer<QQuickItem> settings = shown;
        controller->select(0);
        QCOMPARE(window->findChild<QObject *>(QStringLiteral("screenLoader"))->property("item").value<QQuickItem *>()->objectName(),
                 QStringLiteral("ergebnisseScreen"));
        QTRY_VERIFY(!settings);
        QVERIFY(waitForFrame(window));
        QVERIFY2(recorder.warnings().isEmpty(), qPrintable(recorder.warnings().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
