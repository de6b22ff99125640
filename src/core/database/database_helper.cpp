#include "database_helper.h"

#include "ringfolio_logging.h"
#include "ringfolio_error.h"
#include "models/result_order.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>

using namespace RecordFields;

namespace {

// What the record readers accept in a column; used to refuse values that would make a stored row
// unreadable (and with it every list that contains the row). Rings: a ring value or total, a number
// no larger than a sheet can hold. Flag: 1 or 0, a yes or no the source gave.
enum class Kind { Integer, Number, Rings, Text, Date, Flag };

// Far above any sheet (a thousand shots of 10.9 stay below 11,000); a value beyond it is a fault
// of its source, and stored it would show as a figure of dozens of digits.
constexpr double maxRings = 1e6;

[[noreturn]] void refuseRings(const QString &where)
{
    throw DatabaseError(QStringLiteral("Die Spalte „%1“ braucht eine Ringzahl zwischen -1000000 und 1000000").arg(where),
                        QStringLiteral("ring value out of range in %1").arg(where));
}

struct Column
{
    const char *name;
    Kind kind;
    bool nullable;
    // Added to the files of version 4 where missing, outside the schema version (older programs
    // name their columns and never see it; what they store has null there, "not known"). Read as
    // null from a file that cannot take it, and left out of backups (see backupColumnList).
    bool addedOnOpen = false;
};

struct Table
{
    const char *name;
    std::vector<Column> columns; // in table order, "id" first
};

const std::vector<Table> &schema()
{
    static const std::vector<Table> tables{
        {"scheiben",
         {{"id", Kind::Integer, false},
          {"scheibenId", Kind::Integer, false},
          {"shooterName", Kind::Text, false},
          {"discipline", Kind::Text, false},
          {"shooterClass", Kind::Text, false},
          {"date", Kind::Date, false},
          {"totalRing", Kind::Rings, false},
          {"totalRing01", Kind::Rings, false},
          {"innerZehner", Kind::Integer, false},
          {"bestTeiler", Kind::Number, true},
          {"seriesCount", Kind::Integer, false},
          {"pdfPath", Kind::Text, true},
          {"targetType", Kind::Text, false},
          {"scoringFormat", Kind::Text, false}}},
        {"serien",
         {{"id", Kind::Integer, false},
          {"scheibeId", Kind::Integer, false},
          {"serieNumber", Kind::Integer, false},
          {"totalRing", Kind::Rings, false},
          {"totalRing01", Kind::Rings, false}}},
        {"treffer",
         {{"id", Kind::Integer, false},
          {"serieId", Kind::Integer, false},
          {"shotNumber", Kind::Integer, false},
          {"ring", Kind::Rings, false},
          {"ring01", Kind::Rings, false},
          {"posX", Kind::Number, true},
          {"posY", Kind::Number, true},
          {"innerZehner", Kind::Flag, true, true}}},
    };
    return tables;
}

const Table *findTable(const QString &name)
{
    for (const Table &t : schema())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

const Column *findColumn(const Table &table, const QString &name)
{
    for (const Column &c : table.columns)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QString columnList(const Table &table)
{
    QStringList names;
    for (const Column &c : table.columns)
        names << QLatin1String(c.name);
    return names.join(QLatin1String(", "));
}

// The columns a backup carries: those every reader of the format knows. A column added on open is
// left out, as other programs that restore a backup refuse a key that is not one of their columns.
QString backupColumnList(const Table &table)
{
    QStringList names;
    for (const Column &c : table.columns) {
        if (!c.addedOnOpen)
            names << QLatin1String(c.name);
    }
    return names.join(QLatin1String(", "));
}

// The columns of a table for a read, null in place of a column added on open that the file lacks.
QString selectList(const Table &table, bool addedColumns)
{
    QStringList names;
    for (const Column &c : table.columns)
        names << (c.addedOnOpen && !addedColumns ? QStringLiteral("NULL AS ") : QString()) + QLatin1String(c.name);
    return names.join(QLatin1String(", "));
}

const Table &trefferTable()
{
    return schema()[2];
}

const char *const createScheiben = R"(CREATE TABLE scheiben (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  scheibenId INTEGER NOT NULL,
  shooterName TEXT NOT NULL,
  discipline TEXT NOT NULL,
  shooterClass TEXT NOT NULL DEFAULT '',
  date TEXT NOT NULL,
  totalRing REAL NOT NULL,
  totalRing01 REAL NOT NULL,
  innerZehner INTEGER NOT NULL DEFAULT 0,
  bestTeiler INTEGER,
  seriesCount INTEGER NOT NULL DEFAULT 0,
  pdfPath TEXT,
  targetType TEXT NOT NULL DEFAULT 'unknown',
  scoringFormat TEXT NOT NULL DEFAULT 'ring'
))";

const char *const createSerien = R"(CREATE TABLE serien (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  scheibeId INTEGER NOT NULL,
  serieNumber INTEGER NOT NULL,
  totalRing REAL NOT NULL,
  totalRing01 REAL NOT NULL,
  FOREIGN KEY (scheibeId) REFERENCES scheiben(id) ON DELETE CASCADE
))";

const char *const createTreffer = R"(CREATE TABLE treffer (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  serieId INTEGER NOT NULL,
  shotNumber INTEGER NOT NULL,
  ring REAL NOT NULL,
  ring01 REAL NOT NULL,
  posX REAL,
  posY REAL,
  innerZehner INTEGER,
  FOREIGN KEY (serieId) REFERENCES serien(id) ON DELETE CASCADE
))";

// Indexes on the child keys (cascade deletes and the detail reads), the source id (duplicate rule)
// and the list order, and the watched folder's memory of the files it took (by path, with the
// content hash that finds a renamed file again). These additions are not part of the schema
// version: older programs that read version 4 ignore them (no statement of theirs names them), so
// they are created on every open where they are missing, and a file that may only be read keeps
// working without them.
const char *const indexStatements[] = {
    "CREATE TABLE IF NOT EXISTS watched_files (\n"
    "  path TEXT PRIMARY KEY NOT NULL,\n"
    "  size INTEGER NOT NULL,\n"
    "  sha256 TEXT NOT NULL,\n"
    "  error TEXT\n"
    ")",
    "CREATE INDEX IF NOT EXISTS idx_watched_files_sha256 ON watched_files(sha256)",
    "CREATE INDEX IF NOT EXISTS idx_serien_scheibeId ON serien(scheibeId)",
    "CREATE INDEX IF NOT EXISTS idx_treffer_serieId ON treffer(serieId)",
    "CREATE INDEX IF NOT EXISTS idx_scheiben_scheibenId ON scheiben(scheibenId)",
    "CREATE INDEX IF NOT EXISTS idx_scheiben_date ON scheiben(date)",
};

// Column names of a query's result, read once per query rather than once per row.
std::vector<std::string> fieldNames(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    std::vector<std::string> names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.push_back(record.fieldName(i).toStdString());
    return names;
}

RecordMap rowToMap(const QSqlQuery &query, const std::vector<std::string> &names)
{
    // Column names of one row are distinct: append instead of searching the map for each cell.
    RecordMap map = RecordMap::object();
    auto &cells = map.get_ref<RecordMap::object_t &>();
    cells.reserve(names.size() + 1);
    for (int i = 0; i < int(names.size()); ++i)
        cells.emplace_back(names[i], fromVariant(query.value(i)));
    return map;
}

