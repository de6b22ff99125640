#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3_stmt;

// The current row of a read, cell by cell, as SQLite holds it: no QVariant, no copy. Valid while
// the read stays on that row; bytes() and text() point into SQLite's own buffers.
class RowCells
{
public:
    enum class Type { Integer, Real, Text, Blob, Null };

    explicit RowCells(sqlite3_stmt *statement);

    int count() const { return m_count; }
    // The column's name in the statement (the schema's spelling).
    const char *name(int column) const;
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // Text as UTF-8 bytes, or a blob's bytes, exactly as stored.
    QByteArrayView bytes(int column) const;
    // The cell as Qt's SQLite driver reads text or a blob (its bytes taken as UTF-8): the same
    // characters as bytes() for valid UTF-8, SQLite's own repair of invalid sequences otherwise.
    QString text(int column) const;

private:
    sqlite3_stmt *m_statement;
    int m_count;
};
