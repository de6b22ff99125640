#include "native_path.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace NativePath {

std::optional<QString> toText(const QByteArray &path)
{
    QString text = QFile::decodeName(path);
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
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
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
    while (!::getcwd(folder.data(), size_t(folder.size()))) {
        if (errno != ERANGE || folder.size() > 1024 * 1024) {
            folder = QFile::encodeName(QDir::currentPath());
            break;
        }
        folder.resize(folder.size() * 2);
    }
    folder.truncate(qstrlen(folder.constData()));
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + path;
}

} // namespace NativePath
