#pragma once

#include <QByteArray>
#include <QString>

// The file a result points at (a result sheet or a photo of a target card), as a backup, "Teilen"
// and "Speichern unter" read it. A stored path may have come from a foreign backup, so only what
// can be an attachment is ever read: a regular file (opened without waiting on a FIFO, checked on
// the open descriptor), no larger than a sheet may be, whose content begins like a PDF or a
// picture. Nothing else leaves the machine inside an export or a copy.
namespace AttachmentFile {

// The largest attachment: the size cap of a result sheet, which a photo stays far below.
inline constexpr qint64 maxBytes = 32 * 1024 * 1024;

// Whether bytes begin like a PDF, JPEG, PNG, GIF, WebP or BMP file (by signature, not by name).
bool hasKnownSignature(const QByteArray &head);

enum class Check {
    Attachment, // an absolute path to a regular file of at most maxBytes with a known signature
    NoAttachment, // missing, relative, not a regular file, empty, too large or of another kind
    Unreadable, // there, but opening or reading it fails (rights, an I/O error)
};
// What path names. Reads at most the first bytes; never blocks and never throws.
Check check(const QString &path);
inline bool isAcceptable(const QString &path) { return check(path) == Check::Attachment; }

// The file's bytes. Throws RingfolioError with a German message for a file that is missing, not
// regular, too large, unreadable or neither a PDF nor a picture.
QByteArray read(const QString &path);

} // namespace AttachmentFile