// Checks a value against what the readers of the column accept; returns the value to bind.
QVariant checkedValue(const Table &table, const Column &column, const QVariant &value)
{
    // Only formatted for an error: this runs for every value of every stored row.
    const auto where = [&] { return QStringLiteral("%1.%2").arg(QLatin1String(table.name), QLatin1String(column.name)); };
    if (value.isNull()) {
        if (!column.nullable)
            throw DatabaseError(QStringLiteral("Die Spalte „%1“ darf nicht leer sein").arg(where()));
        return QVariant();
    }
    const int type = value.typeId();
    const bool isInteger = type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong
        || type == QMetaType::UInt;
    const bool isNumber = isInteger || type == QMetaType::Double || type == QMetaType::Float;
    switch (column.kind) {
    case Kind::Integer:
        if (isInteger)
            return QVariant(value.toLongLong());
        if (isNumber) {
            const double d = value.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18)
                return QVariant(qlonglong(d));
        }
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ braucht eine ganze Zahl").arg(where()));
    case Kind::Number:
    case Kind::Rings:
        if (isNumber && std::isfinite(value.toDouble())) {
            if (column.kind == Kind::Rings && !(std::abs(value.toDouble()) <= maxRings))
                refuseRings(where());
            return isInteger ? QVariant(value.toLongLong()) : QVariant(value.toDouble());
        }
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ braucht eine Zahl").arg(where()));
    case Kind::Date:
        // Stored in the one form toMap writes, whatever ISO form came in: text order is then date
        // order, and the duplicate match of results without id compares like with like.
        if (type == QMetaType::QString) {
            if (const auto date = DateTimeValue::parseIso(value.toString()))
                return QVariant(date->toIsoString());
        }
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ braucht ein Datum im ISO-8601-Format").arg(where()));
    case Kind::Text:
        if (type == QMetaType::QString)
            return value;
        if (isNumber) // the column's text affinity stores a number as its text
            return value;
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ braucht einen Text").arg(where()));
    case Kind::Flag:
        if (type == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        if (isNumber && (value.toDouble() == 0 || value.toDouble() == 1))
            return QVariant(qlonglong(value.toDouble()));
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ braucht 0 oder 1").arg(where()));
    }
    return value;
}

// ---- typed reading of scheiben rows ----
//
// The results list is read straight from SQLite's statement into Scheibe fields by column index:
// no row cache, no QVariant per cell, no map per row. Rows of the usual shape (every cell of the
// storage class this program writes) are read here; any other row goes through the generic reader
// (Scheibe::fromMap on the row as a map), so that both follow the same reading rules.

// The columns of scheiben in table order, as the typed reader expects them.
enum ScheibeColumn {
    colId, colScheibenId, colShooterName, colDiscipline, colShooterClass, colDate, colTotalRing, colTotalRing01,
    colInnerZehner, colBestTeiler, colSeriesCount, colPdfPath, colTargetType, colScoringFormat, scheibeColumnCount
};

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A statement prepared for one read and finalized when the read ends (also on an exception), so
// that no statement outlives the read or stays tied to the thread that made it.
class Statement
{
public:
    Statement(sqlite3 *db, const QByteArray &sql)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(db));
            m_code = sqlite3_extended_errcode(db);
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }
    bool ok() const { return m_statement != nullptr; }
    const QString &error() const { return m_error; }
    int code() const { return m_code; }

private:
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
    int m_code = 0;
};

// Texts that repeat from row to row (names, disciplines, classes, target kinds) are made once and
// shared by every result that carries them: less work and less memory for a long list.
class TextCache
{
public:
    TextPool::Handle text(const char *data, int size)
    {
        const QByteArray key = QByteArray::fromRawData(data, size);
        const auto found = m_texts.constFind(key);
        if (found != m_texts.constEnd())
            return *found;
        const TextPool::Handle handle = TextPool::intern(QString::fromUtf8(data, size));
        m_texts.insert(QByteArray(data, size), handle);
        return handle;
    }

private:
    QHash<QByteArray, TextPool::Handle> m_texts;
};

const char *cellText(sqlite3_stmt *statement, int column)
{
    return reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
}

// The cell as the generic reader sees it (what Qt's SQLite driver returns, turned into a map value).
RecordMap cellValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_NULL: return nullptr;
    default: {
        // Text, and a blob as the driver hands it on: its bytes taken as UTF-8 text.
        const char *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return QString::fromUtf8(data, size).toStdString();
    }
    }
}

RecordMap rowMap(sqlite3_stmt *statement)
{
    RecordMap map = RecordMap::object();
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i)
        map[sqlite3_column_name(statement, i)] = cellValue(statement, i);
    return map;
}

class ScheibeRowReader
{
public:
    explicit ScheibeRowReader(sqlite3_stmt *statement)
        : m_statement(statement)
    {
    }

    // Fills s from the current row when every cell has the usual storage class; false leaves the
    // row to the generic reader (s is then partly filled and must be dropped).
    bool read(ScheibeRow::Cells &s)
    {
        int type[scheibeColumnCount];
        for (int i = 0; i < scheibeColumnCount; ++i)
            type[i] = sqlite3_column_type(m_statement, i);
        const auto isNumber = [&](int i) { return type[i] == SQLITE_INTEGER || type[i] == SQLITE_FLOAT; };
        const auto isTextOrNull = [&](int i) { return type[i] == SQLITE_TEXT || type[i] == SQLITE_NULL; };
        if ((type[colId] != SQLITE_INTEGER && type[colId] != SQLITE_NULL) || type[colScheibenId] != SQLITE_INTEGER
            || type[colShooterName] != SQLITE_TEXT || type[colDiscipline] != SQLITE_TEXT
            || !isTextOrNull(colShooterClass) || type[colDate] != SQLITE_TEXT || !isNumber(colTotalRing)
            || !isNumber(colTotalRing01) || type[colInnerZehner] != SQLITE_INTEGER
            || (!isNumber(colBestTeiler) && type[colBestTeiler] != SQLITE_NULL)
            || type[colSeriesCount] != SQLITE_INTEGER || !isTextOrNull(colPdfPath) || !isTextOrNull(colTargetType)
            || !isTextOrNull(colScoringFormat))
            return false;

        const char *dateText = cellText(m_statement, colDate); // the text first, then its length
        auto date = DateTimeValue::parseIsoUtf8(dateText, sqlite3_column_bytes(m_statement, colDate));
        if (!date)
            return false;
        s.date = *date;
        if (type[colId] == SQLITE_INTEGER)
            s.id = sqlite3_column_int64(m_statement, colId);
        s.scheibenId = sqlite3_column_int64(m_statement, colScheibenId);
        s.shooterName = cachedText(colShooterName);
        s.discipline = cachedText(colDiscipline);
        if (type[colShooterClass] == SQLITE_TEXT)
            s.shooterClass = cachedText(colShooterClass);
        s.totalRing = sqlite3_column_double(m_statement, colTotalRing);
        s.totalRing01 = sqlite3_column_double(m_statement, colTotalRing01);
        s.innerZehner = sqlite3_column_int64(m_statement, colInnerZehner);
        if (type[colBestTeiler] != SQLITE_NULL)
            s.bestTeiler = sqlite3_column_double(m_statement, colBestTeiler);
        s.seriesCount = sqlite3_column_int64(m_statement, colSeriesCount);
        if (type[colPdfPath] == SQLITE_TEXT) { // its folder shared, its file name kept per result
            const char *path = cellText(m_statement, colPdfPath);
            const QByteArrayView utf8(path, sqlite3_column_bytes(m_statement, colPdfPath));
            const qsizetype folder = ScheibeRow::folderLength(utf8);
            s.hasPdfPath = true;
            s.pdfFolder = folder > 0 ? m_texts[colPdfPath].text(path, int(folder)) : TextPool::null;
            s.pdfName = utf8.sliced(folder);
        }
        // Absent kinds read as a new result has them.
        static const TextPool::Handle defaultTarget = TextPool::intern(Scheibe().targetType);
        static const TextPool::Handle defaultFormat = TextPool::intern(Scheibe().scoringFormat);
        s.targetType = type[colTargetType] == SQLITE_TEXT ? cachedText(colTargetType) : defaultTarget;
        s.scoringFormat = type[colScoringFormat] == SQLITE_TEXT ? cachedText(colScoringFormat) : defaultFormat;
        return true;
    }

private:
    TextPool::Handle cachedText(int column)
    {
        const char *data = cellText(m_statement, column);
        return m_texts[column].text(data, sqlite3_column_bytes(m_statement, column));
    }

