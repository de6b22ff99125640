// The QR screen's rules without a window: which detected code is taken, the file name of a
// downloaded sheet, the download against a local HTTP server, and reading a QR code from a picture.

#include "platform/sheet_download.h"
#include "services/meyton_pdf_parser.h"
#include "qr_code_reader.h"
#include "qr_scanner_controller.h"
#include "sync_wait.h"
#include "temp_app.h"
#include "test_support.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace TestSupport;

namespace {

QImage qrImage(const QString &text, int size = 240)
{
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(4).encode(text.toStdString(), size, size);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// A gzip stream of bytes whose check sum is wrong: every byte inflates, and the end is corrupt.
QByteArray gzipWithBadCrc(const QByteArray &bytes)
{
    const QByteArray zlib = qCompress(bytes); // 4 bytes of length, zlib header, deflate, adler32
    QByteArray gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gzip += zlib.mid(6, zlib.size() - 10);
    const quint32 size = quint32(bytes.size());
    gzip += QByteArray("\xDE\xAD\xBE\xEF", 4);
    gzip += QByteArray(reinterpret_cast<const char *>(&size), 4);
    return gzip;
}

// A server on a free loopback port serving one sheet at /files/<name>, 404 elsewhere, and the
// answers a hostile or broken server gives: a 500 with an endless body, a connection cut before
// the announced length, a corrupt gzip body, a body that is no sheet, a stall, a redirect to a
// local file.
class SheetServer
{
public:
    explicit SheetServer(QByteArray body) : m_body(std::move(body))
    {
        m_server.Get(R"(/files/.*)", [this](const httplib::Request &, httplib::Response &response) {
            response.set_content(m_body.toStdString(), "application/pdf");
        });
        m_server.Get("/error500", [this](const httplib::Request &, httplib::Response &response) {
            response.status = 500;
            response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink &sink) {
                static const std::string chunk(1 << 20, 'e');
                if (m_errorBytes >= (qint64(256) << 20)) {
                    sink.done();
                    return true;
                }
                if (!sink.write(chunk.data(), chunk.size()))
                    return false;
                m_errorBytes += qint64(chunk.size());
                return true;
            });
        });
        m_server.Get("/cut/sheet.pdf", [this](const httplib::Request &, httplib::Response &response) {
            response.set_content_provider(size_t(m_body.size()) + 100000, "application/pdf",
                                          [this](size_t offset, size_t, httplib::DataSink &sink) {
                                              if (offset > 0)
                                                  return false; // the connection is closed here
                                              return sink.write(m_body.constData(), size_t(m_body.size()));
                                          });
        });
        m_server.Get("/gzip/sheet.pdf", [this](const httplib::Request &, httplib::Response &response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(gzipWithBadCrc(m_body).toStdString(), "application/pdf");
        });
        m_server.Get("/text/notes.pdf", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("just some text", "application/pdf");
        });
        m_server.Get("/stall/sheet.pdf", [this](const httplib::Request &, httplib::Response &response) {
            for (int i = 0; i < 1000 && !m_stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            response.set_content(m_body.toStdString(), "application/pdf");
        });
        m_server.Get("/redirect-file", [](const httplib::Request &, httplib::Response &response) {
            response.set_redirect("file:///etc/hostname");
        });
        m_server.Get("/redirect/lg_matrix_ring.pdf", [](const httplib::Request &, httplib::Response &response) {
            response.set_redirect("/files/lg_matrix_ring.pdf");
        });
        // One request per connection: stopping never waits for an idle keep-alive connection.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Bound means listening; stopping before the accept loop runs would miss the stop.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~SheetServer()
    {
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    // Bytes of the error body the client took before it hung up.
    qint64 errorBytesSent() const { return m_errorBytes; }

private:
    QByteArray m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<qint64> m_errorBytes{0};
    std::atomic<bool> m_stopping{false};
};

QByteArray sampleSheet()
{
    QFile file(QDir(samplesDir()).filePath(QStringLiteral("lg_matrix_ring.pdf")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestQrScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }

    void detectTakesTheFirstNewHttpLink()
    {
        QrScannerController controller;
        QSignalSpy dialogs(&controller, &QrScannerController::showUrlDialog);

        // Codes without a link are ignored and the camera keeps running.
        controller.onDetect({QStringLiteral("12345678"), QString(), QStringLiteral("ftp://x/y.pdf"),
                             QStringLiteral("HTTP://upper.case/a.pdf")});
        QCOMPARE(dialogs.size(), 0);
        QVERIFY(!controller.processing());

        // The first link of several is taken; the others are not looked at.
        controller.onDetect({QStringLiteral("note"), QStringLiteral("https://a.example/1.pdf"),
                             QStringLiteral("http://b.example/2.pdf")});
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).at(0).toString(), QStringLiteral("https://a.example/1.pdf"));
        QVERIFY(controller.processing());

        // While processing, detections are ignored.
        controller.onDetect({QStringLiteral("http://b.example/2.pdf")});
        QCOMPARE(dialogs.size(), 1);

        // After "Abbrechen" the same link stays ignored; a different one is taken, and then the
        // first one again, as it is no longer the last.
        controller.cancelLink();
        QVERIFY(!controller.processing());
        controller.onDetect({QStringLiteral("https://a.example/1.pdf")});
        QCOMPARE(dialogs.size(), 1);
        controller.onDetect({QStringLiteral("https://a.example/1.pdf"), QStringLiteral("http://b.example/2.pdf")});
        QCOMPARE(dialogs.size(), 2);
        QCOMPARE(dialogs.at(1).at(0).toString(), QStringLiteral("http://b.example/2.pdf"));
        controller.cancelLink();
        controller.onDetect({QStringLiteral("https://a.example/1.pdf")});
        QCOMPARE(dialogs.size(), 3);
    }

    void fileNameForLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://x.de/files/ergebnis.pdf" << "ergebnis.pdf";
        QTest::newRow("space, ? and =") << "http://x.de/get/Sheet 12.pdf?id=7" << "Sheet_12.pdf_id_7";
        QTest::newRow("umlaut and dash") << "http://x.de/Schütze-1.pdf" << "Sch_tze_1.pdf";
        QTest::newRow("ends with slash") << "http://x.de/files/" << "download.pdf";
        QTest::newRow("dot") << "http://x.de/files/." << "download.pdf";
        QTest::newRow("dot dot") << "http://x.de/files/.." << "download.pdf";
        QTest::newRow("escaping dots stay inside") << "http://x.de/..%2F..%2Fetc" << ".._2F.._2Fetc";
    }

