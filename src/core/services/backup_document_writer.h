#pragma once

#include <QByteArray>
#include <functional>
#include <optional>
#include <string>

class DatabaseHelper;
class RowCells;

// The JSON backup document of a whole database, written straight from its rows: the bytes that
// nlohmann's dump of BackupRows::exportRows(db.exportAll()) with two blanks per level gives,
// without building that tree of maps first. Shots and series are rendered as they are read and kept as text until their
// result comes; the results are then written in order.
class BackupDocumentWriter
{
public:
    // Receives the document in pieces, in order.
    using Sink = std::function<void(const char *data, qsizetype size)>;

    // Rows read so far of all rows (shots, series and results together).
    using Progress = std::function<void(qint64 rows, qint64 total)>;

    // Called for each result row in document order; a value replaces the result's "pdfPath" (as a
    // JSON string), std::nullopt keeps the stored cell.
    using PathRewrite = std::function<std::optional<std::string>(const RowCells &row)>;

    // Writes the document; yields the number of results in it.
    static qsizetype write(DatabaseHelper &db, const Sink &sink, const Progress &progress = {},
                           const PathRewrite &rewritePath = {});
    // The document as one byte array.
    static QByteArray bytes(DatabaseHelper &db);
};
