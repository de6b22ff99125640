/*
 * Writes and reads backups: a JSON document of result rows, either alone or as data.json inside a
 * ZIP archive with the attached files under attachments/. For writing, Attachments::add collects
 * attachment paths under unique entry names, then archivePayload compresses them with the document
 * in memory. Reading a ZIP first reads and checks the document, then extracts attachments into a
 * hidden staging folder beside the target folder. It picks free or identical target names
 * (chooseNames) and rewrites each row's pdfPath to its future target; commitAttachments must
 * follow to move the files there. Size, entry count and nesting limits are checked while bytes are
 * read.
 */
#include "backup_archive.h"

#include "platform/attachment_file.h"
#include "ringfolio_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

// Entries under this prefix are attachments, and a row's pdfPath starting with it refers to one of
// them.
const QString attachmentsPrefix = QStringLiteral("attachments/");
// Deeper than any backup row; refused before a hostile document can exhaust the stack later on.
constexpr int maxDepth = 64;

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// An archive being written into memory; entries point at byte arrays that live until close().
class ZipWriter
{
public:
    ZipWriter()
    {
        zip_error_t error;
        zip_error_init(&error);
        // An empty growable memory source receives the archive; if either step fails, the source
        // made so far is freed before throwing.
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (m_source)
            m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        if (!m_archive) {
            const QString detail = zipErrorText(&error);
            zip_error_fini(&error);
            if (m_source)
                zip_source_free(m_source);
            throw RingfolioError(QStringLiteral("Das ZIP-Archiv kann nicht angelegt werden."), detail);
        }
        zip_error_fini(&error);
        // zip_source_keep adds a reference so that the memory source outlives zip_close, which
        // releases the archive's own reference; the destructor drops this extra one.
        zip_source_keep(m_source); // read back after zip_close
    }
    ~ZipWriter()
    {
        // m_archive is null after a successful close, so only an unclosed archive is discarded.
        if (m_archive)
            zip_discard(m_archive);
        if (m_source)
            zip_source_free(m_source);
    }
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    void add(const QString &name, QByteArray bytes)
    {
        // The bytes are stored first so that libzip reads from memory that lives as long as the
        // writer. The vector may move the QByteArray objects, but their heap data, which the
        // source points at, stays in place; the 0 tells libzip not to free it.
        m_keep.push_back(std::move(bytes));
        const QByteArray &data = m_keep.back();
        zip_source_t *source = zip_source_buffer(m_archive, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray utf8 = name.toUtf8();
        if (!source || zip_file_add(m_archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only on success, so a failed add frees it here.
            if (source)
                zip_source_free(source);
            throw RingfolioError(QStringLiteral("Das ZIP-Archiv kann nicht geschrieben werden."),
                                 QString::fromUtf8(zip_strerror(m_archive)));
        }
    }

    // Writes the archive out (libzip compresses here); written hears the share done, 0 to 1.
    QByteArray close(const std::function<void(double)> &written = {})
    {
        // The callback's state is written itself, called about every 1% of progress; it is used
        // only inside the zip_close below, while written is alive.
        if (written)
            zip_register_progress_callback_with_state(
                m_archive, 0.01,
                [](zip_t *, double share, void *state) { (*static_cast<const std::function<void(double)> *>(state))(share); },
                nullptr, const_cast<std::function<void(double)> *>(&written));
        if (zip_close(m_archive) < 0)
            throw RingfolioError(QStringLiteral("Das ZIP-Archiv kann nicht geschrieben werden."),
                                 QString::fromUtf8(zip_strerror(m_archive)));
        // zip_close freed the archive, so it must not be discarded again.
        m_archive = nullptr;
        QByteArray bytes;
        zip_stat_t stat;
        // The finished archive is read back whole from the kept memory source, with its size taken
        // from zip_source_stat.
        if (zip_source_stat(m_source, &stat) < 0 || zip_source_open(m_source) < 0)
            throw RingfolioError(QStringLiteral("Das ZIP-Archiv kann nicht geschrieben werden."),
                                 QStringLiteral("reading the memory buffer back failed"));
        bytes.resize(qsizetype(stat.size));
        const zip_int64_t n = zip_source_read(m_source, bytes.data(), stat.size);
        zip_source_close(m_source);
        if (n != zip_int64_t(stat.size))
            throw RingfolioError(QStringLiteral("Das ZIP-Archiv kann nicht geschrieben werden."),
                                 QStringLiteral("short read of the memory buffer"));
        return bytes;
    }

private:
    zip_source_t *m_source = nullptr;
    zip_t *m_archive = nullptr;
    std::vector<QByteArray> m_keep;
};

// "name.ext" → "name_2.ext" for the second of several attachments with the same entry name.
QString numbered(const QString &fileName, int n)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // With no dot, or only a leading one, the number goes at the end: "scan" gives "scan_2" and
    // ".pdf" gives ".pdf_2". Otherwise it goes before the last dot: "a.b.pdf" gives "a.b_2.pdf".
    if (dot <= 0)
        return fileName + QStringLiteral("_%1").arg(n);
    return fileName.left(dot) + QStringLiteral("_%1").arg(n) + fileName.mid(dot);
}

class ZipReader
{
public:
    explicit ZipReader(const QString &path)
    {
        int code = 0;
        m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString detail = zipErrorText(&error);
            zip_error_fini(&error);
            // Errors opening or reading the file itself are reported as an unreadable file; every
            // other libzip error means the content is not a valid archive.
            if (code == ZIP_ER_OPEN || code == ZIP_ER_NOENT || code == ZIP_ER_READ)
                throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path), detail);
            throw FormatError(QStringLiteral("Die Datei ist kein gültiges ZIP-Archiv."), detail);
        }
    }
    // The archive is opened read-only, so discarding it is enough.
    ~ZipReader() { zip_discard(m_archive); }
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    zip_t *archive() const { return m_archive; }

    // Streams one entry to sink in pieces, counting the bytes really inflated (the sizes in the
    // directory are the archive's own claim).
    template<typename Sink>
    void read(zip_uint64_t index, const QString &name, const BackupArchive::Limits &limits, qint64 &total, Sink &&sink)
    {
        // Closed however the read ends, also when the sink throws.
        const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(zip_fopen_index(m_archive, index, 0), zip_fclose);
        if (!file)
            throw FormatError(QStringLiteral("Der Eintrag „%1“ im ZIP-Archiv kann nicht gelesen werden.").arg(name),
                              QString::fromUtf8(zip_strerror(m_archive)));
        qint64 entryBytes = 0;
        // Pieces of 256 KiB bound the memory used, whatever size the directory claims.
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
            if (n < 0)
                throw FormatError(QStringLiteral("Der Eintrag „%1“ im ZIP-Archiv kann nicht gelesen werden.").arg(name),
                                  QString::fromUtf8(zip_file_strerror(file.get())));
            if (n == 0)
                break;
            entryBytes += n;
            total += n;
            // The limits are checked after counting each piece and before it goes to sink, so no
            // bytes beyond a limit reach the sink. total is shared by all entries of one archive
            // read, and >> 20 gives whole MiB, rounded down.
            if (entryBytes > limits.maxEntryBytes)
                throw FormatError(QStringLiteral("Der Eintrag „%1“ im ZIP-Archiv ist zu groß (mehr als %2 MiB).")
                                      .arg(name)
                                      .arg(limits.maxEntryBytes >> 20));
            if (total > limits.maxTotalBytes)
                throw FormatError(QStringLiteral("Das ZIP-Archiv ist entpackt zu groß (mehr als %1 MiB).")
                                      .arg(limits.maxTotalBytes >> 20));
            sink(buffer.data(), qint64(n));
        }
    }

