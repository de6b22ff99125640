// libFuzzer target: a backup file as a restore reads it. The first byte picks the form:
//   0  the JSON document;
//   1  the bytes of a ZIP archive, read as a ".zip" file: document, extraction, attachment names,
//      paths, then the move into an attachments folder;
//   2  entries of an archive this harness writes (so the fuzzer reaches names and paths without
//      having to get the ZIP structure right): the rest is split at each "\n--\n" into entries,
//      each "NAME\nCONTENT"; the entry named "data.json" is the document.
// Everything lands in a temporary folder of its own. A reader may refuse the file with its own
// error; anything else (a crash, a sanitizer report, another exception) is a finding.

#include "ringfolio_error.h"
#include "services/backup_archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <vector>
#include <zip.h>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Small bounds: the fuzzer looks for faults, not for the time large archives take.
BackupArchive::Limits limits()
{
    BackupArchive::Limits bounds;
    bounds.maxEntries = 64;
    bounds.maxEntryBytes = 1 << 20;
    bounds.maxTotalBytes = 4 << 20;
    bounds.maxDocumentBytes = 1 << 20;
    return bounds;
}

// What the database import reads of the rows (writing them back touches every value).
void readRows(const RecordMap &rows)
{
    for (const RecordMap &row : rows)
        (void)row.dump();
}

void restoreArchive(const QString &path)
{
    const QString attachments = workDir().filePath(QStringLiteral("docs/attachments"));
    try {
        BackupArchive archive = BackupArchive::read(path, attachments, limits());
        readRows(archive.rows());
        archive.commitAttachments();
    } catch (const RingfolioError &) {
    }
    QDir(workDir().filePath(QStringLiteral("docs"))).removeRecursively();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The entries as a ZIP archive; false when libzip refuses (a name it cannot take).
bool writeEntries(const QString &path, const QByteArray &listing)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    std::vector<QByteArray> keep;
    keep.reserve(size_t(listing.count("\n--\n")) + 1); // the buffers must not move before zip_close
    qsizetype start = 0;
    while (start <= listing.size()) {
        qsizetype end = listing.indexOf("\n--\n", start);
        if (end < 0)
            end = listing.size();
        const QByteArray entry = listing.mid(start, end - start);
        start = end + 4;
        const qsizetype newline = entry.indexOf('\n');
        const QByteArray name = newline < 0 ? entry : entry.left(newline);
        keep.push_back(newline < 0 ? QByteArray() : entry.mid(newline + 1));
        zip_source_t *source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (!source)
            continue;
        if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE) < 0)
            zip_source_free(source);
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || !workDir().isValid())
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString zipPath = workDir().filePath(QStringLiteral("backup.zip"));
    switch (data[0] % 3) {
    case 0:
        try {
            readRows(BackupArchive::parseDocument(body));
        } catch (const RingfolioError &) {
        }
        break;
    case 1:
        if (writeFile(zipPath, body))
            restoreArchive(zipPath);
        break;
    default:
        if (writeEntries(zipPath, body))
            restoreArchive(zipPath);
        break;
    }
    return 0;
}
