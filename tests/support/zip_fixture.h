#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// ZIP archives for tests, written and read with libzip directly (not through the code under test):
// well-formed backups as well as hostile ones (odd entry names, bombs, duplicates).
namespace ZipFixture {

using Entries = QList<QPair<QString, QByteArray>>;

// Writes the entries in the given order (names as given, nothing checked); fails the test on error.
void write(const QString &path, const Entries &entries);
// Every entry of an archive in archive order.
Entries read(const QByteArray &archive);

} // namespace ZipFixture
