/*
 * Creates the schema through DatabaseHelper, then writes results, series and shots straight
 * through three prepared SQLite statements in one transaction, and finally runs the sum check once
 * so its outcomes are stored. pointAtSheets rewrites every pdfPath in one UPDATE and returns the
 * scheibenIds. The helpers abort the process on any SQLite error, so a fill either completes or
 * stops the benchmark.
 */
#include "bench_fill.h"

#include "database/database_helper.h"
#include "services/sum_check.h"

#include <QDateTime>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace BenchFill {
namespace {

// Accepts SQLITE_OK and SQLITE_DONE (a finished insert or update); any other code, SQLITE_ROW
// included, prints the message with `what` and aborts.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "fill: %s: %s\n", what, sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
    return statement;
}

// The reset lets the same statement be rebound and stepped for the next row.
void run(sqlite3_stmt *statement, sqlite3 *db)
{
    check(sqlite3_step(statement), db, "insert");
    sqlite3_reset(statement);
}

} // namespace

void fillDatabase(const QString &path, int results, int shots)
{
    if (QFileInfo::exists(path))
        return;
    {
        // The helper is destroyed at the end of this scope, before the raw connection below opens
        // the same file.
        DatabaseHelper helper(path); // schema, version and indexes as the application makes them
        helper.database();
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // Without this transaction, each insert would commit on its own.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *scheibe = prepare(
        db, "INSERT INTO scheiben (scheibenId, shooterName, discipline, shooterClass, date, totalRing, totalRing01, "
            "innerZehner, bestTeiler, seriesCount, pdfPath, targetType, scoringFormat) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt *serie = prepare(
        db, "INSERT INTO serien (scheibeId, serieNumber, totalRing, totalRing01) VALUES (?, ?, ?, ?)");
    sqlite3_stmt *treffer = prepare(
        db, "INSERT INTO treffer (serieId, shotNumber, ring, ring01, posX, posY) VALUES (?, ?, ?, ?, ?, ?)");
    const QDateTime newest(QDate(2024, 4, 12), QTime(19, 30));
    for (int i = 0; i < results; ++i) {
        // 4, 5 or 6 series in turn: i = 0 gives 4, i = 1 gives 5, i = 2 gives 6, i = 3 gives 4
        // again.
        const int serien = 4 + i % 3;
        // Seven hours further back per result: i = 2 gives 2024-04-12T05:30:00.000.
        const QByteArray date = newest.addSecs(-3600LL * 7 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
        const QByteArray pdf = QStringLiteral("/home/schuetze/Ergebnisse/Ergebnis_%1.pdf").arg(1000 + i).toUtf8();
        sqlite3_bind_int64(scheibe, 1, 1000 + i);
        sqlite3_bind_text(scheibe, 2, i % 3 ? "Muster, Max" : "Beispiel, Erika", -1, SQLITE_STATIC);
        sqlite3_bind_text(scheibe, 3, i % 2 ? "LG" : "LP", -1, SQLITE_STATIC);
        sqlite3_bind_text(scheibe, 4, "Herren I", -1, SQLITE_STATIC);
        // SQLITE_TRANSIENT makes SQLite copy the bytes of these per-row buffers; the literals can
        // be bound as SQLITE_STATIC.
        sqlite3_bind_text(scheibe, 5, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(scheibe, 6, 380 + i % 20);
        sqlite3_bind_double(scheibe, 7, 400.1 + i % 20);
        sqlite3_bind_int64(scheibe, 8, i % 15);
        // Every fourth result stores bestTeiler as an integer, so the column holds both integer
        // and real values.
        if (i % 4 == 0)
            sqlite3_bind_int64(scheibe, 9, 24); // a whole Teiler, stored as an integer
        else
            sqlite3_bind_double(scheibe, 9, 20.5 + i % 50);
        sqlite3_bind_int64(scheibe, 10, serien);
        // Every fifth result has no pdfPath (NULL).
        if (i % 5 == 0)
            sqlite3_bind_null(scheibe, 11);
        else
            sqlite3_bind_text(scheibe, 11, pdf.constData(), int(pdf.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(scheibe, 12, i % 2 ? "lg" : "lp", -1, SQLITE_STATIC);
        sqlite3_bind_text(scheibe, 13, i % 2 ? "zehntel" : "ring", -1, SQLITE_STATIC);
        run(scheibe, db);
        // Each series points at the row just inserted; the shots below use the series' rowid the
        // same way.
        const sqlite3_int64 scheibeId = sqlite3_last_insert_rowid(db);
        for (int k = 0; k < serien; ++k) {
            sqlite3_bind_int64(serie, 1, scheibeId);
            sqlite3_bind_int64(serie, 2, k + 1);
            sqlite3_bind_double(serie, 3, 96);
            sqlite3_bind_double(serie, 4, 100.2);
            run(serie, db);
            const sqlite3_int64 serieId = sqlite3_last_insert_rowid(db);
            for (int n = 0; n < shots; ++n) {
                sqlite3_bind_int64(treffer, 1, serieId);
                sqlite3_bind_int64(treffer, 2, n + 1);
                // Ring alternates 9 and 10; ring01 runs 9.4, 9.5 … 10.3 for n = 0 … 9.
                sqlite3_bind_double(treffer, 3, 9 + n % 2);
                sqlite3_bind_double(treffer, 4, 9.4 + (n % 10) / 10.0);
                sqlite3_bind_double(treffer, 5, -300 + 61 * n);
                sqlite3_bind_double(treffer, 6, 250 - 47 * n);
                run(treffer, db);
            }
        }
    }
    sqlite3_finalize(scheibe);
    sqlite3_finalize(serie);
    sqlite3_finalize(treffer);
    // Committed after the statements are finalized; no rows are visible to other connections
    // before this.
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    // The outcomes of the sum check kept, as the application keeps them from its first read on.
    DatabaseHelper helper(path);
    // Runs after the commit and close, on a new helper, so it reads every row written above.
    SumCheck::checkUnchecked(helper);
}

QList<qint64> pointAtSheets(const QString &path, const QString &folder)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // One statement for every row: folder "/tmp/s" and scheibenId 1004 give "/tmp/s/1004.pdf".
    sqlite3_stmt *update = prepare(db, "UPDATE scheiben SET pdfPath = ?1 || '/' || scheibenId || '.pdf'");
    const QByteArray prefix = folder.toUtf8();
    sqlite3_bind_text(update, 1, prefix.constData(), int(prefix.size()), SQLITE_TRANSIENT);
    run(update, db);
    sqlite3_finalize(update);
    QList<qint64> ids;
    // With no ORDER BY, the ids come back in whatever order SQLite returns them.
    sqlite3_stmt *select = prepare(db, "SELECT scheibenId FROM scheiben");
    while (sqlite3_step(select) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(select, 0));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ids;
}

} // namespace BenchFill
