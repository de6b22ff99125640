#include "row_cells.h"

#include <sqlite3.h>

RowCells::RowCells(sqlite3_stmt *statement)
    : m_statement(statement)
    , m_count(sqlite3_column_count(statement))
{
}

const char *RowCells::name(int column) const
{
    return sqlite3_column_name(m_statement, column);
}

RowCells::Type RowCells::type(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

qint64 RowCells::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double RowCells::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QByteArrayView RowCells::bytes(int column) const
{
    // The pointer first, then the size: asking for the size first could convert the cell twice.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

QString RowCells::text(int column) const
{
    if (sqlite3_column_type(m_statement, column) == SQLITE_BLOB) {
        const QByteArrayView blob = bytes(column);
        return QString::fromUtf8(blob.data(), blob.size());
    }
    // As the driver does: SQLite's UTF-16 form of the text, embedded NULs included.
    const auto *data = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
    return QString(data, sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
}
