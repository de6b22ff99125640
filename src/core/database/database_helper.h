#pragma once

#include "database/row_cells.h"
#include "models/block_list.h"
#include "models/record_map.h"
#include "models/result_record.h"
#include "models/result_sums.h"
#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"
#include "models/watched_file.h"

#include <QHash>
#include <QPointF>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// A failed database operation: a German message for the user, the driver's text for the log.
class DatabaseError : public RingfolioError
{
public:
    using RingfolioError::RingfolioError;
};

// The one place that speaks SQL. Owns the SQLite file with the tables scheiben, serien and treffer
// (schema version 4 in the user version, write-ahead log) and the watched folder's memory
// (watched_files, beside the schema: see the additions in the source), opens it on first use and
// keeps it open. Two columns are added where missing without a new schema version: the kept sum
// check (scheiben.sumCheck, below) and the sheet's mark of an inner ten on each shot
// (treffer.innerZehner, 1 or 0, null where the source gives none). Older programs name every
// column they read or write, so they pass both by; the shots they store have no mark, which is
// what a null says. Backups leave the mark out: other programs that restore them refuse a key that
// is not one of their columns. Table and column names in SQL text come only from the fixed schema; every value is a bound
// parameter.
class DatabaseHelper
{
public:
    static constexpr int schemaVersion = 4;
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int busyTimeoutMs = 5000;

    explicit DatabaseHelper(QString filePath);
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper &) = delete;
    DatabaseHelper &operator=(const DatabaseHelper &) = delete;

    const QString &filePath() const { return m_filePath; }

    // The open connection; the first call opens the file and creates or upgrades the schema.
    QSqlDatabase database();
    // The user version as found when the file was opened (before any upgrade).
    int openedVersion();

    // Rows that cannot be read are left out (and logged); skippedRows() counts them for the last read.
    // Newest first (ResultOrder: by the instant of the date, then the larger id).
    // Kept in blocks (BlockList), as the application keeps the list.
    BlockList<Scheibe> getAllScheiben();
    int skippedRows() const { return m_skippedRows; }
    // Lets go of the connection's cached pages (after reading every row once).
    void releaseCache();
    std::optional<Scheibe> getScheibe(qint64 id);
    QList<Serie> getSerienForScheibe(qint64 scheibeId);
    // A stored result with its series and their shots (three reads, whatever the number of
    // series), or nothing when it is not stored.
    std::optional<ResultRecord> getResult(qint64 scheibeId);
    // The shots of every series of a result in one read: series after series (by series id), each
    // in shotNumber order.
    QList<Treffer> getTrefferForScheibe(qint64 scheibeId);
    // The shots of each stored result that has series: per series its stored shots, or ten for a
    // series whose shots are not stored (a sheet without shot values). Results without series
    // rows are missing from the map.
    QHash<qint64, qint64> shotCountsByScheibe();
    // The positioned shots of the given results (each id once) in one read, by result id, in
    // hundredths of a millimetre, in no promised order. Results without any are missing.
    QHash<qint64, QList<QPointF>> shotPositions(const QList<qint64> &scheibeIds);

    // The outcome of the sum check kept with each result (column sumCheck of scheiben: 1 when its
    // printed sums disagree, 0 when they agree, null while not checked). The column holds derived
    // data only, like the indexes: it is added on open where missing, is not part of the schema
    // version (older programs read and write the file as before; what they store stays unchecked)
    // and never travels in a backup. A file that cannot take it keeps nothing: every result
    // counts as unchecked.
    struct StoredSumChecks
    {
        QSet<qint64> disagreeing; // results whose kept outcome is "disagrees"
        qint64 unchecked = 0;     // results without an outcome
    };
    StoredSumChecks storedSumChecks();
    // Hands visit the sums (ResultSums) of each result without an outcome, by id, one at a time:
    // two aggregate reads stepped side by side (the results' headers, and per series the printed
    // totals beside what its shots add up to), so that a file of 100,000 unchecked results is
    // never held at once.
    void readUncheckedSums(const std::function<void(const ResultSums &)> &visit);
    // Keeps the outcomes (result id, disagrees), in one transaction; a file that may not be
    // written now keeps none (logged), and the next read checks again.
    void storeSumChecks(const QList<std::pair<qint64, bool>> &outcomes);

    void deleteScheibe(qint64 id);
    // Each yields the ids of the results it removed.
    QList<qint64> deleteScheibeByScheibenId(qint64 scheibenId);
    // Removes stored results without document id (scheibenId 0) that are the same sheet as the given
    // one: same shooter, discipline, date and totals. Other results without id are never touched.
    QList<qint64> deleteSameSheetWithoutId(const Scheibe &scheibe);
    // The duplicate rule before storing a result: unless duplicates are allowed, removes the stored
    // results with its document id, or, without id (0), only the same sheet stored before.
    QList<qint64> removeDuplicatesOf(const Scheibe &scheibe, bool allowDuplicates);

    struct StoredResult
    {
        qint64 id = 0;             // of the new Scheibe
        QList<qint64> removedIds;  // results the duplicate rule removed
        // The new Scheibe as a read of it gives it, built from what was written and the new id
        // without reading; nothing in the rare case that a read would not give the written value
        // back exactly (a text that is not valid UTF-16, a negative zero): then read it.
        std::optional<Scheibe> scheibe;
    };
    // The one writer of a result: the duplicate rule, then the Scheibe, its series and their shots,
    // in one transaction (or inside the caller's). Ids of the record are ignored; parent ids are set.
    // sumsDisagree, when given, is kept as the outcome of its sum check in the same transaction;
    // without it the result stays unchecked until the next read of the outcomes.
    StoredResult insertResult(const ResultRecord &record, bool allowDuplicates,
                              std::optional<bool> sumsDisagree = std::nullopt);
    // The written Scheibe with its new id when a read of the row gives exactly that (see
    // StoredResult::scheibe).
    static std::optional<Scheibe> asRead(const Scheibe &written, qint64 id);

    // Sets one column of one row. Table and column must be names of the fixed schema; a value the
    // record reader could not read back (text in a number column, a fraction in an integer column,
    // null in a not-null column, a date that is not ISO-8601) is refused and nothing is written.
    // The result the row belongs to is checked again on the next read of the sum checks.
    void updateField(const QString &table, qint64 id, const QString &column, const QVariant &value);

    // Raw rows for the database view: every column under its name, values as SQLite returns them.
    RecordMap getRow(const QString &table, qint64 id);

    // Every row of the three tables, values as SQLite returns them: results oldest first, series
    // by result and number, shots by series and number (read in one transaction).
    struct TableRows
    {
        std::vector<RecordMap> scheiben;
        std::vector<RecordMap> serien;
        std::vector<RecordMap> treffer;
    };
    TableRows exportAll();
    enum class ExportTable { Treffer, Serien, Scheiben };
    // The same rows, handed to visit one at a time as SQLite holds them (read in one transaction):
    // first the shots, then the series, then the results, each table in the order above. Children
    // come first, so that a writer can nest them under the parents read last.
    void readExportRows(const std::function<void(ExportTable, const RowCells &)> &visit);
    // Stores the results in order (each under the duplicate rule) in one transaction; any failure
    // stores nothing and deletes nothing. stored, when set, hears how many are written so far.
    // sumsDisagree, when set, gives each result's sum check to keep with it (as insertResult).
    void importAll(const QList<ResultRecord> &records, bool allowDuplicates,
                   const std::function<void(qsizetype stored)> &stored = {},
                   const std::function<bool(const ResultRecord &)> &sumsDisagree = {});

    // Runs work inside one transaction: commit when it returns, roll back when it throws.
    void transaction(const std::function<void()> &work);

    // The watched folder's memory of the files it took, one row per path: for each (path, SHA-256)
    // pair, in the given order, what is remembered under the path and whether a file with that
    // content was imported under any path.
    QList<WatchedFileStatus> watchedStatus(const QList<std::pair<QString, QString>> &pathsAndHashes);
    // Remembers each file under its path, replacing what was remembered there (one transaction).
    void rememberWatchedFiles(const QList<WatchedFile> &files);

    struct Counts
    {
        qint64 scheiben = 0;
        qint64 serien = 0;
        qint64 treffer = 0;
    };
    Counts counts();

    // The column names of a table of the schema, in table order; empty for an unknown table.
    static QStringList columnsOf(const QString &table);