    sqlite3_stmt *m_statement;
    TextCache m_texts[scheibeColumnCount];
};

[[noreturn]] void refuseNumber(const char *table, const char *column)
{
    throw DatabaseError(QStringLiteral("Die Spalte „%1.%2“ braucht eine Zahl").arg(QLatin1String(table), QLatin1String(column)));
}

} // namespace

// The inserts of a stored result, prepared once per connection and bound by position straight
// from the record's fields: no map per row, no SQL text per row. Values are checked as
// checkedValue checks them, so nothing is stored that the readers would refuse.
class DatabaseHelper::InsertStatements
{
public:
    // addedColumns: the file has the columns added on open (else they are left to their null).
    InsertStatements(const DatabaseHelper &owner, sqlite3 *handle, bool addedColumns)
        : m_owner(owner)
        , m_handle(handle)
        , m_addedColumns(addedColumns)
        , m_scheibe(prepare("scheiben"))
        , m_serie(prepare("serien"))
        , m_treffer(prepare("treffer"))
    {
    }
    ~InsertStatements()
    {
        sqlite3_finalize(m_scheibe);
        sqlite3_finalize(m_serie);
        sqlite3_finalize(m_treffer);
    }
    InsertStatements(const InsertStatements &) = delete;
    InsertStatements &operator=(const InsertStatements &) = delete;

    qint64 scheibe(const Scheibe &s)
    {
        sqlite3_stmt *st = m_scheibe;
        if (!s.date.isStorable())
            throw DatabaseError(QStringLiteral("Die Spalte „scheiben.date“ braucht ein Datum im ISO-8601-Format"));
        int i = 0;
        sqlite3_bind_int64(st, ++i, s.scheibenId);
        bindText(st, ++i, s.shooterName);
        bindText(st, ++i, s.discipline);
        bindText(st, ++i, s.shooterClass);
        bindText(st, ++i, s.date.toIsoString());
        bindRings(st, ++i, s.totalRing, "scheiben", "totalRing");
        bindRings(st, ++i, s.totalRing01, "scheiben", "totalRing01");
        sqlite3_bind_int64(st, ++i, s.innerZehner);
        bindNumber(st, ++i, s.bestTeiler, "scheiben", "bestTeiler");
        sqlite3_bind_int64(st, ++i, s.seriesCount);
        if (s.pdfPath)
            bindText(st, ++i, *s.pdfPath);
        else
            sqlite3_bind_null(st, ++i);
        bindText(st, ++i, s.targetType);
        bindText(st, ++i, s.scoringFormat);
        return run(st);
    }

    qint64 serie(const Serie &serie, qint64 scheibeId)
    {
        sqlite3_stmt *st = m_serie;
        sqlite3_bind_int64(st, 1, scheibeId);
        sqlite3_bind_int64(st, 2, serie.serieNumber);
        bindRings(st, 3, serie.totalRing, "serien", "totalRing");
        bindRings(st, 4, serie.totalRing01, "serien", "totalRing01");
        return run(st);
    }

    qint64 treffer(const Treffer &t, qint64 serieId)
    {
        sqlite3_stmt *st = m_treffer;
        sqlite3_bind_int64(st, 1, serieId);
        sqlite3_bind_int64(st, 2, t.shotNumber);
        bindRings(st, 3, t.ring, "treffer", "ring");
        bindRings(st, 4, t.ring01, "treffer", "ring01");
        bindNumber(st, 5, t.posX, "treffer", "posX");
        bindNumber(st, 6, t.posY, "treffer", "posY");
        if (m_addedColumns) {
            if (t.innerZehner)
                sqlite3_bind_int64(st, 7, *t.innerZehner ? 1 : 0);
            else
                sqlite3_bind_null(st, 7);
        }
        return run(st);
    }

private:
    sqlite3_stmt *prepare(const char *table)
    {
        // Every column but "id", in table order.
        QByteArray names;
        QByteArray marks;
        for (const Column &c : findTable(QLatin1String(table))->columns) {
            if (qstrcmp(c.name, "id") == 0 || (c.addedOnOpen && !m_addedColumns))
                continue;
            names += (names.isEmpty() ? "" : ", ") + QByteArray(c.name);
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        const QByteArray sql = "INSERT INTO " + QByteArray(table) + " (" + names + ") VALUES (" + marks + ")";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v3(m_handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr)
            != SQLITE_OK) {
            const QString detail = QString::fromUtf8(sqlite3_errmsg(m_handle)) + QStringLiteral(" in ") + QString::fromLatin1(sql);
            sqlite3_finalize(statement);
            throw m_owner.statementFailure(detail);
        }
        return statement;
    }

    static void bindText(sqlite3_stmt *st, int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    static void bindNumber(sqlite3_stmt *st, int index, double value, const char *table, const char *column)
    {
        if (!std::isfinite(value))
            refuseNumber(table, column);
        sqlite3_bind_double(st, index, value);
    }

    static void bindRings(sqlite3_stmt *st, int index, double value, const char *table, const char *column)
    {
        if (std::isfinite(value) && !(std::abs(value) <= maxRings))
            refuseRings(QLatin1String(table) + QLatin1Char('.') + QLatin1String(column));
        bindNumber(st, index, value, table, column);
    }

    static void bindNumber(sqlite3_stmt *st, int index, const std::optional<double> &value, const char *table,
                           const char *column)
    {
        if (value)
            bindNumber(st, index, *value, table, column);
        else
            sqlite3_bind_null(st, index);
    }

    // Steps the insert and makes it ready for the next row (the reset also ends its hold on the
    // file before the commit); yields the new row's id.
    qint64 run(sqlite3_stmt *st)
    {
        if (sqlite3_step(st) == SQLITE_DONE) {
            sqlite3_reset(st);
            return sqlite3_last_insert_rowid(m_handle);
        }
        sqlite3_reset(st); // sets the step's error code and message again
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_handle));
        const QSqlError error(message, message, QSqlError::StatementError,
                              QString::number(sqlite3_extended_errcode(m_handle)));
        const QString detail = message + QStringLiteral(" in ") + QString::fromUtf8(sqlite3_sql(st));
        qCWarning(lcDatabase).noquote() << "storing failed:" << detail;
        throw m_owner.failure(error, QStringLiteral("Datenbankfehler (Speichern): %1").arg(message), detail);
    }

    const DatabaseHelper &m_owner;
    sqlite3 *m_handle;
    bool m_addedColumns;
    sqlite3_stmt *m_scheibe;
    sqlite3_stmt *m_serie;
    sqlite3_stmt *m_treffer;
};

DatabaseHelper::DatabaseHelper(QString filePath)
    : m_filePath(std::move(filePath))
    , m_connectionName(QStringLiteral("ringfolio-%1").arg(quintptr(this), 0, 16))
{
}