private:
    zip_t *m_archive = nullptr;
};

// The error is built and returned for the caller to throw; both the plain-file path and the ZIP
// path use it.
FormatError documentTooLarge(qint64 maxBytes)
{
    return FormatError(QStringLiteral("Die Sicherung ist zu groß (mehr als %1 MiB).").arg(maxBytes >> 20));
}

// The deepest nesting of arrays and objects outside of strings, in one pass; stops counting once
// it passes limit. Brackets that do not match are left to the parser.
int nestingDepth(const QByteArray &bytes, int limit)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    int depth = 0;
    while (p < end) {
        const char c = *p++;
        // Bytes inside a string are skipped, and a backslash also skips the byte after it, so a
        // bracket or an escaped quote within text never counts: ["a]\"{"] has depth 1.
        if (c == '"') {
            while (p < end) {
                const char s = *p++;
                if (s == '\\')
                    ++p;
                else if (s == '"')
                    break;
            }
        } else if (c == '[' || c == '{') {
            // Returns as soon as the depth passes limit. Otherwise the result is the depth left at
            // the end, 0 for balanced brackets, so parseDocument only compares it with limit.
            if (++depth > limit)
                return depth;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return depth;
}

// Whether two files hold the same bytes.
bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    // Files that cannot be opened or that differ in size count as different; two empty files count
    // as the same.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray x = first.read(256 * 1024);
        // An empty read before the end means a read error and is treated as different.
        if (x.isEmpty() || second.read(x.size()) != x)
            return false;
    }
    return true;
}

