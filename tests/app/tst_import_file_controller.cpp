// The file import screen's states without a window: one file (chosen, importing, success or
// failure, the close button) and several (progress, the closing counts, failures listed).

#include "import_file_controller.h"
#include "off_thread.h"
#include "sheet_pdf_writer.h"
#include "sync_wait.h"
#include "temp_app.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace TestSupport;

class TestImportFileController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<ImportFileController> controller;

    static QUrl sample(const char *name) { return QUrl::fromLocalFile(QDir(samplesDir()).filePath(QString::fromLatin1(name))); }

    QUrl writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(app->dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content);
        return QUrl::fromLocalFile(file.fileName());
    }

    void waitForTheEnd() { QTRY_VERIFY_WITH_TIMEOUT(!controller->importing(), 30000); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TempApp>();
        SyncWait::run(app->provider->loadData());
        controller = std::make_unique<ImportFileController>();
        controller->setProvider(app->provider.get());
    }

    void cleanup()
    {
        controller.reset();
        app.reset();
    }

    void oneFileChosenImportedAndCleared()
    {
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        controller->startImport(); // without a file nothing happens
        QVERIFY(!controller->importing());

        controller->chooseFiles({sample("lg_matrix_ring.pdf")});
        QCOMPARE(controller->fileCount(), 1);
        QCOMPARE(controller->fileName(), QStringLiteral("lg_matrix_ring.pdf"));
        QCOMPARE(controller->fileTitle(), QStringLiteral("lg_matrix_ring.pdf"));
        QCOMPARE(controller->fileSubtitle(), sample("lg_matrix_ring.pdf").toLocalFile());

        controller->startImport();
        waitForTheEnd();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Importiert: lg_matrix_ring.pdf"));
        QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("success"));
        QCOMPARE(controller->fileCount(), 0);
        QVERIFY(controller->error().isEmpty());
        QCOMPARE(app->provider->scheiben().size(), 1);
        QCOMPARE(app->provider->scheiben().first().pdfPath, std::optional(sample("lg_matrix_ring.pdf").toLocalFile()));
    }

    // A sheet whose drawing cannot be read is stored without positions, and the notice says so.
    void sheetWithoutReadableDrawingSaysSo()
    {
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        const QList<ShotCoordinate> positions{{100, 100}, {-50, 20}, {0, 300}, {40, -40}, {-200, -5}, {77, 66}};
        const QByteArray pdf = SheetPdfWriter()
                                   .textLines(SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG")))
                                   .drawing(SheetDrawing::matrixSheet(positions).text(), false)
                                   .build();
        controller->chooseFiles({writeFile(QStringLiteral("plain.pdf"), pdf)});
        controller->startImport();
        waitForTheEnd();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QStringLiteral("Importiert: plain.pdf (ohne Trefferlagen: die Zeichnung der Scheibe ist nicht lesbar)"));
        QCOMPARE(app->provider->scheiben().size(), 1);
    }

    void failureKeepsTheFileForARetryAndCloseClearsIt()
    {
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        const QUrl broken = writeFile("kaputt.pdf", "%PDF-1.4 nothing else");
        controller->chooseFiles({broken});
        controller->startImport();
        QVERIFY(controller->importing() || !controller->error().isEmpty());
        waitForTheEnd();
        QVERIFY2(controller->error().startsWith(QStringLiteral("Fehler: Exception: ")), qPrintable(controller->error()));
        QCOMPARE(controller->fileName(), QStringLiteral("kaputt.pdf"));
        QCOMPARE(notices.size(), 0);
        QVERIFY(app->provider->scheiben().isEmpty());

        // A second press retries; choosing another file clears the error.
        const QString firstError = controller->error();
        controller->startImport();
        waitForTheEnd();
        QCOMPARE(controller->error(), firstError);
        controller->chooseFiles({sample("lg_matrix_ring.pdf")});
        QVERIFY(controller->error().isEmpty());

        controller->chooseFiles({broken});
        controller->startImport();
        waitForTheEnd();
        controller->clearFile();
        QCOMPARE(controller->fileCount(), 0);
        QVERIFY(controller->error().isEmpty());
    }

    void severalFilesShowProgressAndOneClosingNotice()
    {
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        QStringList progress;
        connect(controller.get(), &ImportFileController::stateChanged, this, [&] {
            if (controller->importing() && (progress.isEmpty() || progress.last() != controller->progressText()))
                progress << controller->progressText();
        });
        const QUrl text = writeFile("notizen.txt", "Schießabend");
        const QUrl broken = writeFile("leer.pdf", "");
        controller->importDropped({sample("lg_matrix_ring.pdf"), text, sample("lg_bezier_zehntel.pdf"), broken,
                                   sample("lp_matrix_zehntel.pdf")});
        QVERIFY(controller->importing());
        QCOMPARE(controller->progressTotal(), 5);
        QCOMPARE(controller->fileTitle(), QStringLiteral("5 PDF-Dateien"));
        waitForTheEnd();

        QCOMPARE(progress, QStringList({"0 / 5", "1 / 5", "2 / 5", "3 / 5", "4 / 5", "5 / 5"}));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("3 importiert, 2 fehlgeschlagen"));
        QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("partial"));
        QCOMPARE(app->provider->scheiben().size(), 3);
        // Nothing fails unseen: the failed files stay chosen and are listed with their errors.
        QCOMPARE(controller->fileCount(), 2);
        const QStringList lines = controller->error().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("Fehler:"));
        QCOMPARE(lines.at(1), QStringLiteral("notizen.txt: Exception: Keine PDF-Datei"));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("leer.pdf: Exception: ")), qPrintable(lines.at(2)));
    }

    void closingNoticeOfABatch_data()
    {
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("bad");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("all imported") << 3 << 0 << "3 Ergebnisse importiert" << "success";
        QTest::newRow("none imported") << 0 << 2 << "0 importiert, 2 fehlgeschlagen" << "error";
    }

    void closingNoticeOfABatch()
    {
        QFETCH(int, good);
        QFETCH(int, bad);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        const char *samples[] = {"lg_matrix_ring.pdf", "lg_bezier_zehntel.pdf", "lp_matrix_zehntel.pdf"};
        QList<QUrl> files;
        for (int i = 0; i < good; ++i)
            files << sample(samples[i]);
        for (int i = 0; i < bad; ++i)
            files << writeFile(QStringLiteral("bild%1.png").arg(i), "png");
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        controller->chooseFiles(files);
        controller->startImport();
        waitForTheEnd();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), text);
        QCOMPARE(notices.at(0).at(1).toString(), kind);
        QCOMPARE(controller->fileCount(), bad);
        QCOMPARE(controller->error().isEmpty(), bad == 0);
    }

    void filesDroppedDuringAnImportJoinIt()
    {
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        controller->importDropped({sample("lg_matrix_ring.pdf")});
        QVERIFY(controller->importing());
        controller->importDropped({sample("lg_bezier_zehntel.pdf"), sample("lp_matrix_zehntel.pdf")});
        QCOMPARE(controller->progressTotal(), 3);
        waitForTheEnd();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("3 Ergebnisse importiert"));
        QCOMPARE(app->provider->scheiben().size(), 3);
    }

    // A sheet whose name is not UTF-8 (Latin-1 "Ergebnis_ä.pdf" from an old stick): a file
    // manager's URL carries the bytes of the name, the file dialog's only the name as decoded text
    // (U+FFFD for the byte that is not UTF-8), from which the file is found again. Either way the
    // sheet is read by its bytes, and the result keeps a copy under a UTF-8 name that opens again.
    void nameThatIsNotUtf8Imported_data()
    {
        QTest::addColumn<bool>("fromDialog");
        QTest::newRow("dropped") << false;
        QTest::newRow("chosen in the dialog") << true;
    }

    void nameThatIsNotUtf8Imported()
    {
        QFETCH(bool, fromDialog);
        const QByteArray folder = QFile::encodeName(app->dir.path()) + '/';
        const QByteArray sheet = SheetPdfWriter()
                                     .textLines(SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG")))
                                     .drawing(SheetDrawing::matrixSheet({{100, 100}, {-50, 20}}).text())
                                     .build();
        QVERIFY(writeNativeFile(folder + latin1SheetName(), sheet));
        const QUrl url = fromDialog ? QUrl::fromLocalFile(QFile::decodeName(folder + latin1SheetName()))
                                    : QUrl::fromEncoded("file://" + (folder + latin1SheetName()).toPercentEncoding("/"));
        QVERIFY(!QFile::exists(url.toLocalFile())); // what the URL's text alone names
        const QString copies = app->dir.filePath(QStringLiteral("anhang"));
        controller->setCopyFolder(copies);
        QSignalSpy notices(controller.get(), &ImportFileController::notice);
        controller->chooseFiles({url});
        QCOMPARE(controller->fileName(), QStringLiteral("Ergebnis_\uFFFD.pdf"));
        controller->startImport();
        waitForTheEnd();
        QCOMPARE(::unlink((folder + latin1SheetName()).constData()), 0); // QTemporaryDir cannot name it
        QVERIFY2(controller->error().isEmpty(), qPrintable(controller->error()));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Importiert: Ergebnis_\uFFFD.pdf"));
        QCOMPARE(app->provider->scheiben().size(), 1);
        const QString copy = QDir(copies).filePath(QStringLiteral("Ergebnis__.pdf"));
        QCOMPARE(app->provider->scheiben().first().pdfPath, std::optional<QString>(copy));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), sheet);
    }

    // The screen is left once the first of three files is stored: that one is kept, the others are
    // stored only where they had been handed to the store already (the store writes what it was
    // given), and nothing crashes.
    void leavingTheScreenStopsTheQueue()
    {
        // Left when the first one is reported stored (the list may show results of a batch later).
        const QMetaObject::Connection leave = connect(controller.get(), &ImportFileController::stateChanged, this, [this] {
            if (controller->progressDone() == 1)
                controller.reset();
        });
        controller->importDropped(
            {sample("lg_matrix_ring.pdf"), sample("lg_bezier_zehntel.pdf"), sample("lp_matrix_zehntel.pdf")});
        QVERIFY(controller->importing());
        QTRY_VERIFY_WITH_TIMEOUT(!controller, 30000);
        disconnect(leave);
        // Until every step still under way has ended: sheets read on their threads, what follows
        // them here, and the writes they give the database thread; then the file itself is read.
        for (int round = 0; round < 3; ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(OffThread::running(), 0, 30000);
            QCoreApplication::processEvents();
            SyncWait::run(app->provider->loadData());
        }
        QVERIFY(app->provider->scheibenCount() >= 1);
        QVERIFY(app->provider->scheibenCount() <= 3);
    }
};

QTEST_MAIN(TestImportFileController)
#include "tst_import_file_controller.moc"