DatabaseHelper::~DatabaseHelper()
{
    m_statements.clear();
    m_inserts.reset(); // statements end before their connection
    if (m_open) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QSqlDatabase DatabaseHelper::database()
{
    if (!m_open)
        open();
    return QSqlDatabase::database(m_connectionName, false);
}

int DatabaseHelper::openedVersion()
{
    database();
    return m_openedVersion;
}

void DatabaseHelper::open()
{
    // Connections of this process to one file (the UI's and the database worker's) open one after
    // the other: two first opens of a fresh or older file would both try to create or upgrade the
    // schema, and the second would fail on the first one's lock instead of finding it done.
    static std::mutex opening;
    const std::lock_guard lock(opening);
    const QFileInfo info(m_filePath);
    if (info.isDir())
        throw DatabaseError(QStringLiteral("„%1“ ist ein Ordner, keine Datenbankdatei.").arg(m_filePath));
    QDir().mkpath(info.absolutePath());
    {
        // The handle ends with this block, so that removing the connection on failure finds it unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_filePath);
        // Another connection may be writing (the database worker beside the UI's reads): wait for
        // its lock rather than fail at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw failure(error, QStringLiteral("Die Datenbank „%1“ konnte nicht geöffnet werden").arg(m_filePath),
                          error.text());
        }
    }
    m_open = true;

    try {
        // Foreign keys must be switched on outside a transaction.
        execText(QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("Fremdschlüssel einschalten"));
        transaction([this] {
            QSqlQuery version(database());
            if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
                throw failure(version.lastError(), QStringLiteral("Die Schemaversion der Datenbank ist nicht lesbar"),
                              version.lastError().text());
            m_openedVersion = version.value(0).toInt();
            const int v = m_openedVersion;
            if (v == 0)
                refuseForeignTables();
            if (v == 0) {
                execText(QString::fromLatin1(createScheiben), QStringLiteral("Tabelle anlegen"));
                execText(QString::fromLatin1(createSerien), QStringLiteral("Tabelle anlegen"));
                execText(QString::fromLatin1(createTreffer), QStringLiteral("Tabelle anlegen"));
            } else if (v < schemaVersion) {
                if (v < 2)
                    execText(QStringLiteral("ALTER TABLE scheiben ADD COLUMN shooterClass TEXT NOT NULL DEFAULT ''"),
                             QStringLiteral("Schema aktualisieren"));
                if (v < 3)
                    execText(QStringLiteral("ALTER TABLE scheiben ADD COLUMN targetType TEXT NOT NULL DEFAULT 'unknown'"),
                             QStringLiteral("Schema aktualisieren"));
                if (v < 4)
                    execText(QStringLiteral("ALTER TABLE scheiben ADD COLUMN scoringFormat TEXT NOT NULL DEFAULT 'ring'"),
                             QStringLiteral("Schema aktualisieren"));
            } else if (v > schemaVersion) {
                qCWarning(lcDatabase) << "database" << m_filePath << "has schema version" << v
                                      << "from a newer version of Ringfolio; opened without changes";
            }
            if (v != schemaVersion && v < schemaVersion)
                execText(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion),
                         QStringLiteral("Schemaversion setzen"));
            if (v <= schemaVersion) { // a newer program's file keeps its own layout
                // Without the outcomes every result is checked on each read.
                m_sumCheckColumn = addColumnWhereMissing("scheiben", "sumCheck", "INTEGER", "sum check column not added:");
                // After a refusal (read-only, or held by another program) the next change would
                // only wait for the same refusal.
                m_innerZehnerColumn = m_sumCheckColumn
                    ? addColumnWhereMissing("treffer", "innerZehner", "INTEGER", "inner ten column not added:")
                    : hasColumn("treffer", "innerZehner");
                createIndexes();
            } else {
                m_innerZehnerColumn = hasColumn("treffer", "innerZehner");
            }
        });
        if (m_openedVersion <= schemaVersion) // a newer program's file keeps its journal too
            useWriteAheadLog();
    } catch (...) {
        m_statements.clear();
        {
            QSqlDatabase failed = QSqlDatabase::database(m_connectionName, false);
            failed.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_open = false;
        throw;
    }
}

namespace {

// Whether a statement failed only because the file may not be written now (read-only, or held by
// another program); such a failure is logged with what was skipped.
bool readOnlyOrBusy(const QSqlError &error, const char *skipped)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok || (code != 8 /* SQLITE_READONLY */ && code != 5 /* SQLITE_BUSY */ && code != 6 /* SQLITE_LOCKED */))
        return false;
    qCWarning(lcDatabase).noquote() << skipped << error.text();
    return true;
}

} // namespace

void DatabaseHelper::useWriteAheadLog()
{
    // Outside a transaction, after the file has proven to be ours: a damaged or foreign file has
    // failed with its own message by now.
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return;
    const QSqlError error = query.lastError();
    // A file that may only be read, or that another program holds right now, is read in the mode
    // it has.
    if (readOnlyOrBusy(error, "journal mode kept:"))
        return;
    throw failure(error, QStringLiteral("Datenbankfehler (Journalmodus): %1").arg(error.databaseText()),
                  error.text() + QStringLiteral(" in PRAGMA journal_mode = WAL"));
}

void DatabaseHelper::createIndexes()
{
    for (const char *statement : indexStatements) {
        QSqlQuery query(database());
        if (query.exec(QString::fromLatin1(statement)))
            continue;
        const QSqlError error = query.lastError();
        // A file that may only be read (or that another program is writing right now) is still
        // read, only more slowly; the indexes follow on a later open.
        if (readOnlyOrBusy(error, "indexes not created (nor watched_files):"))
            return;
        throw failure(error, QStringLiteral("Datenbankfehler (Index anlegen): %1").arg(error.databaseText()),
                      error.text() + QStringLiteral(" in ") + QLatin1String(statement));
    }
}

bool DatabaseHelper::hasColumn(const char *table, const char *column)
{
    QSqlQuery info(database());
    if (!info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table))))
        throw failure(info.lastError(), QStringLiteral("Die Datenbank „%1“ ist nicht lesbar").arg(m_filePath),
                      info.lastError().text());
    while (info.next()) {
        if (info.value(1).toString() == QLatin1String(column))
            return true;
    }
    return false;
}

bool DatabaseHelper::addColumnWhereMissing(const char *table, const char *column, const char *type,
                                           const char *skipped)
{
    if (hasColumn(table, column))
        return true;
    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(QLatin1String(table), QLatin1String(column), QLatin1String(type));
    QSqlQuery alter(database());
    if (alter.exec(sql))
        return true;
    const QSqlError error = alter.lastError();
    // A file that may only be read (or that another program is writing right now) does without
    // it; the column follows on a later open.
    if (readOnlyOrBusy(error, skipped))
        return false;
    throw failure(error, QStringLiteral("Datenbankfehler (Spalte anlegen): %1").arg(error.databaseText()),
                  error.text() + QStringLiteral(" in ") + sql);
}

void DatabaseHelper::refuseForeignTables()
{
    // Version 0 is a new file, unless another program keeps its own tables in it: adding ours
    // there would change a file that is not ours.
    QSqlQuery tables(database());
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
        throw failure(tables.lastError(), QStringLiteral("Die Datenbank „%1“ ist nicht lesbar").arg(m_filePath),
                      tables.lastError().text());
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    if (!names.isEmpty())
        throw DatabaseError(QStringLiteral("Die Datei „%1“ ist keine Ringfolio-Datenbank (sie enthält andere Tabellen) "
                                           "und bleibt unverändert.")
                                .arg(m_filePath),
                            QStringLiteral("tables: ") + names.join(QStringLiteral(", ")));
}

DatabaseError DatabaseHelper::statementFailure(const QString &detail) const
{
    // A statement of the fixed schema that cannot be prepared means the file's tables are not
    // ours: a newer Ringfolio's (its version is higher and our tables are there) or another
    // program's. The user is told which; the file stays as it is.
    if (m_openedVersion > schemaVersion) {
        QSqlQuery tables(const_cast<DatabaseHelper *>(this)->database());
        int ours = 0;
        if (tables.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name IN ('scheiben', 'serien', 'treffer')"))
            && tables.next())
            ours = tables.value(0).toInt();
        if (ours == 3)
            return DatabaseError(QStringLiteral("Die Datenbank „%1“ stammt von einer neueren Ringfolio-Version "
                                                "(Schemaversion %2, diese Version kennt %3) und kann hier nicht "
                                                "gelesen werden. Sie bleibt unverändert.")
                                     .arg(m_filePath)
                                     .arg(m_openedVersion)
                                     .arg(schemaVersion),
                                 detail);
    }
    if (detail.contains(QLatin1String("no such table")) || detail.contains(QLatin1String("no such column")))
        return DatabaseError(QStringLiteral("Die Datei „%1“ ist keine Ringfolio-Datenbank (ihr fehlen Tabellen oder "
                                            "Spalten) und bleibt unverändert.")
                                 .arg(m_filePath),
                             detail);
    return DatabaseError(QStringLiteral("Datenbankabfrage fehlgeschlagen"), detail);
}

