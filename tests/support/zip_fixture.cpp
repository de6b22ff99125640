/*
 * Builds and unpacks ZIP archives for tests with libzip. write() stores each name and byte buffer
 * as an entry in a new or truncated file and stops the test through qFatal on any libzip error.
 * read() opens an in-memory archive read-only and returns its entries in index order, or an empty
 * list when the bytes cannot be opened as an archive.
 */
#include "zip_fixture.h"

#include <QFile>
#include <zip.h>

namespace ZipFixture {

void write(const QString &path, const Entries &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        qFatal("cannot create %s", qPrintable(path));
    for (const auto &[name, bytes] : entries) {
        // With the last argument 0, libzip does not take ownership of the buffer, and it reads the
        // buffer only at zip_close(); entries outlives that call, so the data stays valid.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("cannot add %s: %s", qPrintable(name), zip_strerror(archive));
    }
    if (zip_close(archive) < 0)
        qFatal("cannot write %s: %s", qPrintable(path), zip_strerror(archive));
}

Entries read(const QByteArray &bytes)
{
    Entries entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // zip_open_from_source() takes ownership of the source only on success, so on failure the
    // source is freed below.
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source)
            zip_source_free(source);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (file) {
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
        entries.append({QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)), content});
    }
    zip_close(archive);
    return entries;
}

} // namespace ZipFixture
