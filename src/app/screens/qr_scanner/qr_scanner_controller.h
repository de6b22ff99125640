#pragma once

#include "screen_controller.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <QtQml/qqmlregistration.h>

// The "QR Code" screen: takes the first new http link of a detection, asks before downloading,
// downloads the sheet into the attachments folder and imports it, keeping the file only when the
// import succeeds. On a desktop without a camera the same path is fed from a QR image file or from
// a typed link.
class QrScannerController : public ScreenController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool processing READ processing NOTIFY stateChanged)
    Q_PROPERTY(QString lastLink READ lastLink NOTIFY stateChanged)
    // Where downloaded sheets are kept; the attachments folder of the documents location.
    Q_PROPERTY(QString downloadFolder READ downloadFolder WRITE setDownloadFolder NOTIFY stateChanged)

public:
    explicit QrScannerController(QObject *parent = nullptr);

    bool processing() const { return m_processing; }
    QString lastLink() const { return m_lastLink; }
    QString downloadFolder() const { return m_downloadFolder; }
    void setDownloadFolder(const QString &folder);
    void setMaxDownloadBytes(qint64 bytes) { m_maxBytes = bytes; }
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

    // The texts of the codes of one detection, in the scanner's order.
    Q_INVOKABLE void onDetect(const QStringList &codes);
    // The buttons of the "QR Code erkannt" dialog.
    Q_INVOKABLE void cancelLink();
    Q_INVOKABLE void downloadLink();
    // Desktop additions: a picture holding a QR code, and a typed or pasted link.
    Q_INVOKABLE void openImage(const QUrl &file);
    Q_INVOKABLE void submitLink(const QString &text);

Q_SIGNALS:
    void stateChanged();
    // Ask the user about this link ("QR Code erkannt").
    void showUrlDialog(const QString &url);
    // kind: "success", "error" or "info"; durationMs 0 = the usual 4 seconds.
    void notice(const QString &text, const QString &kind, int durationMs);
    void hideNotice();
    // A download and import has ended (for either outcome).
    void importFinished(bool success);

private:
    QCoro::Task<void> downloadAndImport(QString url);
    void setProcessing(bool processing);

    bool m_processing = false;
    QString m_lastLink;
    QString m_downloadFolder;
    qint64 m_maxBytes;
    std::chrono::milliseconds m_transferTimeout;
};