QSqlQuery &DatabaseHelper::prepared(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery query(database());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw statementFailure(query.lastError().text() + QStringLiteral(" in ") + sql);
        it = m_statements.emplace(sql, std::move(query)).first;
    }
    return it->second;
}

void DatabaseHelper::exec(QSqlQuery &query, const QString &what)
{
    if (!query.exec()) {
        const QString detail = query.lastError().text() + QStringLiteral(" in ") + query.lastQuery();
        qCWarning(lcDatabase).noquote() << what << "failed:" << detail;
        throw failure(query.lastError(), QStringLiteral("Datenbankfehler (%1): %2").arg(what, query.lastError().databaseText()),
                      detail);
    }
}

void DatabaseHelper::execText(const QString &sql, const QString &what)
{
    QSqlQuery query(database());
    if (!query.exec(sql)) {
        const QString detail = query.lastError().text() + QStringLiteral(" in ") + sql;
        qCWarning(lcDatabase).noquote() << what << "failed:" << detail;
        throw failure(query.lastError(), QStringLiteral("Datenbankfehler (%1): %2").arg(what, query.lastError().databaseText()),
                      detail);
    }
}

DatabaseError DatabaseHelper::failure(const QSqlError &error, const QString &otherwise, const QString &detail) const
{
    // SQLite's primary result code; the driver reports the extended one ("266" is 10 | 1 << 8).
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok) {
        switch (code) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return DatabaseError(
                QStringLiteral("Die Datenbank „%1“ ist gesperrt: ein anderes Programm benutzt sie gerade. "
                               "Bitte später noch einmal versuchen.")
                    .arg(m_filePath),
                detail);
        case 11: // SQLITE_CORRUPT
            return DatabaseError(
                QStringLiteral("Die Datenbank „%1“ ist beschädigt oder unvollständig.").arg(m_filePath), detail);
        case 13: // SQLITE_FULL
            return DatabaseError(QStringLiteral("Der Datenträger ist voll: die Änderung wurde nicht gespeichert."),
                                 detail);
        case 26: // SQLITE_NOTADB
            return DatabaseError(QStringLiteral("Die Datei „%1“ ist keine SQLite-Datenbank.").arg(m_filePath), detail);
        default:
            break;
        }
    }
    return DatabaseError(otherwise, detail);
}

void DatabaseHelper::transaction(const std::function<void()> &work)
{
    QSqlDatabase db = database();
    if (m_transactionDepth > 0) { // the outer transaction commits or rolls back
        work();
        return;
    }
    if (!db.transaction())
        throw DatabaseError(QStringLiteral("Transaktion konnte nicht begonnen werden"), db.lastError().text());
    ++m_transactionDepth;
    try {
        work();
    } catch (...) {
        --m_transactionDepth;
        for (auto &entry : m_statements)
            entry.second.finish();
        db.rollback();
        throw;
    }
    --m_transactionDepth;
    for (auto &entry : m_statements)
        entry.second.finish();
    if (!db.commit()) {
        QSqlError error = db.lastError();
        // Qt's driver keeps no SQLite code for a failed COMMIT (where a full disk shows, as the
        // pages are written then); the connection still has it.
        if (error.nativeErrorCode().isEmpty()) {
            if (sqlite3 *handle = sqliteHandle(db))
                error = QSqlError(error.driverText(), error.databaseText(), error.type(),
                                  QString::number(sqlite3_extended_errcode(handle)));
        }
        db.rollback();
        throw failure(error, QStringLiteral("Änderungen konnten nicht gespeichert werden"), error.text());
    }
}

template<typename Record>
QList<Record> DatabaseHelper::selectRecords(const QString &sql, const QVariant &argument)
{
    QSqlQuery &query = prepared(sql);
    if (argument.isValid())
        query.addBindValue(argument);
    exec(query, QStringLiteral("Lesen"));
    QList<Record> records;
    const auto names = fieldNames(query);
    m_skippedRows = 0;
    while (query.next()) {
        // A row that cannot be read (written by another program, or damaged) is left out and
        // counted; it must not hide every other result.
        RecordMap row = rowToMap(query, names);
        try {
            records.append(Record::fromMap(row));
        } catch (const std::exception &error) {
            ++m_skippedRows;
            qCWarning(lcDatabase).noquote() << "unreadable row left out:" << QString::fromStdString(row.dump())
                                            << "-" << errorDisplayText(error);
        }
    }
    query.finish();
    return records;
}

BlockList<Scheibe> DatabaseHelper::readScheiben(const char *clause, std::optional<qint64> argument)
{
    sqlite3 *handle = sqliteHandle(database());
    if (!handle)
        throw DatabaseError(QStringLiteral("Datenbankfehler (Lesen): kein SQLite-Zugang"), QStringLiteral("driver handle"));
    static const QByteArray columns = columnList(schema()[0]).toLatin1();
    const QByteArray sql = "SELECT " + columns + " FROM scheiben " + clause;

    const auto fail = [&](int code, const QString &message) {
        QSqlError error(message, message, QSqlError::StatementError, QString::number(code));
        qCWarning(lcDatabase).noquote() << "reading failed:" << message << "in" << sql;
        return failure(error, QStringLiteral("Datenbankfehler (Lesen): %1").arg(message),
                       message + QStringLiteral(" in ") + QString::fromLatin1(sql));
    };

    // Read straight into the blocks the list is kept in: a list of every result read first and
    // then moved into blocks would hold both at once.
    BlockList<Scheibe> records;
    Statement statement(handle, sql);
    if (!statement.ok()) {
        if ((statement.code() & 0xff) == SQLITE_ERROR) // the statement does not fit the file's tables
            throw statementFailure(statement.error() + QStringLiteral(" in ") + QString::fromLatin1(sql));
        throw fail(statement.code(), statement.error());
    }
    if (argument)
        sqlite3_bind_int64(statement.get(), 1, *argument);

    ScheibeRowReader reader(statement.get());
    int skipped = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ScheibeRow::Cells cells;
        if (reader.read(cells)) {
            records.appendRow(ScheibeRow(cells));
            continue;
        }
        // Not the usual shape: the generic reader decides. A row that cannot be read (written by
        // another program, or damaged) is left out and counted; it must not hide every other result.
        const RecordMap row = rowMap(statement.get());
        try {
            records.append(Scheibe::fromMap(row));
        } catch (const std::exception &error) {
            ++skipped;
            qCWarning(lcDatabase).noquote() << "unreadable row left out:" << QString::fromStdString(row.dump())
                                            << "-" << errorDisplayText(error);
        }
    }
    if (step != SQLITE_DONE)
        throw fail(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
    m_skippedRows = skipped;
    return records;
}

void DatabaseHelper::releaseCache()
{
    if (sqlite3 *handle = m_open ? sqliteHandle(database()) : nullptr)
        sqlite3_db_release_memory(handle);
}

BlockList<Scheibe> DatabaseHelper::getAllScheiben()
{
    BlockList<Scheibe> list = readScheiben("ORDER BY date DESC, id DESC", std::nullopt);
    // Dates of one form (the usual file) come in time order by their text. Local and UTC dates
    // mixed are ordered by the instant in a QList, which holds a second copy for that while.
    const auto utc = std::count_if(list.begin(), list.end(), [](const Scheibe &s) { return s.date.isUtc(); });
    if (utc == 0 || utc == list.size())
        return list;
    QList<Scheibe> mixed = list.toList();
    list = BlockList<Scheibe>();
    ResultOrder::sortNewestFirst(mixed);
    return BlockList<Scheibe>(std::move(mixed));
}

