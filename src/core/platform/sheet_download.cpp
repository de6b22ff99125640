#include "sheet_download.h"

#include "ringfolio_error.h"
#include "services/network_error.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>

namespace SheetDownload {

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Aborting from inside one of the reply's own signals would finish the reply, and so resume the
// waiting step, while the network code is still in the middle of that signal; the step may then
// tear down what that code is about to use. The abort waits for the event loop instead.
void abortLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

RingfolioError tooLargeError(qint64 maxBytes, const QUrl &link)
{
    const qint64 mib = 1024 * 1024;
    const QString limit = maxBytes % mib == 0 ? QStringLiteral("%1 MiB").arg(maxBytes / mib)
                                              : QStringLiteral("%1 Bytes").arg(maxBytes);
    return RingfolioError(QStringLiteral("Die Datei ist zu groß (mehr als %1)").arg(limit), link.toString());
}

} // namespace

QString fileNameForLink(const QString &link)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9_.]"));
    QString name = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    name.replace(notAllowed, QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("download.pdf");
    return name;
}

QString freePath(const QString &dir, const QString &name)
{
    const QDir folder(dir);
    QString candidate = folder.filePath(name);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        candidate = folder.filePath(stem + QLatin1Char('_') + QString::number(n) + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QCoro::Task<QString> download(QNetworkAccessManager &network, QUrl link, QString dir, qint64 maxBytes)
{
    if (!QDir().mkpath(dir))
        throw RingfolioError(QStringLiteral("Der Ordner für Anhänge kann nicht angelegt werden"), dir);
    const QString path = freePath(dir, fileNameForLink(link.toString()));

    // The body goes to the file as it arrives; it appears under its name only when complete.
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), file->errorString());

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(QNetworkRequest(link)));
    auto tooLarge = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, tooLarge, writeFailed, maxBytes] {
        if (*tooLarge || *writeFailed)
            return;
        if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return; // an error page is not written; the status decides below
        const QByteArray chunk = raw->readAll();
        if (file->size() + chunk.size() > maxBytes) {
            *tooLarge = true;
            abortLater(raw);
            return;
        }
        if (file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            abortLater(raw);
        }
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, tooLarge, maxBytes] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes
            && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            *tooLarge = true;
            abortLater(raw);
        }
    });

    co_await reply.get();

    if (*tooLarge)
        throw tooLargeError(maxBytes, link);
    if (*writeFailed)
        throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), file->errorString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw NetworkError(reply->errorString(), link.toString());
    if (status != 200)
        throw RingfolioError(QStringLiteral("HTTP ") + QString::number(status), link.toString());
    const QByteArray rest = reply->readAll();
    if (file->size() + rest.size() > maxBytes)
        throw tooLargeError(maxBytes, link);
    if (file->write(rest) != rest.size() || !file->commit())
        throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), file->errorString());
    co_return path;
}

} // namespace SheetDownload
