#include "qr_scanner_controller.h"

#include "platform/app_paths.h"
#include "platform/sheet_download.h"
#include "qr_code_reader.h"
#include "ringfolio_error.h"
#include "services/meyton_import_service.h"

#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QPointer>

QrScannerController::QrScannerController(QObject *parent)
    : ScreenController(NoInput, parent) // only stores
    , m_downloadFolder(AppPaths::attachmentsDirectory())
    , m_maxBytes(SheetDownload::defaultMaxBytes)
    , m_transferTimeout(SheetDownload::defaultTransferTimeout)
{
}

void QrScannerController::setDownloadFolder(const QString &folder)
{
    if (m_downloadFolder == folder)
        return;
    m_downloadFolder = folder;
    Q_EMIT stateChanged();
}

void QrScannerController::setProcessing(bool processing)
{
    m_processing = processing;
    Q_EMIT stateChanged();
}

void QrScannerController::onDetect(const QStringList &codes)
{
    if (m_processing)
        return;
    for (const QString &code : codes) {
        if (code.isEmpty())
            continue;
        // The same link is acted on once while the screen is open, also after "Abbrechen".
        if (code.startsWith(QLatin1String("http")) && code != m_lastLink) {
            m_lastLink = code;
            setProcessing(true); // stops the camera
            Q_EMIT showUrlDialog(code);
            return;
        }
    }
}

void QrScannerController::cancelLink()
{
    setProcessing(false);
}

void QrScannerController::downloadLink()
{
    if (m_lastLink.isEmpty())
        return;
    downloadAndImport(m_lastLink);
}

void QrScannerController::openImage(const QUrl &file)
{
    if (m_processing)
        return;
    QImageReader reader(file.isLocalFile() ? file.toLocalFile() : file.toString());
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        Q_EMIT notice(QStringLiteral("Bild konnte nicht gelesen werden: ") + reader.errorString(),
                      QStringLiteral("error"), 0);
        return;
    }
    onDetect(QrCodeReader::read(image));
    if (!m_processing)
        Q_EMIT notice(QStringLiteral("Kein neuer QR-Code mit Link im Bild gefunden"), QStringLiteral("error"), 0);
}

void QrScannerController::submitLink(const QString &text)
{
    if (m_processing)
        return;
    const QString link = text.trimmed();
    if (!link.startsWith(QLatin1String("http"))) {
        Q_EMIT notice(QStringLiteral("Der Link muss mit http beginnen"), QStringLiteral("error"), 0);
        return;
    }
    // Typed by the user: no question first, and the same link may be fetched again.
    m_lastLink = link;
    setProcessing(true);
    downloadAndImport(link);
}

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QCoro::Task<void> QrScannerController::downloadAndImport(QString url)
{
    QPointer<QrScannerController> self(this);
    setProcessing(true);
    Q_EMIT notice(QStringLiteral("PDF wird heruntergeladen…"), QStringLiteral("info"), 30000);
    // The download belongs to this run, not to the screen: leaving the screen does not cut it off,
    // and the sheet is still imported.
    // Deleted from the event loop, not with this frame: the run may end inside a signal of the
    // download's reply (an abort of a too large answer resumes it there), and deleting the manager
    // then would delete that reply under its own signal.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    QPointer<AppProvider> state = provider();
    QString failure;
    bool positionsUnreadable = false;
    QString downloaded;
    try {
        downloaded = co_await SheetDownload::download(*network, QUrl(url), m_downloadFolder, m_maxBytes,
                                                      m_transferTimeout);
        if (!state)
            throw RingfolioError(QStringLiteral("Die Anwendung ist nicht bereit"));
        positionsUnreadable = (co_await MeytonImportService::importFile(downloaded, *state)).positionsUnreadable;
    } catch (const std::exception &e) {
        failure = errorDisplayText(e);
    }
    // The downloaded file stays only as the attachment of an imported result.
    if (!failure.isEmpty() && !downloaded.isEmpty())
        QFile::remove(downloaded);
    if (!self)
        co_return;
    Q_EMIT hideNotice();
    if (failure.isEmpty())
        Q_EMIT notice(positionsUnreadable ? QStringLiteral("Ergebnis erfolgreich importiert (%1)")
                                                .arg(MeytonImportService::positionsUnreadableNote())
                                          : QStringLiteral("Ergebnis erfolgreich importiert"),
                      QStringLiteral("success"), 0);
    else
        Q_EMIT notice(QStringLiteral("Import fehlgeschlagen: ") + failure, QStringLiteral("error"), 0);
    setProcessing(false); // the camera starts again
    Q_EMIT importFinished(failure.isEmpty());
}