std::optional<Scheibe> DatabaseHelper::getScheibe(qint64 id)
{
    const auto list = readScheiben("WHERE id = ?", id);
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

QList<Serie> DatabaseHelper::getSerienForScheibe(qint64 scheibeId)
{
    static const QString sql = QStringLiteral("SELECT %1 FROM serien WHERE scheibeId = ? ORDER BY serieNumber ASC, id ASC")
                                   .arg(columnList(schema()[1]));
    return selectRecords<Serie>(sql, QVariant(qlonglong(scheibeId)));
}

std::optional<ResultRecord> DatabaseHelper::getResult(qint64 scheibeId)
{
    std::optional<Scheibe> scheibe = getScheibe(scheibeId);
    if (!scheibe)
        return std::nullopt;
    ResultRecord record{std::move(*scheibe), getSerienForScheibe(scheibeId), {}};
    QHash<qint64, QList<Treffer>> bySerie;
    for (Treffer &shot : getTrefferForScheibe(scheibeId))
        bySerie[shot.serieId].append(std::move(shot));
    record.treffer.reserve(record.serien.size());
    for (const Serie &serie : std::as_const(record.serien))
        record.treffer.append(serie.id ? bySerie.value(*serie.id) : QList<Treffer>());
    return record;
}

QList<Treffer> DatabaseHelper::getTrefferForScheibe(qint64 scheibeId)
{
    database();
    const QString sql =
        QStringLiteral("SELECT %1 FROM treffer WHERE serieId IN (SELECT id FROM serien WHERE scheibeId = ?) "
                       "ORDER BY serieId ASC, shotNumber ASC, id ASC")
            .arg(selectList(trefferTable(), m_innerZehnerColumn));
    return selectRecords<Treffer>(sql, QVariant(qlonglong(scheibeId)));
}

QHash<qint64, qint64> DatabaseHelper::shotCountsByScheibe()
{
    static const QString sql = QStringLiteral(
        "SELECT se.scheibeId, SUM(COALESCE(c.n, 10)) FROM serien se "
        "LEFT JOIN (SELECT serieId, COUNT(*) AS n FROM treffer GROUP BY serieId) c ON c.serieId = se.id "
        "GROUP BY se.scheibeId");
    QSqlQuery &query = prepared(sql);
    exec(query, QStringLiteral("Lesen"));
    QHash<qint64, qint64> counts;
    while (query.next())
        counts.insert(query.value(0).toLongLong(), query.value(1).toLongLong());
    query.finish();
    return counts;
}

QHash<qint64, QList<QPointF>> DatabaseHelper::shotPositions(const QList<qint64> &scheibeIds)
{
    QHash<qint64, QList<QPointF>> positions;
    if (scheibeIds.isEmpty())
        return positions;
    // The ids travel as one JSON array: one statement for any number of results.
    static const QString sql = QStringLiteral(
        "SELECT se.scheibeId, t.posX, t.posY FROM json_each(?) ids "
        "JOIN serien se ON se.scheibeId = ids.value "
        "JOIN treffer t ON t.serieId = se.id "
        "WHERE t.posX IS NOT NULL AND t.posY IS NOT NULL");
    QByteArray ids;
    ids.reserve(scheibeIds.size() * 8);
    ids += '[';
    for (qsizetype i = 0; i < scheibeIds.size(); ++i) {
        if (i)
            ids += ',';
        ids += QByteArray::number(scheibeIds[i]);
    }
    ids += ']';
    QSqlQuery &query = prepared(sql);
    query.addBindValue(QString::fromLatin1(ids));
    exec(query, QStringLiteral("Lesen"));
    qint64 current = -1;
    QList<QPointF> *shots = nullptr;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (!shots || id != current) {
            current = id;
            shots = &positions[id];
        }
        shots->append(QPointF(query.value(1).toDouble(), query.value(2).toDouble()));
    }
    query.finish();
    return positions;
}

DatabaseHelper::StoredSumChecks DatabaseHelper::storedSumChecks()
{
    database();
    StoredSumChecks checks;
    QSqlQuery &query = prepared(m_sumCheckColumn
                                    ? QStringLiteral("SELECT id, sumCheck FROM scheiben WHERE sumCheck IS NOT 0")
                                    : QStringLiteral("SELECT id, NULL FROM scheiben"));
    exec(query, QStringLiteral("Lesen"));
    while (query.next()) {
        if (query.isNull(1))
            ++checks.unchecked;
        else
            checks.disagreeing.insert(query.value(0).toLongLong());
    }
    query.finish();
    return checks;
}

void DatabaseHelper::readUncheckedSums(const std::function<void(const ResultSums &)> &visit)
{
    sqlite3 *handle = sqliteHandle(database());
    if (!handle)
        throw DatabaseError(QStringLiteral("Datenbankfehler (Lesen): kein SQLite-Zugang"), QStringLiteral("driver handle"));
    const QByteArray unchecked = m_sumCheckColumn ? QByteArray(" WHERE sumCheck IS NULL") : QByteArray();
    const QByteArray headerSql = "SELECT id, totalRing, totalRing01, innerZehner, seriesCount FROM scheiben"
        + unchecked + " ORDER BY id";
    // Grouped by series (each series' row and the index of its shots), in the order of the headers.
    const QByteArray seriesSql =
        "SELECT se.scheibeId, se.serieNumber, se.totalRing, se.totalRing01, COUNT(t.id), TOTAL(t.ring), "
        "TOTAL(t.ring01), TOTAL(t.ring >= 10), TOTAL(t.ring01 <> t.ring), "
        + QByteArray(m_innerZehnerColumn ? "TOTAL(t.innerZehner = 1)" : "0")
        + " FROM serien se LEFT JOIN treffer t ON t.serieId = se.id"
        + (m_sumCheckColumn ? QByteArray(" WHERE se.scheibeId IN (SELECT id FROM scheiben WHERE sumCheck IS NULL)")
                            : QByteArray())
        + " GROUP BY se.id ORDER BY se.scheibeId, se.serieNumber, se.id";

    const auto fail = [&](const QByteArray &sql) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        const QSqlError error(message, message, QSqlError::StatementError, QString::number(sqlite3_extended_errcode(handle)));
        return failure(error, QStringLiteral("Datenbankfehler (Lesen): %1").arg(message),
                       message + QStringLiteral(" in ") + QString::fromLatin1(sql));
    };
    const auto open = [&](Statement &statement, const QByteArray &sql) {
        if (statement.ok())
            return;
        if ((statement.code() & 0xff) == SQLITE_ERROR) // the statement does not fit the file's tables
            throw statementFailure(statement.error() + QStringLiteral(" in ") + QString::fromLatin1(sql));
        throw DatabaseError(QStringLiteral("Datenbankfehler (Lesen): %1").arg(statement.error()),
                            statement.error() + QStringLiteral(" in ") + QString::fromLatin1(sql));
    };
    const auto step = [&](Statement &statement, const QByteArray &sql) {
        const int code = sqlite3_step(statement.get());
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            throw fail(sql);
        return code == SQLITE_ROW;
    };

    // Both reads in one transaction, so that they see the same state of the file.
    transaction([&] {
        Statement headers(handle, headerSql);
        open(headers, headerSql);
        Statement series(handle, seriesSql);
        open(series, seriesSql);
        bool seriesLeft = step(series, seriesSql);
        ResultSums sums;
        while (step(headers, headerSql)) {
            sqlite3_stmt *h = headers.get();
            sums.id = sqlite3_column_int64(h, 0);
            sums.totalRing = sqlite3_column_double(h, 1);
            sums.totalRing01 = sqlite3_column_double(h, 2);
            sums.innerZehner = sqlite3_column_int64(h, 3);
            sums.seriesCount = sqlite3_column_int64(h, 4);
            sums.serien.clear();
            // Series of results left behind (none: both reads see the same rows) are passed over.
            while (seriesLeft && sqlite3_column_int64(series.get(), 0) < sums.id)
                seriesLeft = step(series, seriesSql);
            while (seriesLeft && sqlite3_column_int64(series.get(), 0) == sums.id) {
                sqlite3_stmt *st = series.get();
                ResultSums::Series &one = sums.serien.emplaceBack();
                one.number = sqlite3_column_int64(st, 1);
                one.totalRing = sqlite3_column_double(st, 2);
                one.totalRing01 = sqlite3_column_double(st, 3);
                one.shots = sqlite3_column_int64(st, 4);
                one.shotRing = sqlite3_column_double(st, 5);
                one.shotRing01 = sqlite3_column_double(st, 6);
                one.tens = qint64(sqlite3_column_double(st, 7));
                one.shotsWithTenths = qint64(sqlite3_column_double(st, 8));
                one.marked = qint64(sqlite3_column_double(st, 9));
                seriesLeft = step(series, seriesSql);
            }
            visit(sums);
        }
    });
}

