#pragma once

#include "models/record_map.h"

#include <QByteArray>
#include <QString>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The file forms of a backup around the export rows of the database: a JSON document (pretty,
// two blanks per level), or a ZIP archive with the attached files under "attachments/" and that
// document as "data.json" (last entry), its "pdfPath" values pointing at the entries.
//
// Reading stages and the caller commits: read() checks the document and extracts the attachments
// into a hidden staging folder; only after the rows are stored does commitAttachments() move them
// into the attachments folder. A backup that fails at any point leaves the user's files as they were.
//
// A backup may come from anywhere, so its paths are not trusted: a restored row keeps its
// "pdfPath" only when it names an attachment extracted from this archive, or an existing regular
// file that is a PDF or a picture (AttachmentFile); any other path is stored as absent and counted.
// An extracted attachment never replaces a file in the attachments folder: it takes a free name
// (or reuses a byte-identical file) and its rows point there.
class BackupArchive
{
public:
    struct Payload
    {
        QByteArray bytes;
        QString fileName; // "ringfolio_export_<ms>.json" or ".zip"
    };

    // Bounds against hostile archives, checked on the bytes actually extracted.
    struct Limits
    {
        // The sheets of 10,000 results and the document: the application's own backup of that
        // many results with attachments must come back.
        qint64 maxEntries = 10'001;
        qint64 maxEntryBytes = qint64(200) << 20;
        qint64 maxTotalBytes = qint64(2) << 30;
        // The backup document itself (the JSON file, or "data.json" in the archive): the bound of
        // an archive entry, so both forms take the same documents. A backup of 10,000 results
        // with 40 shots each is about 105 MB; a tighter cap would refuse the app's own backups.
        qint64 maxDocumentBytes = qint64(200) << 20;
    };

    // progress (optional, called on the working thread) hears done of total steps.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // The attachments of an archive being written, named in the order of the rows. A result's file
    // goes in when it is a PDF or a picture (AttachmentFile); a missing file or any other kind is
    // left out (its path stays), one that exists but cannot be read fails the export.
    class Attachments
    {
    public:
        // The entry name ("attachments/…") that the row's "pdfPath" is to name, or an empty
        // string when the file stays out. Throws RingfolioError for an unreadable file.
        QString add(const RecordMap &scheibenId, const QString &path);

    private:
        friend class BackupArchive;
        struct Entry
        {
            QString name;
            QString path;
        };
        QList<Entry> m_entries;
        QSet<QString> m_usedNames; // lower case: the names must stay apart on case-blind file systems too
    };
    // The ZIP export file of a document already written (its paths naming the entries) and its
    // attachments, read here.
    static Payload archivePayload(QByteArray document, const Attachments &attachments, qint64 timestampMs,
                                  const Progress &progress = {});
    // The JSON export file of a document already written, with the given time stamp.
    static Payload documentPayload(QByteArray document, qint64 timestampMs);
    // The entry name of an attachment: scheibenId, "_" and the file's name (without folders).
    static QString entryFileName(const RecordMap &scheibenId, const QString &path);

    // Parses a backup document; its top level must be a list of objects. The nesting depth is
    // checked first in one linear pass, then the plain parser runs (time linear in the length).
    static RecordMap parseDocument(const QByteArray &bytes);
    // The last component of an entry or path name ('/' and '\' both separate); empty for "." and "..".
    static QString safeFileName(const QString &name);
    // Whether a chosen file is read as a ZIP archive (".zip" in any letter case).
    static bool isZipPath(const QString &path);

    // Reads a backup file: ".zip" as an archive whose attachments are staged for attachmentsDir,
    // any other name as a JSON document. Throws FormatError (German message) on a broken file.
    // progress (optional, called on the reading thread) hears the entries extracted of all.
    static BackupArchive read(const QString &path, const QString &attachmentsDir, const Limits &limits,
                              const Progress &progress = {});
    static BackupArchive read(const QString &path, const QString &attachmentsDir) { return read(path, attachmentsDir, Limits()); }

    BackupArchive(BackupArchive &&) noexcept;
    BackupArchive &operator=(BackupArchive &&) noexcept;
    ~BackupArchive(); // removes what was staged and not committed

    // The result rows; attachment paths already point into the attachments folder.
    RecordMap &rows() { return m_rows; }
    // How many rows had a "pdfPath" that was dropped (stored as absent): no attachment of this
    // archive and no PDF or picture on this machine.
    int droppedPaths() const { return m_droppedPaths; }
    // Moves the staged attachments into the attachments folder (created when missing) under the
    // names their rows point at. An existing file is never replaced.
    void commitAttachments();
    // Leaves the attachments that were not moved in the staging folder (it is not removed with
    // this object) and yields that folder; empty when none are left.
    QString keepStagedFiles();

private:
    BackupArchive() = default;
    void readZip(const QString &path, const Limits &limits, const Progress &progress);
    // Picks each staged attachment's name in the attachments folder.
    void chooseNames();
    // Drops a "pdfPath" that is neither an extracted attachment nor an acceptable file.
    void checkPath(RecordMap &pdfPath);

    struct Staged
    {
        QString name; // in the staging folder: the entry's last path component
        QString target; // in the attachments folder
        bool present = false; // a byte-identical file is there already: nothing to move
    };

    QString m_attachmentsDir;
    RecordMap m_rows;
    std::unique_ptr<QTemporaryDir> m_staging;
    QList<Staged> m_staged; // archive order, each name once
    int m_droppedPaths = 0;
};
