/*
 * Reads a result-sheet file named by the raw bytes of its path into memory within a size limit,
 * and copies such a file into a folder. read refuses a missing, unpermitted, folder, non-regular
 * or oversize file with a German RingfolioError before reading any bytes, then reads until end of
 * file into a buffer capped at maxSize + 1 bytes. copyInto reads the whole file first, then
 * creates the folder and asks SheetDownload::freePath for a target built from copyName. It writes
 * through QSaveFile, so the copy appears only when commit succeeds.
 */
#include "sheet_file.h"

#include "native_path.h"
#include "platform/sheet_download.h"
#include "ringfolio_error.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor when the read ends, also by an exception.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that each descriptor is closed exactly once.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace SheetFile {

QByteArray read(const QByteArray &path, qint64 maxSize)
{
    const QString name = NativePath::displayText(path);
    const auto unreadable = [&](int error) {
        return RingfolioError(QStringLiteral("Die Datei kann nicht gelesen werden: %1").arg(name), systemText(error));
    };
    const auto tooLarge = [&](qint64 size) {
        // The size is rounded up to whole megabytes and the limit down: 1,048,577 bytes against a
        // 1 MB limit reads "2 MB, höchstens 1 MB".
        return RingfolioError(QStringLiteral("Die Datei ist zu groß für eine Ergebnisliste (%1 MB, höchstens %2 MB): %3")
                                  .arg((size + 1024 * 1024 - 1) / (1024 * 1024))
                                  .arg(maxSize / (1024 * 1024))
                                  .arg(name));
    };

    // Without O_NONBLOCK a FIFO without a writer would block here for ever; a regular file reads
    // the same with it.
    int fd = -1;
    do {
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // An empty path is reported as missing, whatever errno open gave.
        if (error == ENOENT || error == ENOTDIR || path.isEmpty())
            throw RingfolioError(QStringLiteral("Die Datei gibt es nicht: %1").arg(name), systemText(error));
        if (error == EACCES || error == EPERM)
            throw RingfolioError(QStringLiteral("Keine Berechtigung, die Datei zu lesen: %1").arg(name),
                                 systemText(error));
        throw unreadable(error);
    }
    const Descriptor file(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        throw unreadable(errno);
    if (S_ISDIR(info.st_mode))
        throw RingfolioError(QStringLiteral("Das ist ein Ordner, keine Datei: %1").arg(name));
    if (!S_ISREG(info.st_mode))
        throw RingfolioError(QStringLiteral("Das ist keine gewöhnliche Datei: %1").arg(name));
    // Checked before any read, so an oversize file costs no reading.
    if (info.st_size > maxSize)
        throw tooLarge(info.st_size);

    // One byte more than allowed tells a file that grew since the check.
    QByteArray bytes(qsizetype(std::min<qint64>(info.st_size, maxSize) + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        // A full buffer holding maxSize + 1 bytes proves the file is over the limit. Otherwise the
        // buffer doubles, capped at maxSize + 1: a file that was empty at fstat grows the buffer
        // 1, 2, 4, and so on.
        if (filled == bytes.size()) {
            if (filled > maxSize)
                throw tooLarge(filled);
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxSize + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            // An interrupted read is simply retried with the same offset.
            if (errno == EINTR)
                continue;
            throw unreadable(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    // A file that grew during the read ends here with exactly maxSize + 1 bytes.
    if (filled > maxSize)
        throw tooLarge(filled);
    bytes.truncate(filled);
    return bytes;
}

QString copyName(const QByteArray &path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    // UTF-8 where it is, and each byte of what is not made "_": the copy's name stays close to the
    // original's.
    QString text;
    for (qsizetype i = 0; i < name.size();) {
        const uchar lead = uchar(name.at(i));
        // The sequence length comes from the lead byte: 0xC3 gives 2 and 0xE2 gives 3. A stray
        // continuation byte such as 0x80 gives 0 and becomes "_".
        const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        const QByteArray sequence = name.mid(i, length);
        // A sequence cut off by the end of the name is shorter than length and fails here, so each
        // of its bytes becomes "_".
        if (length > 0 && sequence.size() == length && NativePath::toText(sequence)) {
            text += QString::fromUtf8(sequence);
            i += length;
        } else {
            text += QLatin1Char('_');
            ++i;
        }
    }
    // A path ending in "/", or a last component of "." or "..", gets the fixed name instead.
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return QStringLiteral("ergebnis.pdf");
    return text;
}

QString copyInto(const QByteArray &path, const QString &folder, qint64 maxSize)
{
    const QByteArray bytes = read(path, maxSize);
    // The folder is created only after a successful read, so an unreadable source leaves no new
    // folder behind.
    if (!QDir().mkpath(folder))
        throw RingfolioError(QStringLiteral("Der Ordner kann nicht angelegt werden: %1").arg(folder));
    const QString target = SheetDownload::freePath(folder, copyName(path));
    QSaveFile file(target);
    // A short write or a failed commit throws with QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RingfolioError(QStringLiteral("Die Kopie kann nicht geschrieben werden: %1").arg(target),
                             file.errorString());
    return target;
}

} // namespace SheetFile