void DatabaseHelper::storeSumChecks(const QList<std::pair<qint64, bool>> &outcomes)
{
    if (!m_sumCheckColumn || outcomes.isEmpty())
        return;
    try {
        transaction([&] {
            QSqlQuery &query = prepared(QStringLiteral("UPDATE scheiben SET sumCheck = ? WHERE id = ?"));
            for (const auto &[id, disagrees] : outcomes) {
                query.addBindValue(disagrees ? 1 : 0);
                query.addBindValue(qlonglong(id));
                exec(query, QStringLiteral("Speichern"));
            }
            query.finish();
        });
    } catch (const DatabaseError &error) {
        // Derived data: the next read checks again.
        qCWarning(lcDatabase).noquote() << "sum checks not kept:" << error.detail();
    }
}

void DatabaseHelper::deleteScheibe(qint64 id)
{
    QSqlQuery &query = prepared(QStringLiteral("DELETE FROM scheiben WHERE id = ?"));
    query.addBindValue(qlonglong(id));
    exec(query, QStringLiteral("Löschen"));
    query.finish();
}

QList<qint64> DatabaseHelper::deleteReturningIds(QSqlQuery &query)
{
    exec(query, QStringLiteral("Löschen"));
    QList<qint64> ids;
    while (query.next())
        ids.append(query.value(0).toLongLong());
    query.finish();
    return ids;
}

QList<qint64> DatabaseHelper::deleteScheibeByScheibenId(qint64 scheibenId)
{
    QSqlQuery &query = prepared(QStringLiteral("DELETE FROM scheiben WHERE scheibenId = ? RETURNING id"));
    query.addBindValue(qlonglong(scheibenId));
    return deleteReturningIds(query);
}

QList<qint64> DatabaseHelper::deleteSameSheetWithoutId(const Scheibe &s)
{
    QSqlQuery &query = prepared(QStringLiteral(
        "DELETE FROM scheiben WHERE scheibenId = 0 AND shooterName = ? AND discipline = ? AND date = ? "
        "AND totalRing = ? AND totalRing01 = ? RETURNING id"));
    query.addBindValue(s.shooterName);
    query.addBindValue(s.discipline);
    query.addBindValue(s.date.toIsoString());
    query.addBindValue(s.totalRing);
    query.addBindValue(s.totalRing01);
    return deleteReturningIds(query);
}

QList<qint64> DatabaseHelper::removeDuplicatesOf(const Scheibe &scheibe, bool allowDuplicates)
{
    if (allowDuplicates)
        return {};
    if (scheibe.scheibenId != 0)
        return deleteScheibeByScheibenId(scheibe.scheibenId);
    return deleteSameSheetWithoutId(scheibe);
}

DatabaseHelper::InsertStatements &DatabaseHelper::inserts()
{
    if (!m_inserts) {
        sqlite3 *handle = sqliteHandle(database());
        if (!handle)
            throw DatabaseError(QStringLiteral("Datenbankfehler (Speichern): kein SQLite-Zugang"),
                                QStringLiteral("driver handle"));
        m_inserts = std::make_unique<InsertStatements>(*this, handle, m_innerZehnerColumn);
    }
    return *m_inserts;
}

DatabaseHelper::StoredResult DatabaseHelper::insertResult(const ResultRecord &record, bool allowDuplicates,
                                                          std::optional<bool> sumsDisagree)
{
    StoredResult stored;
    transaction([&] {
        stored.removedIds = removeDuplicatesOf(record.scheibe, allowDuplicates);
        InsertStatements &insert = inserts();
        stored.id = insert.scheibe(record.scheibe);
        if (sumsDisagree && m_sumCheckColumn) {
            QSqlQuery &keep = prepared(QStringLiteral("UPDATE scheiben SET sumCheck = ? WHERE id = ?"));
            keep.addBindValue(*sumsDisagree ? 1 : 0);
            keep.addBindValue(qlonglong(stored.id));
            exec(keep, QStringLiteral("Speichern"));
            keep.finish();
        }
        for (qsizetype i = 0; i < record.serien.size(); ++i) {
            const qint64 serieId = insert.serie(record.serien[i], stored.id);
            if (i >= record.treffer.size())
                continue;
            for (const Treffer &shot : record.treffer[i])
                insert.treffer(shot, serieId);
        }
    });
    stored.scheibe = asRead(record.scheibe, stored.id);
    return stored;
}

std::optional<Scheibe> DatabaseHelper::asRead(const Scheibe &written, qint64 id)
{
    // Texts are stored as UTF-8 (a lone surrogate would come back replaced); SQLite keeps a whole
    // REAL as an integer, so -0.0 comes back as 0.0. Integers, dates (checked storable), the other
    // doubles and null come back as they went in.
    const auto keepsText = [](const QString &text) { return text.isValidUtf16(); };
    const auto keepsNumber = [](double value) { return !(value == 0 && std::signbit(value)); };
    if (!keepsText(written.shooterName) || !keepsText(written.discipline) || !keepsText(written.shooterClass)
        || !keepsText(written.targetType) || !keepsText(written.scoringFormat)
        || (written.pdfPath && !keepsText(*written.pdfPath)) || !keepsNumber(written.totalRing)
        || !keepsNumber(written.totalRing01) || (written.bestTeiler && !keepsNumber(*written.bestTeiler)))
        return std::nullopt;
    Scheibe scheibe = written;
    scheibe.id = id;
    return scheibe;
}

void DatabaseHelper::updateField(const QString &tableName, qint64 id, const QString &columnName, const QVariant &value)
{
    const Table *table = findTable(tableName);
    if (!table)
        throw DatabaseError(QStringLiteral("Unbekannte Tabelle „%1“").arg(tableName));
    const Column *column = findColumn(*table, columnName);
    if (!column)
        throw DatabaseError(QStringLiteral("Unbekannte Spalte „%1“ in Tabelle %2").arg(columnName, tableName));
    const QVariant bound = checkedValue(*table, *column, value);
    database();
    if (column->addedOnOpen && !m_innerZehnerColumn)
        throw DatabaseError(QStringLiteral("Die Spalte „%1.%2“ fehlt in dieser Datei; sie wird beim nächsten Öffnen "
                                           "mit Schreibrecht angelegt.")
                                .arg(tableName, columnName),
                            QStringLiteral("column %1.%2 missing").arg(tableName, columnName));
    QSqlQuery &query = prepared(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                                    .arg(QLatin1String(table->name), QLatin1String(column->name)));
    transaction([&] {
        query.addBindValue(bound);
        query.addBindValue(qlonglong(id));
        exec(query, QStringLiteral("Ändern"));
        query.finish();
        if (!m_sumCheckColumn)
            return;
        // The changed figure may change the outcome of its result's sum check.
        const std::string_view name(table->name);
        const QString owner = name == "scheiben" ? QStringLiteral("?")
            : name == "serien" ? QStringLiteral("(SELECT scheibeId FROM serien WHERE id = ?)")
                               : QStringLiteral("(SELECT se.scheibeId FROM serien se JOIN treffer t "
                                                "ON t.serieId = se.id WHERE t.id = ?)");
        QSqlQuery &uncheck = prepared(QStringLiteral("UPDATE scheiben SET sumCheck = NULL WHERE id = ") + owner);
        uncheck.addBindValue(qlonglong(id));
        exec(uncheck, QStringLiteral("Ändern"));
        uncheck.finish();
    });
}

