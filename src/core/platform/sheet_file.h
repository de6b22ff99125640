#pragma once

#include <QByteArray>
#include <QString>

// Reading a result-sheet file by the bytes of its name (see NativePath), with the checks that need
// no reading first: what is missing, a folder, not a regular file (a FIFO is opened without waiting
// for a writer, a device is refused) or larger than a sheet can be is refused before a byte is
// read, and no more than the size allows is ever read. Messages name the file as text.
namespace SheetFile {

// The file's bytes. Throws RingfolioError: "Die Datei gibt es nicht: …", "Das ist ein Ordner,
// keine Datei: …", "Das ist keine gewöhnliche Datei: …", "Keine Berechtigung, die Datei zu lesen:
// …", "Die Datei ist zu groß für eine Ergebnisliste (…)", "Die Datei kann nicht gelesen werden: …".
QByteArray read(const QByteArray &path, qint64 maxSize);

// Copies the file into folder (created when missing) under its own name made UTF-8 (each byte of a
// sequence that is not UTF-8 becomes "_"), numbered when that name is taken; yields the copy's
// path. Reads as read() does; throws RingfolioError when the copy cannot be written.
QString copyInto(const QByteArray &path, const QString &folder, qint64 maxSize);

// The file name copyInto gives the copy of path.
QString copyName(const QByteArray &path);

} // namespace SheetFile