private:
    class InsertStatements;
    // The prepared inserts of this connection, made on first use.
    InsertStatements &inserts();
    void open();
    // A prepared statement for this SQL text, reused across calls (bulk inserts prepare once).
    QSqlQuery &prepared(const QString &sql);
    // Why a statement of the schema cannot be prepared: a newer version's file, a foreign one, or
    // (otherwise) a failed query.
    DatabaseError statementFailure(const QString &detail) const;
    void exec(QSqlQuery &query, const QString &what);
    void execText(const QString &sql, const QString &what);
    // The error to raise for a failed SQLite call: its own message for a file that is no database,
    // damaged, locked, or a full disk; otherwise the given one.
    DatabaseError failure(const QSqlError &error, const QString &otherwise, const QString &detail) const;
    void refuseForeignTables();
    void createIndexes();
    bool hasColumn(const char *table, const char *column);
    // Adds the column where the file lacks it; false when the file cannot take it now (may only be
    // read, or another program holds it: logged with skipped), and the column is missing.
    bool addColumnWhereMissing(const char *table, const char *column, const char *type, const char *skipped);
    // The write-ahead log: a reader (ringfolio-cli beside the running application) never waits
    // for a writer, and a commit syncs less. The mode stays with the file; it keeps the log in
    // "-wal" and "-shm" files beside it while a connection is open.
    void useWriteAheadLog();
    // Results of "SELECT <every column> FROM scheiben <clause>", read by column index; the clause
    // may hold one parameter for the argument.
    BlockList<Scheibe> readScheiben(const char *clause, std::optional<qint64> argument);
    QList<qint64> deleteReturningIds(QSqlQuery &query);
    template<typename Record>
    QList<Record> selectRecords(const QString &sql, const QVariant &argument);

    QString m_filePath;
    QString m_connectionName;
    std::unordered_map<QString, QSqlQuery> m_statements;
    std::unique_ptr<InsertStatements> m_inserts;
    int m_transactionDepth = 0;
    bool m_open = false;
    int m_openedVersion = 0;
    int m_skippedRows = 0;
    bool m_sumCheckColumn = false; // the file has the column (and is ours to write it)
    bool m_innerZehnerColumn = false; // the file has treffer.innerZehner
};
