// The file import, QR and manual entry screens load offscreen without QML warnings and show their
// states; PDFs dropped on the main window are imported on the "Datei öffnen" screen.

#include "app_setup.h"
#include "camera_scanner.h"
#include "main_screen_controller.h"
#include "frame_wait.h"
#include "screen_harness.h"
#include "sync_wait.h"
#include "temp_app.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <unistd.h>

// Links the QML plugin into the test binary, so the qrc:/Ringfolio/... screen paths pushed below
// resolve without a plugin on disk.
Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

// Turns a sample sheet's file name into a local file URL inside samplesDir(); the name is read as
// Latin-1, which leaves the plain ASCII names used here unchanged.
QUrl sample(const char *name)
{
    return QUrl::fromLocalFile(QDir(samplesDir()).filePath(QString::fromLatin1(name)));
}

} // namespace

// Each test gets a fresh TempApp and ScreenHarness from init, and cleanup fails the test if
// closing the harness reported any QML warnings.
class TestImportScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    // Owns the shown window; openMainWindow replaces it with a harness showing the application's
    // main window.
    std::unique_ptr<ScreenHarness> screens;
    // Borrowed from the harness and set to null before the harness is closed, so cleanup does not
    // wait for a frame of a window that is already gone.
    QQuickWindow *window = nullptr;

    QQuickItem *push(const QString &url) { return screens->push(url); }
    // Each notice is shown as "kind:text", e.g. "partial:2 importiert, 1 fehlgeschlagen".
    QStringList notices() const { return screens->notices(); }

    // Looks up a descendant by objectName at any depth; it gives null when no object of type T has
    // that name.
    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        return root->findChild<T *>(QString::fromLatin1(name));
    }

    // Reads the screen's "controller" property, which the tests drive directly in place of the
    // QML.
    static QObject *controllerOf(QQuickItem *screen) { return screen->property("controller").value<QObject *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points the standard paths at test locations before the application is
        // configured, so the runs stay out of the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        AppSetup::configureApplication(*QCoreApplication::instance());
    }

    void init()
    {
        app = std::make_unique<TempApp>();
        // The data is loaded synchronously before the harness is built, so the screens start with
        // a loaded provider.
        SyncWait::run(app->provider->loadData());
        screens = std::make_unique<ScreenHarness>(*app->provider);
        QVERIFY(screens->show());
        window = screens->window();
    }

    void cleanup()
    {
        // Lets pending rendering finish before closing, so warnings raised by the last frame are
        // still collected.
        if (window)
            QVERIFY(waitForFrame(window));
        window = nullptr;
        const QStringList warnings = screens->close();
        screens.reset();
        app.reset();
        // Checked last because a failing QVERIFY2 returns at once; putting it after the resets
        // makes sure the harness and app are torn down anyway.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void importFileScreen()
    {
        QQuickItem *screen = push("qrc:/Ringfolio/screens/import_file/ImportFileScreen.qml");
        QVERIFY(screen);
        QObject *controller = controllerOf(screen);
        QVERIFY(!child(screen, "fileCard")->isVisible());
        QVERIFY(!child(screen, "importButton")->isVisible());

        // Calls the controller through the meta-object, the same path the QML file dialog takes.
        QMetaObject::invokeMethod(controller, "chooseFiles", Q_ARG(QList<QUrl>, {sample("lg_matrix_ring.pdf")}));
        QTRY_VERIFY(child(screen, "fileCard")->isVisible());
        QCOMPARE(child(screen, "fileTitle")->property("text").toString(), QStringLiteral("lg_matrix_ring.pdf"));
        // Emitting the button's clicked signal stands in for a press without mouse events.
        QMetaObject::invokeMethod(child(screen, "closeFileButton"), "clicked");
        QTRY_VERIFY(!child(screen, "fileCard")->isVisible());

        // Several files: the progress shows while they are imported, the failures afterwards.
        QMetaObject::invokeMethod(screen, "importDropped",
                                  Q_ARG(QVariant, QVariant::fromValue(QList<QUrl>{sample("lg_matrix_ring.pdf"),
                                                                                 QUrl::fromLocalFile("/nirgends.txt"),
                                                                                 sample("lp_matrix_zehntel.pdf")})));
        // Checked without waiting: the import is still under way straight after importDropped.
        QVERIFY(child(screen, "progress")->isVisible());
        QTRY_VERIFY(!controller->property("importing").toBool());
        QVERIFY(!child(screen, "progress")->isVisible());
        QVERIFY(child(screen, "errorCard")->isVisible());
        // Both samples are stored and the missing /nirgends.txt fails, which gives the "partial"
        // kind and two results.
        QCOMPARE(notices(), QStringList{"partial:2 importiert, 1 fehlgeschlagen"});
        QCOMPARE(app->provider->scheiben().size(), 2);
    }

    void qrScreenWithoutCamera()
    {
        QQuickItem *screen = push("qrc:/Ringfolio/screens/qr_scanner/QrScannerScreen.qml");
        QVERIFY(screen);
        // The assertions hold on machines with or without a camera: exactly one of the two views
        // shows.
        const bool camera = CameraScanner::camerasPresent();
        QCOMPARE(child(screen, "noCameraView")->isVisible(), !camera);
        QCOMPARE(child(screen, "cameraView")->isVisible(), camera);
        QVERIFY(!child(screen, "processingOverlay")->isVisible());
        // With a camera too, a picture of the code and the typed link are offered.
        QQuickItem *cameraView = child(screen, "cameraView");
        QVERIFY(child(cameraView, "cameraImageButton"));
        QVERIFY(child(cameraView, "cameraLinkButton"));
        QVERIFY(child<QObject>(screen, "linkDialog"));

        // A detected link asks first; "Abbrechen" goes back to scanning.
        QObject *controller = controllerOf(screen);
        // Acts as if the scanner had read this link; the controller holds it and asks before
        // loading it.
        QMetaObject::invokeMethod(controller, "onDetect", Q_ARG(QStringList, {"https://x.example/a.pdf"}));
        auto *dialog = child<QObject>(screen, "urlDialog");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(child<QObject>(screen, "urlText")->property("text").toString(), QStringLiteral("https://x.example/a.pdf"));
        // The overlay stays up for as long as the link dialog is waiting for an answer.
        QVERIFY(child(screen, "processingOverlay")->isVisible());
        // Closing the dialog counts as "Abbrechen", which ends processing.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!controller->property("processing").toBool());
        QVERIFY(!child(screen, "processingOverlay")->isVisible());
    }

    void manualEntryScreen()
    {
        QQuickItem *list = push("qrc:/Ringfolio/screens/ergebnisse/ErgebnisseScreen.qml");
        QMetaObject::invokeMethod(child(list, "addButton"), "clicked");
        auto *stack = window->property("stack").value<QObject *>();
        // A depth of 2 means the entry page was pushed on top of the results list.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        auto *page = stack->property("currentItem").value<QQuickItem *>();
        QVERIFY(page);
        QCOMPARE(page->property("title").toString(), QStringLiteral("Ergebnis erfassen"));
        QObject *controller = controllerOf(page);
        // Waited for because the shooter list fills the combo only after the page's model has
        // loaded.
        QTRY_COMPARE(child(page, "shooterCombo")->property("currentText").toString(), QStringLiteral("Schütze 1"));

        // Saving the empty form: the message under the result field, nothing stored.
        QMetaObject::invokeMethod(child(page, "saveButton"), "clicked");
        QTRY_VERIFY(child(page, "resultError")->isVisible());
        QCOMPARE(child(page, "resultError")->property("text").toString(), QStringLiteral("Pflichtfeld"));

        // Attachments: a picture shows itself, a PDF its name; "×" removes it.
        const QString picture = app->dir.filePath("scheibe.png");
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture));
        QMetaObject::invokeMethod(controller, "setAttachment", Q_ARG(QUrl, QUrl::fromLocalFile(picture)));
        // Image.status 1 is Image.Ready, so the picture really loaded before its visibility is
        // checked.
        QTRY_COMPARE(child(page, "previewImage")->property("status").toInt(), 1);
        QVERIFY(child(page, "previewImage")->isVisible());
        QMetaObject::invokeMethod(controller, "setAttachment", Q_ARG(QUrl, sample("lg_matrix_ring.pdf")));
        QTRY_VERIFY(child(page, "filePlaceholder")->isVisible());
        QCOMPARE(child(page, "fileNameText")->property("text").toString(), QStringLiteral("lg_matrix_ring.pdf"));
        QMetaObject::invokeMethod(child(page, "removeAttachmentButton"), "clicked");
        QTRY_VERIFY(!child(page, "attachmentPreview")->isVisible());

        // Without a camera the "Kamera" button only tells so.
        if (!CameraScanner::camerasPresent()) {
            // Run only without a camera, because with one the button would open it and not post
            // the notice.
            QMetaObject::invokeMethod(child(page, "cameraButton"), "clicked");
            QTRY_VERIFY(notices().contains("error:Kamera nicht verfügbar"));
        }

        // The pickers open at the form's values and give them back.
        auto *datePicker = child<QObject>(page, "datePicker");
        QMetaObject::invokeMethod(child(page, "dateButton"), "clicked");
        QTRY_VERIFY(datePicker->property("opened").toBool());
        // Month 3 and day 5 come back as "05.03.2024", so the picker's month is counted from 1.
        datePicker->setProperty("chosenYear", 2024);
        datePicker->setProperty("chosenMonth", 3);
        datePicker->setProperty("chosenDay", 5);
        QMetaObject::invokeMethod(datePicker, "accept");
        QTRY_COMPARE(controller->property("dateText").toString(), QStringLiteral("05.03.2024"));
        auto *timePicker = child<QObject>(page, "timePicker");
        QMetaObject::invokeMethod(child(page, "timeButton"), "clicked");
        QTRY_VERIFY(timePicker->property("opened").toBool());
        // The wheels open at the form's time: the wheel index equals the hour or minute value.
        QCOMPARE(child<QObject>(page, "hourWheel")->property("currentIndex").toInt(), controller->property("hour").toInt());
        QCOMPARE(child<QObject>(page, "minuteWheel")->property("currentIndex").toInt(),
                 controller->property("minute").toInt());
        // Indices 19 and 45 give "19:45" below, by the same index-to-value rule.
        child<QObject>(page, "hourWheel")->setProperty("currentIndex", 19);
        child<QObject>(page, "minuteWheel")->setProperty("currentIndex", 45);
        QMetaObject::invokeMethod(timePicker, "accept");
        QTRY_COMPARE(controller->property("timeText").toString(), QStringLiteral("19:45"));

        // A valid result is stored, the page closes and the list shows the new result.
        controller->setProperty("resultText", "385,2");
        QMetaObject::invokeMethod(child(page, "saveButton"), "clicked");
        QTRY_COMPARE(app->provider->scheiben().size(), 1);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QCOMPARE(app->provider->scheiben().first().totalRing01, 385.2);
        // Waited for because the list model updates after the store reports the new result.
        QTRY_COMPARE(child(list, "resultList")->property("count").toInt(), 1);
    }

    void droppedFilesAreImportedOnTheFileScreen()
    {
        openMainWindow();
        QVERIFY(window);
        // A file dragged from a file manager onto the results list.
        QMimeData data;
        data.setUrls({sample("lg_bezier_zehntel.pdf")});
        // True only if something in the main window accepted the drop.
        QVERIFY(dropOnWindow(data));
        auto *mainScreen = child<QQuickItem>(window, "mainScreen");
        auto *controller = mainScreen->property("controller").value<MainScreenController *>();
        // The drop switches the main screen to the file import screen, which then imports the
        // sheet.
        QCOMPARE(controller->currentLabel(), QStringLiteral("Datei öffnen"));
        QTRY_COMPARE(app->provider->scheiben().size(), 1);
    }

    // A file manager drops a name that is not UTF-8 (Latin-1 "Ergebnis_ä.pdf") as a URL with its
    // bytes percent-encoded: the sheet is imported, and the result keeps a copy under a UTF-8 name
    // in the attachments folder (of a home folder of the test's own).
    void droppedFileWithLatin1NameIsImported()
    {
        // A home folder just for this test, so the attachments copy lands where it can be checked
        // and removed.
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        // The optional tells "unset" apart from "set but empty", so the restore can unset the
        // variable again.
        const std::optional<QByteArray> savedConfig =
            qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? std::optional(qgetenv("XDG_CONFIG_HOME")) : std::nullopt;
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        // The guard is declared after home, so it runs first and the environment is restored
        // before the temporary folder is deleted, also when a check fails.
        const auto restoreHome = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            if (savedConfig)
                qputenv("XDG_CONFIG_HOME", *savedConfig);
            else
                qunsetenv("XDG_CONFIG_HOME");
        });
        QTemporaryDir dir;
        QFile sheet(sample("lg_bezier_zehntel.pdf").toLocalFile());
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        // The path is built as bytes so the Latin-1 byte reaches the file system unchanged rather
        // than being re-encoded as UTF-8.
        const QByteArray native = QFile::encodeName(dir.path()) + '/' + latin1SheetName();
        QVERIFY(writeNativeFile(native, sheet.readAll()));
        // Declared after dir, so the file is unlinked before dir tries to delete its folder.
        const auto removeSheet = qScopeGuard([&] { ::unlink(native.constData()); }); // QTemporaryDir cannot name it

        // Opened only after HOME is changed; the copy checked below is expected under that
        // temporary home.
        openMainWindow();
        QVERIFY(window);
        QMimeData data;
        // A raw text/uri-list line as a file manager sends it: the bytes percent-encoded with "/"
        // kept, ended by CRLF.
        data.setData(QStringLiteral("text/uri-list"), "file://" + native.toPercentEncoding("/") + "\r\n");
        QVERIFY(dropOnWindow(data));
        QTRY_COMPARE(app->provider->scheiben().size(), 1);
        // The byte that is not UTF-8 shows up as "_" in the copy's name, so "Ergebnis_" plus that
        // byte becomes "Ergebnis__.pdf".
        const QString copy =
            QDir(home.path()).filePath(QStringLiteral("Documents/Ringfolio/attachments/Ergebnis__.pdf"));
        QCOMPARE(app->provider->scheiben().first().pdfPath, std::optional<QString>(copy));
        QVERIFY(QFileInfo(copy).isFile());
    }

private:
    // The application's main window in place of the test window; its warnings count too.
    void openMainWindow()
    {
        // Cleared first, so if the checks below fail, cleanup does not wait for a frame of the
        // closed window.
        window = nullptr;
        const QStringList warnings = screens->close();
        // The test window's warnings are checked before it is replaced, since cleanup only sees
        // the main window's warnings.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        screens = std::make_unique<ScreenHarness>(*app->provider);
        QVERIFY(screens->showMainWindow());
        // Stays null if showMainWindow fails, which the callers' QVERIFY(window) then catches; the
        // failure above only returns from this helper.
        window = screens->window();
    }

    // Drags the data onto the middle of the window and drops it there; whether it was taken.
    bool dropOnWindow(const QMimeData &data)
    {
        // The middle of the window, where the main screen's drop area lies.
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        // Enter, move and drop are sent in the order a real drag delivers them, so the drop target
        // has seen the drag arrive before the drop.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        // False when no item in the window took the drop.
        return drop.isAccepted();
    }
};

QTEST_MAIN(TestImportScreens)
#include "tst_import_screens.moc"
