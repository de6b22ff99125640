#pragma once

#include "models/record_map.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The file forms of a backup around the export rows of the database: a JSON document (pretty,
// two blanks per level), or a ZIP archive with the attached files under "attachments/" and that
// document as "data.json" (last entry), its "pdfPath" values pointing at the entries.
//
// Reading stages and the caller commits: read() checks the document and extracts the attachments
// into a hidden staging folder; only after the rows are stored does commitAttachments() move them
// into the attachments folder. A backup that fails at any point leaves the user's files as they were.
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
        qint64 maxEntries = 10'000;
        qint64 maxEntryBytes = qint64(200) << 20;
        qint64 maxTotalBytes = qint64(2) << 30;
    };

    // The backup document: the rows as JSON, indented by two blanks, UTF-8.
    static QByteArray documentBytes(const RecordMap &rows);
    // The export file of rows (as BackupRows::exportRows yields them) with the given time stamp.
    // With attachments, a result's existing file goes into the archive; a missing one is left out,
    // one that exists but cannot be read fails the export.
    static Payload buildPayload(const RecordMap &rows, bool includeAttachments, qint64 timestampMs);
    // The JSON export file of a document already written, with the given time stamp.
    static Payload documentPayload(QByteArray document, qint64 timestampMs);
    // The entry name of an attachment: scheibenId, "_" and the file's name (without folders).
    static QString entryFileName(const RecordMap &scheibenId, const QString &path);

    // Parses a backup document; its top level must be a list of objects.
    static RecordMap parseDocument(const QByteArray &bytes);
    // The last component of an entry or path name ('/' and '\' both separate); empty for "." and "..".
    static QString safeFileName(const QString &name);
    // Whether a chosen file is read as a ZIP archive (".zip" in any letter case).
    static bool isZipPath(const QString &path);

    // Reads a backup file: ".zip" as an archive whose attachments are staged for attachmentsDir,
    // any other name as a JSON document. Throws FormatError (German message) on a broken file.
    static BackupArchive read(const QString &path, const QString &attachmentsDir, const Limits &limits);
    static BackupArchive read(const QString &path, const QString &attachmentsDir) { return read(path, attachmentsDir, Limits()); }

    BackupArchive(BackupArchive &&) noexcept;
    BackupArchive &operator=(BackupArchive &&) noexcept;
    ~BackupArchive(); // removes what was staged and not committed

    // The result rows; attachment paths already point into the attachments folder.
    RecordMap &rows() { return m_rows; }
    // The names of the staged attachments, in archive order (each once).
    const QStringList &stagedFiles() const { return m_stagedNames; }
    // Moves the staged attachments into the attachments folder (created when missing), replacing
    // files of the same name.
    void commitAttachments();
    // Leaves the attachments that were not moved in the staging folder (it is not removed with
    // this object) and yields that folder; empty when none are left.
    QString keepStagedFiles();

private:
    BackupArchive() = default;
    void readZip(const QString &path, const Limits &limits);

    QString m_attachmentsDir;
    RecordMap m_rows;
    std::unique_ptr<QTemporaryDir> m_staging;
    QStringList m_stagedNames;
};
