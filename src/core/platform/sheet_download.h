#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Fetching a result sheet from the link of a QR code: one plain GET, the body written to a file
// that lasts (not the temporary folder, which the system cleans), never over an earlier file.
namespace SheetDownload {

// A sheet is a few hundred kilobytes; a larger body is refused while it arrives, so that a hostile
// link cannot fill memory or disk.
inline constexpr qint64 defaultMaxBytes = 50 * 1024 * 1024;

// The part of the link after its last "/", every character but ASCII letters, digits, "_" and "."
// replaced by "_". A name that would be empty, "." or ".." becomes "download.pdf".
QString fileNameForLink(const QString &link);

// dir/name when no such file exists, else dir/stem_1.ext, dir/stem_2.ext, ...
QString freePath(const QString &dir, const QString &name);

// GETs the link without extra headers and writes the body into dir under fileNameForLink (made
// free with freePath). Yields the path of the written file. Throws RingfolioError "HTTP <status>"
// for any status but 200, NetworkError with the platform's text for a transport failure, and
// RingfolioError for an over-long body or a file that cannot be written; nothing is left behind.
QCoro::Task<QString> download(QNetworkAccessManager &network, QUrl link, QString dir,
                              qint64 maxBytes = defaultMaxBytes);

} // namespace SheetDownload