// Moves from to to unless to exists (in one step where the file system can; else link, then unlink).
// Yields 0 or the errno.
int moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the rename fail with EEXIST instead of replacing an existing target.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only errors meaning that the call or flag is unsupported lead to the fallback; any other
    // error, EEXIST included, is returned.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // link also fails with EEXIST on an existing target, so the fallback keeps the no-replace
    // rule. The source name is removed only after the link exists.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

} // namespace

QString BackupArchive::entryFileName(const RecordMap &scheibenId, const QString &path)
{
    // A string id is used as its text and any other kind as its dump() text, so id 42 with path
    // "/daten/scan.pdf" gives "42_scan.pdf".
    const QString idText = scheibenId.is_string() ? RecordFields::toQString(scheibenId)
                                                  : QString::fromStdString(scheibenId.dump());
    return idText + QLatin1Char('_') + QFileInfo(path).fileName();
}

QString BackupArchive::Attachments::add(const RecordMap &scheibenId, const QString &path)
{
    // Only a PDF or a picture goes into the archive: a path pointing at a device or at any other
    // file is left out as a missing file is.
    const AttachmentFile::Check check = AttachmentFile::check(path);
    // A file that exists but cannot be read fails the whole export. Any other result except an
    // acceptable attachment only leaves the file out, returning an empty entry name.
    if (check == AttachmentFile::Check::Unreadable)
        throw RingfolioError(QStringLiteral("Der Anhang %1 kann nicht gelesen werden.").arg(path));
    if (check != AttachmentFile::Check::Attachment)
        return {};
    const QString base = entryFileName(scheibenId, path);
    QString name = base;
    // Names are compared in lower case, so "42_Scan.pdf" and "42_scan.pdf" cannot both be used.
    // The second "42_scan.pdf" becomes "42_scan_2.pdf", then _3 and so on.
    for (int n = 2; m_usedNames.contains(name.toLower()); ++n)
        name = numbered(base, n);
    m_usedNames.insert(name.toLower());
    const QString entry = attachmentsPrefix + name;
    m_entries.push_back({entry, path});
    return entry;
}

BackupArchive::Payload BackupArchive::archivePayload(QByteArray document, const Attachments &attachments,
                                                     qint64 timestampMs, const Progress &progress)
{
    ZipWriter zip;
    // Half the work is reading the files, half compressing them.
    const qint64 total = 2 * qint64(attachments.m_entries.size()) + 2;
    qint64 done = 0;
    for (const Attachments::Entry &entry : attachments.m_entries) {
        // Progress is reported only at every 16th attachment to keep the calls few.
        if (progress && ++done % 16 == 0)
            progress(done, total);
        QByteArray bytes;
        // A read failure is rethrown naming the attachment, with the original message and detail
        // moved into the new detail.
        try {
            bytes = AttachmentFile::read(entry.path);
        } catch (const RingfolioError &error) {
            throw RingfolioError(QStringLiteral("Der Anhang %1 kann nicht gelesen werden.").arg(entry.path),
                                 error.message() + QLatin1Char(' ') + error.detail());
        }
        zip.add(entry.name, std::move(bytes));
    }
    // data.json goes in after the attachments; readZip finds it by name, so its place in the
    // archive does not matter when reading.
    zip.add(QStringLiteral("data.json"), std::move(document));
    const qint64 half = total / 2;
    // The archive is compressed and written only in close, so the second half of the progress
    // comes from libzip's callback.
    Payload payload{zip.close([&](double share) {
                        if (progress)
                            progress(half + qint64(share * double(total - half)), total);
                    }),
                    QStringLiteral("ringfolio_export_") + QString::number(timestampMs) + QStringLiteral(".zip")};
    // A final call reports completion whether or not libzip's last callback reached 1.
    if (progress)
        progress(total, total);
    return payload;
}

