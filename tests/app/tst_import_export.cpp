// The "Import / Export" screen: export runs (save, share, CSV, cancel, failure), the import run with
// its question, and the screen itself loading and wiring its dialogs without a QML warning.

#include "services/backup_service.h"
#include "app_setup.h"
#include "import_export_controller.h"
#include "frame_wait.h"
#include "screen_harness.h"
#include "sync_wait.h"
#include "temp_app.h"
#include "test_support.h"
#include "zip_fixture.h"

#include <QApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace TestSupport;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestImportExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ImportExportController> controller;
    std::unique_ptr<QSignalSpy> notices;
    std::unique_ptr<QSignalSpy> saveRequests;

    QString path(const QString &name) const { return dir->filePath(name); }
    QString lastNotice() const
    {
        return notices->isEmpty() ? QString() : notices->last().at(1).toString() + ":" + notices->last().at(0).toString();
    }
    // Starts an export and waits for its dialog request: [title, file name, filter].
    QVariantList requestDialog(void (ImportExportController::*start)())
    {
        (controller.get()->*start)();
        if (!controller->exporting() || !saveRequests->wait(5000))
            return {};
        return saveRequests->takeLast();
    }

private Q_SLOTS:
    void initTestCase() { AppSetup::configureApplication(*QCoreApplication::instance()); }

    void init()
    {
        app = std::make_unique<TempApp>();
        dir = std::make_unique<QTemporaryDir>();
        SyncWait::run(app->provider->loadData());
        Scheibe s = makeScheibe(42);
        s.pdfPath = path(QStringLiteral("Scheibe.pdf"));
        QFile sheet(*s.pdfPath);
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("%PDF sheet");
        sheet.close();
        SyncWait::run(app->provider->addScheibe(ResultRecord{s, makeSerien(1), makeTreffer(1, 10)}));
        controller = std::make_unique<ImportExportController>();
        controller->setProvider(app->provider.get());
        controller->setAttachmentsDirectory(path(QStringLiteral("docs/attachments")));
        notices = std::make_unique<QSignalSpy>(controller.get(), &ImportExportController::notice);
        saveRequests = std::make_unique<QSignalSpy>(controller.get(), &ImportExportController::saveRequested);
    }

    void texts()
    {
        QCOMPARE(controller->countText(), QStringLiteral("1 Ergebnisse werden exportiert und können geteilt oder gesichert werden."));
        QCOMPARE(controller->formatText(), QStringLiteral("Export als ZIP-Datei"));
        controller->setIncludeAttachments(false);
        QCOMPARE(controller->formatText(), QStringLiteral("Export als JSON-Datei"));
    }

    // "Speichern": the dialog gets the title, the proposed name and the one file type; the chosen
    // file gets the backup and the notice names it. With the switch off the file is JSON.
    void save()
    {
        QVariantList request = requestDialog(&ImportExportController::exportSave);
        QCOMPARE(request.value(0).toString(), QStringLiteral("Exportdatei speichern"));
        QVERIFY(QRegularExpression(QStringLiteral("^ringfolio_export_\\d{13}\\.zip$")).match(request.value(1).toString()).hasMatch());
        QCOMPARE(request.value(2).toString(), QStringLiteral("ZIP-Datei (*.zip)"));
        QVERIFY(controller->exporting());
        SyncWait::run(controller->save(path(QStringLiteral("Sicherung.zip"))));
        QCOMPARE(lastNotice(), QStringLiteral("success:Gespeichert: Sicherung.zip"));
        QVERIFY(!controller->exporting());
        const auto entries = ZipFixture::read(readAll(path(QStringLiteral("Sicherung.zip"))));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].first, QStringLiteral("attachments/42_Scheibe.pdf"));

        controller->setIncludeAttachments(false);
        request = requestDialog(&ImportExportController::exportSave);
        QCOMPARE(request.value(2).toString(), QStringLiteral("JSON-Datei (*.json)"));
        SyncWait::run(controller->save(path(QStringLiteral("s.json"))));
        QVERIFY(readAll(path(QStringLiteral("s.json"))).startsWith("[\n  {\n    \"id\": 1,"));
    }

    // Cancelling the dialog writes nothing and shows nothing; a second export may start again.
    void cancel()
    {
        QVERIFY(!requestDialog(&ImportExportController::exportSave).isEmpty());
        controller->exportSave(); // a second start while the first runs is ignored
        QCOMPARE(saveRequests->count(), 0);
        controller->cancelExport();
        QVERIFY(!controller->exporting());
        QVERIFY(notices->isEmpty());
        SyncWait::run(controller->save(path(QStringLiteral("spaet.zip"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("spaet.zip"))));
        QVERIFY(!requestDialog(&ImportExportController::exportSave).isEmpty());
    }

    // "Teilen" on the desktop: the user says where the backup goes and it is written there; nothing
    // is left in the shared temporary folder (where another user could read it or plant a link
    // under its name). A target that cannot be written ends in "Export fehlgeschlagen: ".
    void share()
    {
        QTemporaryDir sharedTemp;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(sharedTemp.path()));
        const auto tempEntries = [&] {
            return QDir(sharedTemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };

        const QVariantList request = requestDialog(&ImportExportController::exportShare);
        QCOMPARE(request.value(0).toString(), QStringLiteral("Ringfolio – Datensicherung"));
        QCOMPARE(tempEntries(), QStringList());
        SyncWait::run(controller->save(path(QStringLiteral("fehlt/ordner/x.zip"))));
        QVERIFY2(lastNotice().startsWith(QStringLiteral("error:Export fehlgeschlagen: Exception: Die Datei ")), qPrintable(lastNotice()));
        QVERIFY(!controller->exporting());

        requestDialog(&ImportExportController::exportShare);
        SyncWait::run(controller->save(path(QStringLiteral("geteilt.zip"))));
        QCOMPARE(lastNotice(), QStringLiteral("success:Gespeichert: geteilt.zip"));
        const auto entries = ZipFixture::read(readAll(path(QStringLiteral("geteilt.zip"))));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].second, QByteArray("%PDF sheet"));
        QCOMPARE(tempEntries(), QStringList());
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }

    // Both CSV buttons: a per-result and a per-shot file, each through the save dialog.
    void csv()
    {
        const QVariantList request = requestDialog(&ImportExportController::exportCsv);
        QVERIFY(request.value(1).toString().startsWith(QStringLiteral("ringfolio_export_")));
        QCOMPARE(request.value(2).toString(), QStringLiteral("CSV-Datei (*.csv)"));
        SyncWait::run(controller->save(path(QStringLiteral("e.csv"))));
        QVERIFY(readAll(path(QStringLiteral("e.csv"))).startsWith("\xEF\xBB\xBF" "Datum;Schütze;Klasse;"));

        const QVariantList shots = requestDialog(&ImportExportController::exportShotsCsv);
        QVERIFY(shots.value(1).toString().startsWith(QStringLiteral("ringfolio_schuesse_")));
        QCOMPARE(shots.value(2).toString(), QStringLiteral("CSV-Datei (*.csv)"));
        SyncWait::run(controller->save(path(QStringLiteral("s.csv"))));
        const QByteArray written = readAll(path(QStringLiteral("s.csv")));
        QVERIFY(written.startsWith("\xEF\xBB\xBF" "Datum;Schütze;Disziplin;"));
        QVERIFY(written.count("\r\n") > 1);
    }

    // Import: success and failure notices, the busy flag back off, the results reloaded.
    void import()
    {
        QVERIFY(!requestDialog(&ImportExportController::exportSave).isEmpty());
        SyncWait::run(controller->save(path(QStringLiteral("Sicherung.ZIP"))));
        SyncWait::run(app->provider->setDevModeAllowDuplicates(true));

        QVERIFY(controller->importQuestion().contains(QStringLiteral("Duplikate sind erlaubt")));
        QSignalSpy question(controller.get(), &ImportExportController::confirmImportRequested);
        controller->chooseImportFile(QUrl::fromLocalFile(path(QStringLiteral("Sicherung.ZIP"))));
        QCOMPARE(question.count(), 1);
        controller->confirmImport();
        QVERIFY(controller->importing());
        QTRY_COMPARE(lastNotice(), QStringLiteral("success:Import erfolgreich: 1 Ergebnis wiederhergestellt"));
        QVERIFY(!controller->importing());
        QCOMPARE(app->provider->scheibenCount(), 2);
        QCOMPARE(readAll(path(QStringLiteral("docs/attachments/42_Scheibe.pdf"))), QByteArray("%PDF sheet"));

        ZipFixture::write(path(QStringLiteral("leer.zip")), {{"attachments/x.pdf", "x"}});
        SyncWait::run(controller->importFile(path(QStringLiteral("leer.zip"))));
        QCOMPARE(lastNotice(), QStringLiteral("error:Import fehlgeschlagen: FormatException: data.json fehlt im ZIP"));
        QVERIFY(!controller->importing());
        QCOMPARE(app->provider->scheibenCount(), 2);
    }

    // Building, writing and restoring each show a determinate bar: its share starts from 0 for
    // each step, only grows and ends at the whole.
    void progressEndsAtTheWhole()
    {
        QList<double> shares;
        connect(controller.get(), &ImportExportController::progressChanged, this,
                [&] { shares << controller->progress(); });
        QVERIFY(!requestDialog(&ImportExportController::exportSave).isEmpty());
        QCOMPARE(controller->progress(), 1.0);
        SyncWait::run(controller->save(path(QStringLiteral("Sicherung.zip"))));
        QCOMPARE(lastNotice(), QStringLiteral("success:Gespeichert: Sicherung.zip"));
        QCOMPARE(controller->progress(), 1.0);
        SyncWait::run(controller->importFile(path(QStringLiteral("Sicherung.zip"))));
        QCOMPARE(lastNotice(), QStringLiteral("success:Import erfolgreich: 1 Ergebnis wiederhergestellt"));
        QCOMPARE(controller->progress(), 1.0);

        QCOMPARE(shares.count(1.0), 3);
        for (qsizetype i = 1; i < shares.size(); ++i)
            QVERIFY(shares[i] > shares[i - 1] || shares[i] == 0);
    }

    // The application has one database connection, its worker's: exports, a save, a restore and
    // the reads and edits of the database view open none on this thread.
    void oneConnection()
    {
        QVERIFY(!requestDialog(&ImportExportController::exportCsv).isEmpty());
        SyncWait::run(controller->save(path(QStringLiteral("e.csv"))));
        QVERIFY(!requestDialog(&ImportExportController::exportSave).isEmpty());
        SyncWait::run(controller->save(path(QStringLiteral("Sicherung.zip"))));
        SyncWait::run(controller->importFile(path(QStringLiteral("Sicherung.zip"))));
        const qint64 id = app->provider->scheiben().first().id.value();
        SyncWait::run(app->provider->updateDbField(QStringLiteral("scheiben"), id, QStringLiteral("shooterName"),
                                                   QStringLiteral("Neu, Nina")));
        QVERIFY(SyncWait::run(app->provider->getResult(id)).has_value());
        QCOMPARE(QSqlDatabase::connectionNames().size(), 1);
    }

    // Moving the attachments fails after the rows were stored (a file stands where the attachments
    // folder belongs): the notice says the results were restored and where the files are, and
    // the files are kept.
    void attachmentsNotMovedAreKept()
    {
        QVERIFY(!requestDialog(&ImportExportController::exportSave).isEmpty());
        SyncWait::run(controller->save(path(QStringLiteral("Sicherung.zip"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("docs"))));
        QFile blocker(path(QStringLiteral("docs/attachments")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        SyncWait::run(controller->importFile(path(QStringLiteral("Sicherung.zip"))));
        const QString notice = lastNotice();
        QVERIFY2(notice.startsWith(QStringLiteral("partial:Import teilweise erfolgreich: 1 Ergebnis wiederhergestellt, "
                                                  "aber die Anhänge konnten nicht nach „")),
                 qPrintable(notice));
        QCOMPARE(app->provider->scheibenCount(), 1);
        const QRegularExpressionMatch kept = QRegularExpression(QStringLiteral("Sie liegen in „(.+)“\\.$")).match(notice);
        QVERIFY2(kept.hasMatch(), qPrintable(notice));
        QCOMPARE(readAll(QDir(kept.captured(1)).filePath(QStringLiteral("42_Scheibe.pdf"))), QByteArray("%PDF sheet"));
        QVERIFY(!controller->importing());
    }

    // The screen: loads without warnings, shows its texts, the switch drives the subtitle, a chosen
    // file opens the question, and "Importieren" imports while the button says "Bitte warten…".
    void screen()
    {
        ScreenHarness screens(*app->provider, QSize(1280, 800));
        QVERIFY(screens.show());
        {
            auto *screen = screens.push(QStringLiteral("qrc:/Ringfolio/screens/import_export/ImportExportScreen.qml"));
            QVERIFY(screen);

            auto *screenController = screen->property("controller").value<ImportExportController *>();
            QVERIFY(screenController);
            screenController->setAttachmentsDirectory(path(QStringLiteral("docs/attachments")));
            const auto text = [&](const char *name) {
                return screen->findChild<QQuickItem *>(QLatin1String(name))->property("text").toString();
            };
            QCOMPARE(text("countText"), QStringLiteral("1 Ergebnisse werden exportiert und können geteilt oder gesichert werden."));
            QCOMPARE(text("formatText"), QStringLiteral("Export als ZIP-Datei"));
            QCOMPARE(text("footerText"), QStringLiteral("Export als ZIP schließt Anhänge ein. Reines JSON enthält nur die Datenbankeinträge."));
            QCOMPARE(text("importButton"), QStringLiteral("Datei wählen & importieren"));
            auto *toggle = screen->findChild<QQuickItem *>(QStringLiteral("attachmentsSwitch"));
            QMetaObject::invokeMethod(toggle, "toggle");
            QMetaObject::invokeMethod(toggle, "toggled");
            QTRY_COMPARE(text("formatText"), QStringLiteral("Export als JSON-Datei"));

            const auto payload = SyncWait::run(BackupService::buildExport(*app->provider, false));
            QFile file(path(QStringLiteral("s.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(payload.bytes);
            file.close();
            screenController->chooseImportFile(QUrl::fromLocalFile(path(QStringLiteral("s.json"))));
            auto *dialog = screen->property("confirmDialog").value<QObject *>();
            QTRY_VERIFY(dialog->property("opened").toBool());
            QCOMPARE(dialog->property("title").toString(), QStringLiteral("Daten importieren?"));
            // The question says what happens: a result with the same Scheiben-ID is replaced.
            QCOMPARE(dialog->property("message").toString(),
                     QStringLiteral("Die Ergebnisse aus der Datei werden zu den vorhandenen hinzugefügt. Vorhandene "
                                    "Ergebnisse mit derselben Scheiben-ID werden dabei ersetzt."));
            // The button as each change of the busy flag leaves it (the restore may end within one
            // turn of the event loop).
            QStringList buttonTexts;
            QList<bool> barShown;
            auto *bar = screen->findChild<QQuickItem *>(QStringLiteral("importProgress"));
            QVERIFY(bar);
            connect(screenController, &ImportExportController::importingChanged, this, [&] {
                buttonTexts << text("importButton");
                barShown << bar->isVisible();
            });
            auto *confirm = dialog->findChild<QQuickItem *>(QStringLiteral("confirmButton"));
            clickItem(screens.window(), confirm);
            QTRY_COMPARE(buttonTexts.size(), 2);
            QCOMPARE(buttonTexts, (QStringList{QStringLiteral("Bitte warten…"), QStringLiteral("Datei wählen & importieren")}));
            QCOMPARE(barShown, (QList<bool>{true, false}));
            QCOMPARE(screens.notices(), QStringList{QStringLiteral("success:Import erfolgreich: 1 Ergebnis wiederhergestellt")});
            QCOMPARE(app->provider->scheibenCount(), 1);
        }
        const QStringList warnings = screens.close();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestImportExport)
#include "tst_import_export.moc"
