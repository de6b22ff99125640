#include "backup_document_writer.h"

#include "database/database_helper.h"
#include "models/record_map.h"
#include "ringfolio_error.h"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The layout of nlohmann's dump with two blanks per level: results at
// indent 2 with their fields at 4, series at 6 (fields at 8), shots at 10 (fields at 12).
constexpr int resultIndent = 2;
constexpr int serieIndent = 6;
constexpr int shotIndent = 10;

// Text that JSON takes as it is: printable ASCII without quote and backslash.
bool plainAscii(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\')
            return false;
    }
    return true;
}

void appendString(std::string &out, const std::string &text)
{
    if (plainAscii(text.data(), qsizetype(text.size()))) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Escapes and replacement exactly as the document writer does them.
    out += RecordMap(text).dump(-1, ' ', false, RecordMap::error_handler_t::replace);
}

void appendCell(std::string &out, const RowCells &row, int column)
{
    switch (row.type(column)) {
    case RowCells::Type::Integer: {
        char buffer[24];
        const char *end = std::to_chars(buffer, buffer + sizeof buffer, row.integer(column)).ptr;
        out.append(buffer, std::size_t(end - buffer));
        return;
    }
    case RowCells::Type::Real: {
        const double value = row.real(column);
        if (!std::isfinite(value)) { // as nlohmann writes a number JSON cannot hold
            out += "null";
            return;
        }
        char buffer[64];
        const char *end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, std::size_t(end - buffer));
        return;
    }
    case RowCells::Type::Null:
        out += "null";
        return;
    case RowCells::Type::Text: {
        const QByteArrayView bytes = row.bytes(column);
        if (plainAscii(bytes.data(), bytes.size())) {
            out += '"';
            out.append(bytes.data(), std::size_t(bytes.size()));
            out += '"';
            return;
        }
        break;
    }
    case RowCells::Type::Blob:
        break;
    }
    // Anything else as the tree of maps holds it: the driver's reading of the cell.
    appendString(out, row.text(column).toStdString());
}

// How one table's rows are written: the text before each field ("\n", indent, quoted name), and
// where the row's own id and its parent's id are.
struct RowLayout
{
    std::vector<std::string> prefixes;
    int idColumn = -1;
    int parentColumn = -1;
    int pathColumn = -1; // "pdfPath"

    void init(const RowCells &row, int indent, const char *parentKey)
    {
        if (!prefixes.empty())
            return;
        for (int i = 0; i < row.count(); ++i) {
            std::string prefix = i == 0 ? "\n" : ",\n";
            prefix.append(std::size_t(indent + 2), ' ');
            appendString(prefix, row.name(i));
            prefix += ": ";
            prefixes.push_back(std::move(prefix));
            if (qstrcmp(row.name(i), "id") == 0)
                idColumn = i;
            if (parentKey && qstrcmp(row.name(i), parentKey) == 0)
                parentColumn = i;
            if (qstrcmp(row.name(i), "pdfPath") == 0)
                pathColumn = i;
        }
    }

    // "{" and every field, without the closing brace; path, when given, in place of the "pdfPath" cell.
    void appendFields(std::string &out, const RowCells &row, const std::optional<std::string> &path = {}) const
    {
        out += '{';
        for (int i = 0; i < row.count(); ++i) {
            out += prefixes[std::size_t(i)];
            if (path && i == pathColumn)
                appendString(out, *path);
            else
                appendCell(out, row, i);
        }
    }
};

// An id as the nesting reads it (a fraction is cut off, as the tree's integer read does).
qint64 idOf(const RowCells &row, int column, const char *table)
{
    if (column >= 0) {
        if (row.type(column) == RowCells::Type::Integer)
            return row.integer(column);
        if (row.type(column) == RowCells::Type::Real) {
            const double value = row.real(column);
            if (std::isfinite(value) && std::abs(value) < 9.2e18)
                return qint64(value);
        }
    }
    throw RingfolioError(QStringLiteral("Die Sicherung kann nicht geschrieben werden: ein Eintrag der Tabelle %1 "
                                        "hat keine gültige Nummer.")
                             .arg(QLatin1String(table)),
                         QStringLiteral("id or parent id of a %1 row is not a number").arg(QLatin1String(table)));
}

// Rendered rows of a child table, grouped by their parent's id in reading order. The text lives in
// blocks that never move, so that pieces stay where they were written.
class Children
{
public:
    struct Piece
    {
        std::size_t block;
        std::size_t offset;
        std::size_t size;
        qint64 id; // the row's own id (a series' shots are found by it)
    };