BackupArchive::Payload BackupArchive::documentPayload(QByteArray document, qint64 timestampMs)
{
    return {std::move(document), QStringLiteral("ringfolio_export_%1.json").arg(timestampMs)};
}

RecordMap BackupArchive::parseDocument(const QByteArray &bytes)
{
    // A parser callback would do the same check, but puts the parser on a path whose time grows
    // with the square of the number of siblings: a few kilobytes of "{}," would hold it for minutes.
    if (nestingDepth(bytes, maxDepth) > maxDepth)
        throw FormatError(QStringLiteral("Die Sicherung ist zu tief verschachtelt (mehr als %1 Ebenen).").arg(maxDepth));
    RecordMap rows;
    try {
        rows = RecordMap::parse(bytes.cbegin(), bytes.cend());
    } catch (const RecordMap::exception &e) {
        throw FormatError(QStringLiteral("Die Sicherung ist kein gültiges JSON."), QString::fromUtf8(e.what()));
    }
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Die Sicherung enthält keine Liste von Ergebnissen"));
    int index = 0;
    // Every element must be an object; the index in the message counts from 1.
    for (const RecordMap &row : rows) {
        ++index;
        if (!row.is_object())
            throw FormatError(QStringLiteral("Ergebnis %1: Eintrag ist kein Objekt").arg(index));
    }
    return rows;
}

QString BackupArchive::safeFileName(const QString &name)
{
    // Only the part after the last slash or backslash is kept, so "attachments/sub/../x.pdf" gives
    // "x.pdf". A lone "." or "..", or a name ending in a separator, gives an empty name; a name
    // without a separator is kept whole.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString last = name.mid(cut + 1);
    if (last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    return last;
}

bool BackupArchive::isZipPath(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only the extension decides, in any letter case: "backup.ZIP" is read as an archive, anything
    // else as a JSON document.
    return dot >= 0 && path.mid(dot + 1).toLower() == QLatin1String("zip");
}

BackupArchive BackupArchive::read(const QString &path, const QString &attachmentsDir, const Limits &limits,
                                  const Progress &progress)
{
    BackupArchive archive;
    archive.m_attachmentsDir = attachmentsDir;
    if (isZipPath(path)) {
        archive.readZip(path, limits, progress);
        return archive;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path), file.errorString());
    // The size is checked before reading. The read then asks for one byte more than the limit, so
    // a file that grew or reported a smaller size is still caught by the second check.
    if (file.size() > limits.maxDocumentBytes)
        throw documentTooLarge(limits.maxDocumentBytes);
    const QByteArray bytes = file.read(limits.maxDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path), file.errorString());
    if (bytes.size() > limits.maxDocumentBytes)
        throw documentTooLarge(limits.maxDocumentBytes);
    archive.m_rows = parseDocument(bytes);
    // Rows of a plain document keep only paths that are acceptable attachments on this machine;
    // other paths become null and are counted.
    for (RecordMap &row : archive.m_rows) {
        const auto pdfPath = row.find("pdfPath");
        if (pdfPath != row.end())
            archive.checkPath(*pdfPath);
    }
    return archive;
}

void BackupArchive::checkPath(RecordMap &pdfPath)
{
    if (!pdfPath.is_string())
        return; // null stays; another kind fails when the row is read
    const QString path = RecordFields::toQString(pdfPath);
    if (path.isEmpty() || AttachmentFile::isAcceptable(path))
        return;
    pdfPath = nullptr;
    // m_droppedPaths counts every path set to null, both here and in readZip.
    ++m_droppedPaths;
}