RecordMap DatabaseHelper::getRow(const QString &tableName, qint64 id)
{
    const Table *table = findTable(tableName);
    if (!table)
        throw DatabaseError(QStringLiteral("Unbekannte Tabelle „%1“").arg(tableName));
    database();
    QSqlQuery &query = prepared(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                    .arg(selectList(*table, m_innerZehnerColumn), QLatin1String(table->name)));
    query.addBindValue(qlonglong(id));
    exec(query, QStringLiteral("Lesen"));
    RecordMap row = query.next() ? rowToMap(query, fieldNames(query)) : RecordMap(nullptr);
    query.finish();
    return row;
}

void DatabaseHelper::readExportRows(const std::function<void(ExportTable, const RowCells &)> &visit)
{
    // Three reads instead of one per result; the caller groups children by their parent id.
    database();
    static const QByteArray trefferSql =
        "SELECT " + backupColumnList(trefferTable()).toLatin1() + " FROM treffer ORDER BY serieId, shotNumber, id";
    static const QByteArray serienSql =
        "SELECT " + columnList(schema()[1]).toLatin1() + " FROM serien ORDER BY scheibeId, serieNumber, id";
    static const QByteArray scheibenSql =
        "SELECT " + columnList(schema()[0]).toLatin1() + " FROM scheiben ORDER BY date ASC, id ASC";
    const std::pair<ExportTable, const QByteArray *> reads[] = {
        {ExportTable::Treffer, &trefferSql}, {ExportTable::Serien, &serienSql}, {ExportTable::Scheiben, &scheibenSql}};
    // One transaction, so that the three reads see the same state of the file.
    transaction([&] {
        sqlite3 *handle = sqliteHandle(database());
        if (!handle)
            throw DatabaseError(QStringLiteral("Datenbankfehler (Export): kein SQLite-Zugang"),
                                QStringLiteral("driver handle"));
        for (const auto &[table, sql] : reads) {
            const auto fail = [&](int code, const QString &message) {
                QSqlError error(message, message, QSqlError::StatementError, QString::number(code));
                qCWarning(lcDatabase).noquote() << "reading for the export failed:" << message << "in" << *sql;
                return failure(error, QStringLiteral("Datenbankfehler (Export): %1").arg(message),
                               message + QStringLiteral(" in ") + QString::fromLatin1(*sql));
            };
            Statement statement(handle, *sql);
            if (!statement.ok())
                throw fail(statement.code(), statement.error());
            const RowCells row(statement.get());
            int step = SQLITE_ROW;
            while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
                visit(table, row);
            if (step != SQLITE_DONE)
                throw fail(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)));
        }
    });
}

DatabaseHelper::TableRows DatabaseHelper::exportAll()
{
    TableRows rows;
    // Each cell as Qt's SQLite driver would return it, turned into a map value.
    const auto cell = [](const RowCells &row, int i) -> RecordMap {
        switch (row.type(i)) {
        case RowCells::Type::Integer: return row.integer(i);
        case RowCells::Type::Real: return row.real(i);
        case RowCells::Type::Null: return nullptr;
        default: return row.text(i).toStdString();
        }
    };
    readExportRows([&](ExportTable table, const RowCells &row) {
        auto &target = table == ExportTable::Scheiben ? rows.scheiben
            : table == ExportTable::Serien            ? rows.serien
                                                      : rows.treffer;
        // Column names of one row are distinct: append instead of searching the map for each cell.
        RecordMap map = RecordMap::object();
        auto &cells = map.get_ref<RecordMap::object_t &>();
        cells.reserve(row.count() + 1);
        for (int i = 0; i < row.count(); ++i)
            cells.emplace_back(row.name(i), cell(row, i));
        target.push_back(std::move(map));
    });
    return rows;
}

void DatabaseHelper::importAll(const QList<ResultRecord> &records, bool allowDuplicates,
                               const std::function<void(qsizetype stored)> &stored,
                               const std::function<bool(const ResultRecord &)> &sumsDisagree)
{
    transaction([&] {
        // The document ids already stored, read once: the duplicate rule then runs only where a
        // stored row can match, instead of scanning the table for every imported result.
        std::unordered_set<qint64> storedIds;
        if (!allowDuplicates) {
            QSqlQuery &query = prepared(QStringLiteral("SELECT DISTINCT scheibenId FROM scheiben"));
            exec(query, QStringLiteral("Import"));
            while (query.next())
                storedIds.insert(query.value(0).toLongLong());
            query.finish();
        }
        qsizetype count = 0;
        for (const ResultRecord &record : records) {
            const bool cannotMatch = storedIds.insert(record.scheibe.scheibenId).second;
            insertResult(record, allowDuplicates || cannotMatch,
                         sumsDisagree ? std::optional<bool>(sumsDisagree(record)) : std::nullopt);
            if (stored && (++count % 64 == 0 || count == records.size()))
                stored(count);
        }
    });
}

QList<WatchedFileStatus> DatabaseHelper::watchedStatus(const QList<std::pair<QString, QString>> &pathsAndHashes)
{
    QList<WatchedFileStatus> statuses;
    statuses.reserve(pathsAndHashes.size());
    QSqlQuery &byPath = prepared(QStringLiteral("SELECT path, size, sha256, error FROM watched_files WHERE path = ?"));
    QSqlQuery &byHash = prepared(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM watched_files WHERE sha256 = ? AND error IS NULL)"));
    for (const auto &[path, sha256] : pathsAndHashes) {
        WatchedFileStatus status;
        byPath.bindValue(0, path);
        exec(byPath, QStringLiteral("Überwachten Ordner lesen"));
        if (byPath.next()) {
            WatchedFile file;
            file.path = byPath.value(0).toString();
            file.size = byPath.value(1).toLongLong();
            file.sha256 = byPath.value(2).toString();
            if (!byPath.value(3).isNull())
                file.error = byPath.value(3).toString();
            status.atPath = std::move(file);
        }
        byPath.finish();
        if (!sha256.isEmpty()) {
            byHash.bindValue(0, sha256);
            exec(byHash, QStringLiteral("Überwachten Ordner lesen"));
            status.contentImported = byHash.next() && byHash.value(0).toBool();
            byHash.finish();
        }
        statuses.append(std::move(status));
    }
    return statuses;
}

void DatabaseHelper::rememberWatchedFiles(const QList<WatchedFile> &files)
{
    transaction([&] {
        QSqlQuery &query = prepared(
            QStringLiteral("INSERT OR REPLACE INTO watched_files (path, size, sha256, error) "
                           "VALUES (?, ?, COALESCE(?, ''), ?)"));
        for (const WatchedFile &file : files) {
            query.bindValue(0, file.path);
            query.bindValue(1, qlonglong(file.size));
            query.bindValue(2, file.sha256);
            query.bindValue(3, file.error ? QVariant(*file.error) : QVariant(QMetaType(QMetaType::QString)));
            exec(query, QStringLiteral("Überwachten Ordner speichern"));
        }
        query.finish();
    });
}

DatabaseHelper::Counts DatabaseHelper::counts()
{
    Counts counts;
    QSqlQuery &query = prepared(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM scheiben), (SELECT COUNT(*) FROM serien), (SELECT COUNT(*) FROM treffer)"));
    exec(query, QStringLiteral("Zählen"));
    if (query.next()) {
        counts.scheiben = query.value(0).toLongLong();
        counts.serien = query.value(1).toLongLong();
        counts.treffer = query.value(2).toLongLong();
    }
    query.finish();
    return counts;
}

QStringList DatabaseHelper::columnsOf(const QString &tableName)
{
    QStringList names;
    if (const Table *table = findTable(tableName))
        for (const Column &c : table->columns)
            names << QLatin1String(c.name);
    return names;
}
