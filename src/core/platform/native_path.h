#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// File names on Linux are bytes. Qt 6 reads them as UTF-8 wherever it turns them into text
// (QCoreApplication::arguments, folder listings, QFile::decodeName, QUrl::toLocalFile) and puts
// U+FFFD for bytes that are not, so a sheet named in Latin-1 ("Ergebnis_\xe4.pdf", from an old USB
// stick or a Windows share) gets a QString that names no file. Such a file is reached through the
// bytes of its name, which the command line and a dropped file's URL still carry.
namespace NativePath {

// The path as text when that text names the same file (the bytes are UTF-8); nothing otherwise.
std::optional<QString> toText(const QByteArray &path);

// The path for messages and lists: as text, U+FFFD for what is not UTF-8.
QString displayText(const QByteArray &path);

// The bytes of a local file URL's path. A dropped file's URL keeps them percent-encoded
// ("file:///…/Ergebnis_%E4.pdf"); QUrl::toLocalFile() would decode them as UTF-8. A file dialog's
// URL carries the name as decoded text instead; it is found again (resolve).
QByteArray fromUrl(const QUrl &url);

// A path that came through a UTF-8 decoding (a file dialog hands over names so) names no file when
// a name was not UTF-8: its bytes became U+FFFD. Each such part of the path is matched against the
// entries of its folder by their text; the file is taken when exactly one entry matches. Any other
// path is returned as it is.
QByteArray resolve(const QByteArray &path);

// A file URL carrying the bytes of the path, made absolute against the current folder.
QUrl toUrl(const QByteArray &path);

// The path made absolute against the current folder.
QByteArray absolute(const QByteArray &path);

} // namespace NativePath