void BackupArchive::readZip(const QString &path, const Limits &limits, const Progress &progress)
{
    ZipReader zip(path);
    const zip_int64_t count = zip_get_num_entries(zip.archive(), 0);
    // The entry count comes from the archive's directory and is checked before anything is read.
    if (count > limits.maxEntries)
        throw FormatError(QStringLiteral("Das ZIP-Archiv hat zu viele Einträge (mehr als %1).").arg(limits.maxEntries));

    // First the document: nothing is extracted from an archive whose rows cannot be read.
    const zip_int64_t dataIndex = zip_name_locate(zip.archive(), "data.json", ZIP_FL_ENC_RAW);
    if (dataIndex < 0)
        throw FormatError(QStringLiteral("data.json fehlt im ZIP"));
    qint64 total = 0;
    QByteArray document;
    // The document has its own size limit on top of the per-entry and total limits, and its bytes
    // count toward the total.
    zip.read(zip_uint64_t(dataIndex), QStringLiteral("data.json"), limits, total, [&](const char *data, qint64 n) {
        if (document.size() + n > limits.maxDocumentBytes)
            throw documentTooLarge(limits.maxDocumentBytes);
        document.append(data, qsizetype(n));
    });
    m_rows = parseDocument(document);
    // The raw bytes are released before extraction, since only the parsed rows are needed from
    // here on.
    document = {};
    int index = 0;
    for (const RecordMap &row : m_rows) {
        ++index;
        const auto pdfPath = row.find("pdfPath");
        // A pdfPath of the wrong kind fails here, before any file is extracted; null and text
        // pass.
        if (pdfPath != row.end() && !pdfPath->is_null() && !pdfPath->is_string())
            throw FormatError(QStringLiteral("Ergebnis %1: Feld „pdfPath“: Text erwartet, %2 gefunden")
                                  .arg(index)
                                  .arg(RecordFields::kindName(*pdfPath)));
    }

    // Then the attachments, into a hidden folder beside the target (same file system, so the
    // final move is a rename).
    const QString parent = QFileInfo(m_attachmentsDir).absolutePath();
    if (!QDir().mkpath(parent))
        throw RingfolioError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(parent));
    // QTemporaryDir replaces the XXXXXX. With auto-remove on by default, it deletes the folder and
    // all staged files when the archive object goes away, unless keepStagedFiles turns that off.
    m_staging = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral(".wiederherstellung-XXXXXX")));
    if (!m_staging->isValid())
        throw RingfolioError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(parent),
                             m_staging->errorString());
    QSet<QString> staged;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (progress && i % 16 == 0)
            progress(i, count);
        // With ZIP_FL_ENC_GUESS, libzip hands back the name as UTF-8, converting it when it
        // guesses another encoding.
        const char *rawName = zip_get_name(zip.archive(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName)
            continue;
        const QString entryName = QString::fromUtf8(rawName);
        // Only files below attachments/ are extracted; directory entries and everything else,
        // data.json included, are skipped.
        if (!entryName.startsWith(attachmentsPrefix) || entryName.endsWith(QLatin1Char('/')))
            continue;
        // Entries are flattened to their last name, so each one is written directly into the
        // staging folder; an entry whose last name is "." or ".." is skipped.
        const QString name = safeFileName(entryName);
        if (name.isEmpty())
            continue;
        QFile out(m_staging->filePath(name));
        // Because of Truncate, a later entry with the same last name replaces the earlier staged
        // file, and the name stays listed only once.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw RingfolioError(QStringLiteral("Der Anhang %1 kann nicht geschrieben werden.").arg(name),
                                 out.errorString());
        zip.read(zip_uint64_t(i), entryName, limits, total, [&](const char *data, qint64 n) {
            if (out.write(data, n) != n)
                throw RingfolioError(QStringLiteral("Der Anhang %1 kann nicht geschrieben werden.").arg(name),
                                     out.errorString());
        });
        if (!out.flush())
            throw RingfolioError(QStringLiteral("Der Anhang %1 kann nicht geschrieben werden.").arg(name),
                                 out.errorString());
        if (!staged.contains(name)) {
            staged.insert(name);
            m_staged.append({name, {}, false});
        }
    }
    // chooseNames needs the complete staged list, because the name it picks for a file depends on
    // the names picked for the files before it.
    chooseNames();

    // Rows point at what was extracted; a path into the archive without its entry, and any other
    // path that is no attachment on this machine, is dropped.
    QHash<QString, QString> targets;
    // Row paths are rewritten to where commitAttachments will move each file, in native
    // separators, while the files are still staged.
    for (const Staged &file : std::as_const(m_staged))
        targets.insert(file.name, QDir::toNativeSeparators(file.target));
    for (RecordMap &row : m_rows) {
        const auto pdfPath = row.find("pdfPath");
        if (pdfPath == row.end() || !pdfPath->is_string())
            continue;
        const QString text = RecordFields::toQString(*pdfPath);
        if (!text.startsWith(attachmentsPrefix)) {
            checkPath(*pdfPath);
            continue;
        }
        // The lookup uses the same flattened name the entry was staged under, so
        // "attachments/x.pdf" finds the file staged from any entry whose last name is "x.pdf"; a
        // path without its entry becomes null and is counted.
        const auto target = targets.constFind(safeFileName(text));
        if (target != targets.cend()) {
            *pdfPath = RecordFields::text(*target);
        } else {
            *pdfPath = nullptr;
            ++m_droppedPaths;
        }
    }
}