    void fileNameForLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, name);
        QCOMPARE(SheetDownload::fileNameForLink(link), name);
    }

    void freePathNeverOverwrites()
    {
        QTemporaryDir dir;
        QCOMPARE(SheetDownload::freePath(dir.path(), "a.pdf"), dir.filePath("a.pdf"));
        for (const char *name : {"a.pdf", "a_1.pdf", "noext"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(SheetDownload::freePath(dir.path(), "a.pdf"), dir.filePath("a_2.pdf"));
        QCOMPARE(SheetDownload::freePath(dir.path(), "noext"), dir.filePath("noext_1"));
    }

    void downloadStoresTheSheetWhereItLastsAndImportsIt()
    {
        const QByteArray sheet = sampleSheet();
        QVERIFY(!sheet.isEmpty());
        SheetServer server(sheet);
        TempApp app;
        SyncWait::run(app.provider->loadData());
        QTemporaryDir folder;
        // An earlier download of the same name stays.
        QFile earlier(folder.filePath("lg_matrix_ring.pdf"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();

        QrScannerController controller;
        controller.setProvider(app.provider.get());
        controller.setDownloadFolder(folder.path());
        QSignalSpy notices(&controller, &QrScannerController::notice);
        QSignalSpy finished(&controller, &QrScannerController::importFinished);

        controller.onDetect({server.url("/files/lg_matrix_ring.pdf")});
        QVERIFY(controller.processing());
        controller.downloadLink();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QVERIFY(!controller.processing());
        QCOMPARE(notices.first().at(0).toString(), QStringLiteral("PDF wird heruntergeladen…"));
        QCOMPARE(notices.first().at(2).toInt(), 30000);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Ergebnis erfolgreich importiert"));
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("success"));

        QCOMPARE(app.provider->scheiben().size(), 1);
        const QString stored = folder.filePath("lg_matrix_ring_1.pdf");
        QCOMPARE(app.provider->scheiben().first().pdfPath, std::optional<QString>(stored));
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sheet);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    }

    void failedDownloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("message"); // the notice begins so
        const qint64 sheetCap = SheetDownload::defaultMaxBytes;
        QTest::newRow("404") << "/missing.pdf" << sheetCap << "Import fehlgeschlagen: Exception: HTTP 404";
        QTest::newRow("over the cap") << "/files/big.pdf" << qint64(1000)
                                      << "Import fehlgeschlagen: Exception: Die Datei ist zu groß (mehr als 1000 Bytes)";
        // The error body is not read, however large (checked below on what the server could send).
        QTest::newRow("500 with an endless body") << "/error500" << sheetCap << "Import fehlgeschlagen: Exception: HTTP 500";
        // Transport failures after a 200 whose bytes would make a complete sheet: still no sheet.
        QTest::newRow("connection cut") << "/cut/sheet.pdf" << sheetCap << "Import fehlgeschlagen: ";
        QTest::newRow("corrupt gzip") << "/gzip/sheet.pdf" << sheetCap << "Import fehlgeschlagen: ";
        QTest::newRow("stalled") << "/stall/sheet.pdf" << sheetCap << "Import fehlgeschlagen: Der Server antwortet nicht";
        QTest::newRow("redirect to a file") << "/redirect-file" << sheetCap
                                            << "Import fehlgeschlagen: Exception: Weiterleitung abgelehnt";
        // Downloaded, but the import fails: the file is not kept.
        QTest::newRow("no sheet") << "/text/notes.pdf" << sheetCap << "Import fehlgeschlagen: Exception: ";
    }

    void failedDownloads()
    {
        QFETCH(QString, path);
        QFETCH(qint64, cap);
        QFETCH(QString, message);
        SheetServer server(sampleSheet());
        TempApp app;
        SyncWait::run(app.provider->loadData());
        QTemporaryDir folder;
        QrScannerController controller;
        controller.setProvider(app.provider.get());
        controller.setDownloadFolder(folder.path());
        controller.setMaxDownloadBytes(cap);
        controller.setTransferTimeout(std::chrono::milliseconds(1000));
        QSignalSpy notices(&controller, &QrScannerController::notice);
        QSignalSpy finished(&controller, &QrScannerController::importFinished);

        controller.onDetect({server.url(path)});
        controller.downloadLink();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY2(notices.last().at(0).toString().startsWith(message), qPrintable(notices.last().at(0).toString()));
        // Transport failures carry the platform's text, not an import's.
        if (message == QLatin1String("Import fehlgeschlagen: "))
            QVERIFY(!notices.last().at(0).toString().contains(QLatin1String("Exception")));
        QVERIFY2(server.errorBytesSent() < (qint64(64) << 20), qPrintable(QString::number(server.errorBytesSent())));
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("error"));
        QVERIFY(!controller.processing());
        QVERIFY(app.provider->scheiben().isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Only http and https are fetched; a redirect on the way is followed as long as it stays so.
    // Two downloads of the same name at the same time each get a file of their own.
    void downloadSchemesAndNames()
    {
        const QByteArray sheet = sampleSheet();
        SheetServer server(sheet);
        QTemporaryDir folder;
        QNetworkAccessManager network;
        for (const char *link : {"file:///etc/hostname", "ftp://127.0.0.1/x.pdf", "httpx://127.0.0.1/x.pdf"}) {
            const QString failure = failureOf(
                [&] { SyncWait::run(SheetDownload::download(network, QUrl(QString::fromLatin1(link)), folder.path())); });
            QCOMPARE(failure, QStringLiteral("Exception: Nur http- und https-Links werden geladen"));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        QCoro::Task<QString> first = SheetDownload::download(network, QUrl(server.url("/files/sheet.pdf")), folder.path());
        QCoro::Task<QString> second = SheetDownload::download(network, QUrl(server.url("/redirect/lg_matrix_ring.pdf")),
                                                              folder.path());
        QCoro::Task<QString> third = SheetDownload::download(network, QUrl(server.url("/files/sheet.pdf")), folder.path());
        const QString a = SyncWait::run(std::move(first));
        const QString b = SyncWait::run(std::move(second));
        const QString c = SyncWait::run(std::move(third));
        QCOMPARE(QFileInfo(a).fileName(), QStringLiteral("sheet.pdf"));
        QCOMPARE(QFileInfo(b).fileName(), QStringLiteral("lg_matrix_ring.pdf"));
        QCOMPARE(QFileInfo(c).fileName(), QStringLiteral("sheet_1.pdf"));
        for (const QString &path : {a, b, c}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), sheet);
        }
        // The cap is the sheet parser's own.
        QCOMPARE(SheetDownload::defaultMaxBytes, MeytonPdfParser::Limits().maxFileSize);
    }

    void readsAQrCodeTheTestDraws()
    {
        const QString link = QStringLiteral("https://scores.example/sheets/Sheet 7.pdf?x=1");
        QCOMPARE(QrCodeReader::read(qrImage(link)), QStringList{link});
        // Scaled, in colour and with a frame around it, as a photo of a screen would be.
        QImage photo(600, 500, QImage::Format_RGB32);
        photo.fill(QColor(200, 220, 255));
        QPainter painter(&photo);
        painter.drawImage(QRect(150, 100, 300, 300), qrImage(link, 120));
        painter.end();
        QCOMPARE(QrCodeReader::read(photo), QStringList{link});
        QVERIFY(QrCodeReader::read(QImage()).isEmpty());

        // A picture file takes the same path as the camera.
        QTemporaryDir dir;
        QVERIFY(qrImage(link).save(dir.filePath("code.png")));
        QrScannerController controller;
        QSignalSpy dialogs(&controller, &QrScannerController::showUrlDialog);
        QSignalSpy notices(&controller, &QrScannerController::notice);
        controller.openImage(QUrl::fromLocalFile(dir.filePath("code.png")));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.at(0).at(0).toString(), link);
        controller.cancelLink();
        // Read again: the link was the last one, so nothing new is found.
        controller.openImage(QUrl::fromLocalFile(dir.filePath("code.png")));
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Kein neuer QR-Code mit Link im Bild gefunden"));
    }

    void typedLinkMustBeHttp()
    {
        QrScannerController controller;
        QSignalSpy notices(&controller, &QrScannerController::notice);
        controller.submitLink(QStringLiteral("  www.example.com/a.pdf "));
        QVERIFY(!controller.processing());
        QCOMPARE(notices.last().at(0).toString(), QStringLiteral("Der Link muss mit http beginnen"));
    }
};

QTEST_MAIN(TestQrScanner)
#include "tst_qr_scanner.moc"
