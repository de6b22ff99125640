/*
 * Decides whether a stored path names an attachment, and reads one. check() runs stat, a
 * non-blocking open and fstat on the descriptor, then reads at most 16 bytes for
 * hasKnownSignature. It maps every failure to NoAttachment or Unreadable instead of throwing.
 * read() refuses a path that stat shows is not regular, leaves the size cap to SheetFile::read
 * with maxBytes, and then requires a known signature. Both functions apply the same content test,
 * so the accepted formats match.
 */
#include "attachment_file.h"

#include "platform/sheet_file.h"
#include "ringfolio_error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AttachmentFile {

bool hasKnownSignature(const QByteArray &head)
{
    // QByteArray::mid returns fewer bytes when the head is short, so a RIFF header cut off before
    // byte 12 fails the WebP test instead of reading past the end.
    return head.startsWith("%PDF") // PDF
           || head.startsWith("\xFF\xD8\xFF") // JPEG
           || head.startsWith("\x89PNG\r\n\x1A\n") // PNG
           || head.startsWith("GIF87a") || head.startsWith("GIF89a") // GIF
           || (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") // WebP
           || head.startsWith("BM"); // BMP
}

Check check(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return Check::NoAttachment;
    // Only a regular file is ever opened: opening a device can have effects of its own (a tape
    // rewinds, a watchdog starts). The descriptor is checked again below, as the path may change.
    const QByteArray native = QFile::encodeName(path);
    struct stat named;
    if (::stat(native.constData(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? Check::NoAttachment : Check::Unreadable;
    if (!S_ISREG(named.st_mode))
        return Check::NoAttachment;
    int fd = -1;
    do {
        // O_NONBLOCK keeps open from waiting if a FIFO replaced the file after stat; O_NOCTTY
        // stops a terminal from becoming the controlling one.
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? Check::NoAttachment : Check::Unreadable;
    Check result = Check::NoAttachment;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        result = Check::Unreadable;
    } else if (S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        QByteArray head(16, '\0');
        ssize_t got = -1;
        do {
            got = ::read(fd, head.data(), size_t(head.size()));
        } while (got < 0 && errno == EINTR);
        // An empty file reads 0 bytes, so head.left(0) is empty and matches no signature.
        if (got < 0)
            result = Check::Unreadable;
        else if (hasKnownSignature(head.left(got)))
            result = Check::Attachment;
    }
    ::close(fd);
    return result;
}

QByteArray read(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat named;
    if (::stat(native.constData(), &named) == 0 && !S_ISREG(named.st_mode))
        throw RingfolioError(QStringLiteral("Das ist keine gewöhnliche Datei: %1").arg(path));
    QByteArray bytes = SheetFile::read(native, maxBytes);
    // The same 16-byte prefix as check(), so read() and check() judge a file alike.
    if (!hasKnownSignature(bytes.left(16)))
        throw RingfolioError(QStringLiteral("Die Datei ist weder ein PDF noch ein Bild: %1").arg(path));
    return bytes;
}

} // namespace AttachmentFile
