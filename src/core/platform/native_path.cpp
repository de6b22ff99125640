/*
 * Keeps file paths as raw bytes and converts them to text only where the text names the same file.
 * A path that went through a UTF-8 decoding is repaired by resolve, which matches each damaged
 * part against its folder's entries. fromUrl feeds resolve, and toUrl relies on absolute, which
 * builds on getcwd bytes.
 */
#include "native_path.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <unistd.h>

namespace NativePath {

std::optional<QString> toText(const QByteArray &path)
{
    QString text = QFile::decodeName(path);
    // A round trip that changes the bytes means some byte was not UTF-8 and became U+FFFD.
    if (QFile::encodeName(text) != path)
        return std::nullopt;
    return text;
}

QString displayText(const QByteArray &path)
{
    return QFile::decodeName(path);
}

QByteArray fromUrl(const QUrl &url)
{
    // A URL with a host names a network share (Windows); its text is all there is.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return QFile::encodeName(url.toLocalFile());
    // FullyEncoded keeps the percent escapes, so fromPercentEncoding yields the original bytes
    // rather than a UTF-8 decoding.
    return resolve(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QByteArray resolve(const QByteArray &path)
{
    static constexpr QByteArrayView replacement("\xEF\xBF\xBD"); // U+FFFD in UTF-8
    const auto exists = [](const QByteArray &p) { return ::access(p.constData(), F_OK) == 0; };
    // A path without U+FFFD, or one that already exists, needs no repair.
    if (!path.contains(replacement) || exists(path))
        return path;
    const QList<QByteArray> parts = path.split('/');
    QByteArray done = parts.first(); // empty for an absolute path
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray &part = parts.at(i);
        QByteArray next = done + '/' + part;
        // Only a part that contains U+FFFD and does not exist is looked up; the other parts are
        // kept byte for byte.
        if (part.contains(replacement) && !exists(next)) {
            const QString wanted = QFile::decodeName(part);
            DIR *folder = ::opendir(done.isEmpty() ? "/" : done.constData());
            if (!folder)
                return path;
            QList<QByteArray> matches;
            while (const dirent *entry = ::readdir(folder)) {
                const QByteArray name(entry->d_name);
                if (QFile::decodeName(name) == wanted)
                    matches << name;
            }
            ::closedir(folder);
            // Two entries whose differing bad bytes decode to the same text are ambiguous, so the
            // unchanged path is returned rather than a guess.
            if (matches.size() != 1)
                return path;
            next = done + '/' + matches.first();
        }
        done = std::move(next);
    }
    return done;
}

QUrl toUrl(const QByteArray &path)
{
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + absolute(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QByteArray absolute(const QByteArray &path)
{
    if (path.startsWith('/'))
        return path;
    // The current folder's own bytes: its name may not be UTF-8 either.
    QByteArray folder(4096, Qt::Uninitialized);
    // The buffer doubles from 4096 bytes; past 1 MiB, or on any error but ERANGE, the path comes
    // from QDir::currentPath instead.
    while (!::getcwd(folder.data(), size_t(folder.size()))) {
        if (errno != ERANGE || folder.size() > 1024 * 1024) {
            folder = QFile::encodeName(QDir::currentPath());
            break;
        }
        folder.resize(folder.size() * 2);
    }
    // getcwd writes a NUL-terminated name into the larger buffer; this cuts the buffer at that
    // NUL.
    folder.truncate(qstrlen(folder.constData()));
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + path;
}

} // namespace NativePath
