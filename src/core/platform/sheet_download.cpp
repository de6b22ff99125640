#include "sheet_download.h"

#include "ringfolio_error.h"
#include "platform/network_error.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

RingfolioError schemeError(const QUrl &url)
{
    return RingfolioError(QStringLiteral("Nur http- und https-Links werden geladen"), url.toString());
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

QString reserveFreePath(const QString &dir, const QString &name)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path = freePath(dir, name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) // another download took the name just now: the next free one
            throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"),
                                 path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), QStringLiteral("no free name in ") + dir);
}

QCoro::Task<QString> download(QNetworkAccessManager &network, QUrl link, QString dir, qint64 maxBytes,
                              std::chrono::milliseconds transferTimeout)
{
    if (!isWebScheme(link))
        throw schemeError(link);
    if (!QDir().mkpath(dir))
        throw RingfolioError(QStringLiteral("Der Ordner für Anhänge kann nicht angelegt werden"), dir);
    const QString path = reserveFreePath(dir, fileNameForLink(link.toString()));
    // Until the body is complete the reserved name holds an empty file, removed on any failure.
    struct Reservation
    {
        QString path;
        bool kept = false;
        ~Reservation()
        {
            if (!kept)
                QFile::remove(path);
        }
    } reservation{path};

    // The body goes to a file beside it as it arrives, and replaces the reservation only complete.
    auto file = std::make_shared<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), file->errorString());

    QNetworkRequest request(link);
    request.setTransferTimeout(int(transferTimeout.count()));
    // Each hop is looked at below: only http and https, and never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network.get(request));
    auto tooLarge = std::make_shared<bool>(false);
    auto writeFailed = std::make_shared<bool>(false);
    auto refusedRedirect = std::make_shared<QUrl>();
    auto status = std::make_shared<int>(0);
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, refusedRedirect](const QUrl &target) {
        const QUrl from = raw->url();
        if (isWebScheme(target) && !(from.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http"))) {
            Q_EMIT raw->redirectAllowed();
            return;
        }
        *refusedRedirect = target;
        abortLater(raw);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, tooLarge, writeFailed, status, maxBytes] {
        if (*tooLarge || *writeFailed || *status != 200)
            return;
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
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, tooLarge, status, maxBytes] {
        const QVariant code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid() || isRedirect(code.toInt()))
            return; // a redirect hop: the next answer decides (its body is bounded below)
        *status = code.toInt();
        // An error answer is not read at all, however large its body.
        if (*status != 200) {
            abortLater(raw);
            return;
        }
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            *tooLarge = true;
            abortLater(raw);
        }
    });

    // Whatever the status, no answer is held in memory beyond a sheet's size.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge, maxBytes](qint64 received, qint64) {
        if (!*tooLarge && received > maxBytes) {
            *tooLarge = true;
            abortLater(raw);
        }
    });

    co_await reply.get();

    // Qt itself stops at a hop to a scheme it does not fetch by HTTP; it is refused all the same.
    const int finalStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = raw->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    if (!refusedRedirect->isValid() && isRedirect(finalStatus) && !reply->rawHeader("Location").isEmpty()
        && !isWebScheme(target))
        *refusedRedirect = target;
    if (refusedRedirect->isValid())
        throw RingfolioError(QStringLiteral("Weiterleitung abgelehnt: nur http- und https-Links werden geladen"),
                             refusedRedirect->toString());
    if (*tooLarge)
        throw tooLargeError(maxBytes, link);
    if (*writeFailed)
        throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), file->errorString());
    if (*status == 0)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*status != 0 && *status != 200)
        throw RingfolioError(QStringLiteral("HTTP ") + QString::number(*status), link.toString());
    // Any transport failure after a 200 too: a body cut short or a broken compressed body is no sheet.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        throw NetworkError(QStringLiteral("Der Server antwortet nicht (%1 Sekunden ohne Daten).")
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(transferTimeout).count()),
                           link.toString());
    if (reply->error() != QNetworkReply::NoError)
        throw NetworkError(reply->errorString(), link.toString());
    if (*status != 200)
        throw RingfolioError(QStringLiteral("HTTP ") + QString::number(*status), link.toString());
    const QByteArray rest = reply->readAll();
    if (file->size() + rest.size() > maxBytes)
        throw tooLargeError(maxBytes, link);
    if (file->write(rest) != rest.size() || !file->commit())
        throw RingfolioError(QStringLiteral("Die Datei kann nicht geschrieben werden"), file->errorString());
    reservation.kept = true;
    co_return path;
}

} // namespace SheetDownload