// Picks each staged file's target in the attachments folder: its own name if free, else name_2,
// name_3 and so on, skipping names already picked in this restore. A name is free when nothing
// exists there, and a dangling symbolic link counts as existing. An existing regular file with the
// same bytes is reused and marked present, so commitAttachments does not move it. For example,
// "42_scan.pdf" held by other bytes gives "42_scan_2.pdf".
void BackupArchive::chooseNames()
{
    const QDir target(m_attachmentsDir);
    QSet<QString> taken;
    for (Staged &file : m_staged) {
        const QString staged = m_staging->filePath(file.name);
        QString name = file.name;
        for (int n = 2;; name = numbered(file.name, n++)) {
            if (taken.contains(name))
                continue;
            const QFileInfo existing(target.filePath(name));
            // exists() follows links, so isSymLink also catches a link whose target is missing.
            if (!existing.exists() && !existing.isSymLink())
                break;
            // A symbolic link is never reused, even when it leads to identical content.
            if (existing.isFile() && !existing.isSymLink() && sameContent(staged, existing.filePath())) {
                file.present = true;
                break;
            }
        }
        // Reused names are taken too, so no later staged file aims at the same target.
        taken.insert(name);
        file.target = target.filePath(name);
    }
}

BackupArchive::BackupArchive(BackupArchive &&) noexcept = default;
BackupArchive &BackupArchive::operator=(BackupArchive &&) noexcept = default;
BackupArchive::~BackupArchive() = default;

// There is nothing to keep when nothing was staged or no ZIP was read; otherwise the staging
// folder outlives the object and its path is returned.
QString BackupArchive::keepStagedFiles()
{
    if (m_staged.isEmpty() || !m_staging)
        return QString();
    m_staging->setAutoRemove(false);
    return m_staging->path();
}

// Moves every staged file that is not already present to its chosen target, never replacing a
// file. It must follow readZip, whose rewritten rows already point at these targets.
void BackupArchive::commitAttachments()
{
    if (m_staged.isEmpty())
        return;
    if (!QDir().mkpath(m_attachmentsDir))
        throw RingfolioError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(m_attachmentsDir));
    for (const Staged &file : std::as_const(m_staged)) {
        if (file.present)
            continue;
        const QString staged = m_staging->filePath(file.name);
        const int error = moveWithoutReplacing(staged, file.target);
        // Another file of that name appeared since the names were chosen: it stays as it is.
        if (error != 0 && !(error == EEXIST && sameContent(staged, file.target)))
            throw RingfolioError(QStringLiteral("Der Anhang %1 kann nicht wiederhergestellt werden.")
                                     .arg(QFileInfo(file.target).fileName()),
                                 QString::fromLocal8Bit(std::strerror(error)));
    }
    // The list is cleared so that a second call, or keepStagedFiles, finds nothing left to do.
    m_staged.clear();
}