    // Where the next row is rendered.
    std::string &begin()
    {
        if (m_blocks.empty() || m_blocks.back().size() > blockSize - blockSize / 16) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(blockSize);
        }
        m_start = m_blocks.back().size();
        return m_blocks.back();
    }

    // The row rendered since begin() belongs to parentId.
    void end(qint64 id, qint64 parentId)
    {
        const std::size_t index = m_pieces.size();
        m_pieces.push_back({m_blocks.size() - 1, m_start, m_blocks.back().size() - m_start, id});
        if (m_any && parentId == m_lastParent) {
            m_byParent[parentId].back().second = index + 1;
        } else {
            m_byParent[parentId].push_back({index, index + 1});
            m_lastParent = parentId;
            m_any = true;
        }
    }

    // Calls each(piece text, piece) for the rows of parentId in reading order; false when none.
    template<typename Each>
    bool forEach(qint64 parentId, Each &&each) const
    {
        const auto found = m_byParent.find(parentId);
        if (found == m_byParent.end())
            return false;
        for (const auto &[from, to] : found->second)
            for (std::size_t i = from; i < to; ++i) {
                const Piece &piece = m_pieces[i];
                each(m_blocks[piece.block].data() + piece.offset, piece.size, piece);
            }
        return true;
    }

private:
    static constexpr std::size_t blockSize = std::size_t(4) << 20;
    std::vector<std::string> m_blocks;
    std::vector<Piece> m_pieces;
    std::unordered_map<qint64, std::vector<std::pair<std::size_t, std::size_t>>> m_byParent;
    std::size_t m_start = 0;
    qint64 m_lastParent = 0;
    bool m_any = false;
};

void appendIndent(std::string &out, int indent)
{
    out.append(std::size_t(indent), ' ');
}

} // namespace

qsizetype BackupDocumentWriter::write(DatabaseHelper &db, const Sink &sink, const Progress &progress,
                                      const PathRewrite &rewritePath)
{
    RowLayout shotLayout;
    RowLayout serieLayout;
    RowLayout resultLayout;
    Children shots;  // each: the whole object
    Children serien; // each: "{", the fields and the key of the shot list
    std::string out;
    qsizetype results = 0;

    const auto appendShots = [&](qint64 serieId) {
        bool first = true;
        const bool any = shots.forEach(serieId, [&](const char *text, std::size_t size, const Children::Piece &) {
            out += first ? "[\n" : ",\n";
            first = false;
            appendIndent(out, shotIndent);
            out.append(text, size);
        });
        if (!any) {
            out += "[]";
            return;
        }
        out += '\n';
        appendIndent(out, shotIndent - 2);
        out += ']';
    };
    const auto appendSerien = [&](qint64 scheibeId) {
        bool first = true;
        const bool any = serien.forEach(scheibeId, [&](const char *text, std::size_t size, const Children::Piece &piece) {
            out += first ? "[\n" : ",\n";
            first = false;
            appendIndent(out, serieIndent);
            out.append(text, size);
            appendShots(piece.id);
            out += '\n';
            appendIndent(out, serieIndent);
            out += '}';
        });
        if (!any) {
            out += "[]";
            return;
        }
        out += '\n';
        appendIndent(out, serieIndent - 2);
        out += ']';
    };

    qint64 rowsRead = 0;
    qint64 rowsTotal = 0;
    if (progress) {
        const DatabaseHelper::Counts counts = db.counts();
        rowsTotal = counts.scheiben + counts.serien + counts.treffer;
    }
    db.readExportRows([&](DatabaseHelper::ExportTable table, const RowCells &row) {
        if (progress && ++rowsRead % 4096 == 0)
            progress(rowsRead, rowsTotal);
        switch (table) {
        case DatabaseHelper::ExportTable::Treffer: {
            shotLayout.init(row, shotIndent, "serieId");
            std::string &text = shots.begin();
            shotLayout.appendFields(text, row);
            text += '\n';
            appendIndent(text, shotIndent);
            text += '}';
            shots.end(0, idOf(row, shotLayout.parentColumn, "treffer"));
            return;
        }
        case DatabaseHelper::ExportTable::Serien: {
            serieLayout.init(row, serieIndent, "scheibeId");
            std::string &text = serien.begin();
            serieLayout.appendFields(text, row);
            text += ",\n";
            appendIndent(text, serieIndent + 2);
            text += "\"treffer\": ";
            serien.end(idOf(row, serieLayout.idColumn, "serien"), idOf(row, serieLayout.parentColumn, "serien"));
            return;
        }
        case DatabaseHelper::ExportTable::Scheiben: {
            resultLayout.init(row, resultIndent, nullptr);
            out += results == 0 ? "[\n" : ",\n";
            ++results;
            appendIndent(out, resultIndent);
            resultLayout.appendFields(out, row, rewritePath ? rewritePath(row) : std::nullopt);
            out += ",\n";
            appendIndent(out, resultIndent + 2);
            out += "\"serien\": ";
            appendSerien(idOf(row, resultLayout.idColumn, "scheiben"));
            out += '\n';
            appendIndent(out, resultIndent);
            out += '}';
            if (out.size() >= (std::size_t(1) << 20)) {
                sink(out.data(), qsizetype(out.size()));
                out.clear();
            }
            return;
        }
        }
    });
    out += results == 0 ? "[]" : "\n]";
    sink(out.data(), qsizetype(out.size()));
    if (progress)
        progress(rowsTotal, rowsTotal);
    return results;
}

QByteArray BackupDocumentWriter::bytes(DatabaseHelper &db)
{
    QByteArray document;
    write(db, [&](const char *data, qsizetype size) { document.append(data, size); });
    return document;
}
