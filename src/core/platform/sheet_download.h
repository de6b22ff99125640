#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

// Fetching a result sheet from the link of a QR code: one plain GET over http or https, the body
// written to a file that lasts (not the temporary folder, which the system cleans), never over an
// earlier file.
namespace SheetDownload {

// A sheet's size cap (the same as the sheet parser's): a larger body is refused while it arrives,
// so that a hostile link cannot fill memory or disk.
inline constexpr qint64 defaultMaxBytes = 32 * 1024 * 1024;
// No byte for this long ends the transfer (a slow answer that keeps moving still completes).
inline constexpr std::chrono::milliseconds defaultTransferTimeout{60000};

// The part of the link after its last "/", every character but ASCII letters, digits, "_" and "."
// replaced by "_". A name that would be empty, "." or ".." becomes "download.pdf".
QString fileNameForLink(const QString &link);

// dir/name when no such file exists, else dir/stem_1.ext, dir/stem_2.ext, ...
QString freePath(const QString &dir, const QString &name);

// Creates the file freePath names, atomically (O_EXCL), and yields its path: two downloads of
// the same name never share a file. Throws RingfolioError when the folder is not writable.
QString reserveFreePath(const QString &dir, const QString &name);

// GETs the link without extra headers and writes the body into dir under fileNameForLink (made
// free and reserved with reserveFreePath). Yields the path of the written file. Only http and
// https are fetched, on every redirect hop too. Throws RingfolioError "HTTP <status>" for any
// status but 200 (as soon as the status arrives, the body unread), NetworkError with the
// platform's text for any transport failure (a cut connection, a broken compressed body, the
// transfer time-out), and RingfolioError for another scheme, an over-long body or a file that
// cannot be written; nothing is left behind.
QCoro::Task<QString> download(QNetworkAccessManager &network, QUrl link, QString dir,
                              qint64 maxBytes = defaultMaxBytes,
                              std::chrono::milliseconds transferTimeout = defaultTransferTimeout);

} // namespace SheetDownload
