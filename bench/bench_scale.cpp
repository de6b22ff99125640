// Scale benchmarks: databases of 10 to 100,000 results with 4 to 6 series of 10 shots each,
// every pair measured side by side (alternated) in one run.
//   - ReadAll100kVsSqliteFloor: the typed read of the results list (getAllScheiben) and loadData,
//     against a plain C loop over sqlite3_step reading the same columns of the same query into a
//     struct array, in this process (goal: at most 2x);
//   - Detail100kVs10: a result's detail reads (its series, then each series' shots) at 100,000
//     results against 10 (goal: at most 1.2x);
//   - Reimport100kVs10: replacing one stored sheet by a fresh copy (delete with its series and
//     shots, duplicate rule, insert), in one transaction, at 100,000 against 10 (goal: 1.5x);
//   - SumChecks100k: what the list read pays for the marks of disagreeing printed sums at 100,000
//     results whose sums add up but for one in a hundred: the kept outcomes read beside the typed
//     read (every load), the first read of a file without outcomes (checked and kept, once), and
//     checking every result at every read (the design not taken); and the application's load until
//     the list is shown, with the outcomes kept against a file without any (list_unchecked_ms: the
//     marks follow from a job of their own, so the ratio list_unchecked_vs_kept stays near 1);
//   - CliInfoVsSqlite3/N: `ringfolio-cli --db FILE info` against `sqlite3 FILE` counting the
//     three tables, at 1,000, 10,000 and 100,000 results.
//   - ListChangeWhileShown100k: one stored result entering the database worker's list of 100,000
//     while the window holds the list it was shown last (what each shown write pays on the
//     worker): the change (apply_ms), the snapshot handed to the window (snapshot_ms) and letting
//     go of the list shown before (release_ms, once the window has taken the new one).

#include "bench_support.h"
#include "bench_fill.h"
#include "database/database_helper.h"
#include "in_memory_credential_store.h"
#include "providers/app_provider.h"
#include "providers/scheiben_list.h"
#include "record_builders.h"
#include "services/sum_check.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace BenchSupport;

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString database(int results)
{
    const QString path = workDir().filePath(QStringLiteral("scale_%1.db").arg(results));
    BenchFill::fillDatabase(path, results);
    return path;
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// ---- the floor: plain C over sqlite3_step ----

struct Row
{
    sqlite3_int64 id, scheibenId;
    char *shooterName, *discipline, *shooterClass, *date;
    double totalRing, totalRing01;
    sqlite3_int64 innerZehner;
    double bestTeiler;
    int hasBestTeiler;
    sqlite3_int64 seriesCount;
    char *pdfPath, *targetType, *scoringFormat;
};

char *copyText(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    if (!text)
        return nullptr;
    const int size = sqlite3_column_bytes(statement, column);
    char *copy = static_cast<char *>(std::malloc(size_t(size) + 1));
    std::memcpy(copy, text, size_t(size) + 1);
    return copy;
}

struct Rows
{
    Row *rows = nullptr;
    size_t count = 0;
    void clear()
    {
        for (size_t i = 0; i < count; ++i)
            for (char *text : {rows[i].shooterName, rows[i].discipline, rows[i].shooterClass, rows[i].date,
                               rows[i].pdfPath, rows[i].targetType, rows[i].scoringFormat})
                std::free(text);
        std::free(rows);
        rows = nullptr;
        count = 0;
    }
};

void readFloor(sqlite3 *db, Rows &out)
{
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM scheiben", -1, &count, nullptr);
    sqlite3_step(count);
    const size_t capacity = size_t(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    out.rows = static_cast<Row *>(std::malloc(sizeof(Row) * (capacity ? capacity : 1)));
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, scheibenId, shooterName, discipline, shooterClass, date, totalRing, totalRing01, "
                       "innerZehner, bestTeiler, seriesCount, pdfPath, targetType, scoringFormat FROM scheiben "
                       "ORDER BY date DESC, id DESC",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW && out.count < capacity) {
        Row &r = out.rows[out.count++];
        r.id = sqlite3_column_int64(statement, 0);
        r.scheibenId = sqlite3_column_int64(statement, 1);
        r.shooterName = copyText(statement, 2);
        r.discipline = copyText(statement, 3);
        r.shooterClass = copyText(statement, 4);
        r.date = copyText(statement, 5);
        r.totalRing = sqlite3_column_double(statement, 6);
        r.totalRing01 = sqlite3_column_double(statement, 7);
        r.innerZehner = sqlite3_column_int64(statement, 8);
        r.hasBestTeiler = sqlite3_column_type(statement, 9) != SQLITE_NULL;
        r.bestTeiler = sqlite3_column_double(statement, 9);
        r.seriesCount = sqlite3_column_int64(statement, 10);
        r.pdfPath = copyText(statement, 11);
        r.targetType = copyText(statement, 12);
        r.scoringFormat = copyText(statement, 13);
    }
    sqlite3_finalize(statement);
}

void ReadAll100kVsSqliteFloor(benchmark::State &state)
{
    const QString path = database(100000);
    // A connection of its own for the typed read alone; the state reads through its worker's.
    DatabaseHelper db(path);
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(workDir().filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<InMemoryCredentialStore>());
    AppProvider provider(path, std::move(settings));
    sqlite3 *floorDb = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &floorDb, SQLITE_OPEN_READONLY, nullptr);

    std::vector<double> typed, load, floor;
    Rows rows;
    BlockList<Scheibe> list;
    readFloor(floorDb, rows); // warm the page cache
    rows.clear();
    for (auto _ : state) {
        floor.push_back(secondsOf([&] { readFloor(floorDb, rows); }));
        rows.clear();
        typed.push_back(secondsOf([&] { list = db.getAllScheiben(); }));
        benchmark::DoNotOptimize(list.size());
        list = BlockList<Scheibe>();
        load.push_back(secondsOf([&] { SyncWait::run(provider.loadData()); }));
        state.SetIterationTime(typed.back());
    }
    sqlite3_close(floorDb);
    state.counters["results"] = provider.scheibenCount();
    state.counters["floor_ms"] = median(floor) * 1e3;
    state.counters["typed_read_ms"] = median(typed) * 1e3;
    state.counters["loadData_ms"] = median(load) * 1e3;
    state.counters["typed_vs_floor"] = median(typed) / median(floor);
    state.counters["loadData_vs_floor"] = median(load) / median(floor);
}
BENCHMARK(ReadAll100kVsSqliteFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// A copy of the 100,000 results whose printed sums add up, but for every hundredth result, whose
// first series is printed 0.1 too high.
QString addingUpDatabase()
{
    const QString path = workDir().filePath(QStringLiteral("sums_100000.db"));
    if (QFileInfo::exists(path))
        return path;
    QFile::copy(database(100000), path);
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const char *sql =
        "BEGIN;"
        "UPDATE serien SET totalRing = (SELECT TOTAL(ring) FROM treffer WHERE serieId = serien.id),"
        " totalRing01 = (SELECT TOTAL(ring01) FROM treffer WHERE serieId = serien.id);"
        "UPDATE scheiben SET totalRing = (SELECT TOTAL(totalRing) FROM serien WHERE scheibeId = scheiben.id),"
        " totalRing01 = (SELECT TOTAL(totalRing01) FROM serien WHERE scheibeId = scheiben.id), innerZehner = 0;"
        "UPDATE serien SET totalRing01 = totalRing01 + 0.1 WHERE serieNumber = 1 AND scheibeId % 100 = 0;"
        "COMMIT;";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_close(db);
    return path;
}

void SumChecks100k(benchmark::State &state)
{
    const QString path = addingUpDatabase();
    DatabaseHelper db(path);
    const auto forget = [&] { QSqlQuery(db.database()).exec(QStringLiteral("UPDATE scheiben SET sumCheck = NULL")); };
    std::vector<double> typed, kept, first, every;
    QSet<qint64> marked;
    for (auto _ : state) {
        typed.push_back(secondsOf([&] { benchmark::DoNotOptimize(db.getAllScheiben().size()); }));
        forget();
        every.push_back(secondsOf([&] {
            qsizetype disagreeing = 0;
            db.readUncheckedSums([&](const ResultSums &sums) {
                disagreeing += SumCheck::disagreements(sums).isEmpty() ? 0 : 1;
            });
            benchmark::DoNotOptimize(disagreeing);
        }));
        first.push_back(secondsOf([&] { marked = SumCheck::checkUnchecked(db); }));
        kept.push_back(secondsOf([&] { marked = db.storedSumChecks().disagreeing; }));
        state.SetIterationTime(kept.back());
    }
    // The application's load: the list shown, then (unchecked) the marks that follow.
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(workDir().filePath(QStringLiteral("sums.ini")), QSettings::IniFormat),
        std::make_unique<InMemoryCredentialStore>());
    AppProvider provider(path, std::move(settings));
    std::vector<double> listKept, listUnchecked, marksUnchecked;
    for (int i = 0; i < 3; ++i) {
        listKept.push_back(secondsOf([&] { SyncWait::run(provider.loadData()); }));
        forget();
        QElapsedTimer clock;
        clock.start();
        SyncWait::run(provider.loadData());
        listUnchecked.push_back(clock.nsecsElapsed() / 1e9);
        while (provider.sumsDisagree().size() < marked.size())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        marksUnchecked.push_back(clock.nsecsElapsed() / 1e9);
    }
    state.counters["list_kept_ms"] = median(listKept) * 1e3;
    state.counters["list_unchecked_ms"] = median(listUnchecked) * 1e3;
    state.counters["marks_unchecked_ms"] = median(marksUnchecked) * 1e3;
    state.counters["list_unchecked_vs_kept"] = median(listUnchecked) / median(listKept);
    state.counters["disagreeing"] = marked.size();
    state.counters["typed_read_ms"] = median(typed) * 1e3;
    state.counters["kept_ms"] = median(kept) * 1e3;
    state.counters["first_read_ms"] = median(first) * 1e3;
    state.counters["every_read_ms"] = median(every) * 1e3;
    state.counters["kept_vs_typed"] = median(kept) / median(typed);
    state.counters["every_vs_typed"] = median(every) / median(typed);
}
BENCHMARK(SumChecks100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The detail of the result in the middle of the list: the result, its series and their shots, as
// the detail screen reads them.
double detailSeconds(DatabaseHelper &db, qint64 id)
{
    constexpr int repeats = 200;
    return secondsOf([&] {
               for (int i = 0; i < repeats; ++i)
                   benchmark::DoNotOptimize(db.getResult(id)->treffer.size());
           })
           / repeats;
}

void Detail100kVs10(benchmark::State &state)
{
    DatabaseHelper small(database(10));
    DatabaseHelper big(database(100000));
    std::vector<double> smallTimes, bigTimes;
    for (auto _ : state) {
        smallTimes.push_back(detailSeconds(small, 5));
        bigTimes.push_back(detailSeconds(big, 50000));
        state.SetIterationTime(bigTimes.back());
    }
    state.counters["results10_us"] = median(smallTimes) * 1e6;
    state.counters["results100000_us"] = median(bigTimes) * 1e6;
    state.counters["ratio"] = median(bigTimes) / median(smallTimes);
}
BENCHMARK(Detail100kVs10)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(15);

// Replaces the stored result with this source id by a fresh copy of 5 series of 10 shots: the
// database work of a re-import (the old result with its series and shots deleted by cascade, the
// duplicate rule, the inserts), in one transaction.
double reimportSeconds(DatabaseHelper &db, qint64 &storedId, qint64 scheibenId)
{
    const auto serien = TestSupport::makeSerien(5);
    const auto shots = TestSupport::makeTreffer(5, 10);
    Scheibe s = TestSupport::makeScheibe(scheibenId);
    return secondsOf([&] {
        db.transaction([&] {
            db.deleteScheibe(storedId);
            storedId = db.insertResult({s, serien, shots}, false).id; // with the duplicate rule
        });
    });
}

void Reimport100kVs10(benchmark::State &state)
{
    // Copies, so that the other benchmarks see the files as filled.
    const QString smallPath = workDir().filePath(QStringLiteral("reimport_10.db"));
    const QString bigPath = workDir().filePath(QStringLiteral("reimport_100000.db"));
    QFile::remove(smallPath);
    QFile::remove(bigPath);
    QFile::copy(database(10), smallPath);
    QFile::copy(database(100000), bigPath);
    DatabaseHelper small(smallPath);
    DatabaseHelper big(bigPath);
    qint64 smallId = 5, bigId = 50000;
    // scheibenId of those rows as filled: 1000 + index, the index counted from 0 by id.
    reimportSeconds(small, smallId, 1004);
    reimportSeconds(big, bigId, 50999);
    std::vector<double> smallTimes, bigTimes;
    for (auto _ : state) {
        smallTimes.push_back(reimportSeconds(small, smallId, 1004));
        bigTimes.push_back(reimportSeconds(big, bigId, 50999));
        state.SetIterationTime(bigTimes.back());
    }
    state.counters["results10_ms"] = median(smallTimes) * 1e3;
    state.counters["results100000_ms"] = median(bigTimes) * 1e3;
    state.counters["ratio"] = median(bigTimes) / median(smallTimes);
}
BENCHMARK(Reimport100kVs10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// ---- ringfolio-cli info against sqlite3 ----

void CliInfoVsSqlite3(benchmark::State &state)
{
    const std::string path = database(int(state.range(0))).toStdString();
    const std::vector<std::string> ours{RINGFOLIO_CLI_PATH, "--db", path, "info"};
    const std::vector<std::string> peer{
        "sqlite3", path,
        "SELECT (SELECT COUNT(*) FROM scheiben), (SELECT COUNT(*) FROM serien), (SELECT COUNT(*) FROM treffer);"};
    auto m = rotate(state, {{"info", [&] { return timedRun(ours); }}, {"sqlite3", [&] { return timedRun(peer); }}});
    state.counters["ratio"] = m["info"] / m["sqlite3"];
}
BENCHMARK(CliInfoVsSqlite3)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void ListChangeWhileShown100k(benchmark::State &state)
{
    ScheibenList list;
    {
        DatabaseHelper db(database(100000));
        list.reset(db.getAllScheiben(), 0);
    }
    ScheibenList::Snapshot shown = list.snapshot();
    std::vector<double> applyTimes, snapshotTimes, releaseTimes;
    qint64 id = 10'000'000;
    for (auto _ : state) {
        // A new result somewhere in the middle of the filled months (they run back from April 2024).
        Scheibe stored = TestSupport::makeScheibe(id, QStringLiteral("2001-%1-15T12:00:00.000").arg(1 + id % 12, 2, 10, QLatin1Char('0')));
        stored.id = id++;
        applyTimes.push_back(secondsOf([&] { list.apply({}, std::move(stored)); }));
        ScheibenList::Snapshot next;
        snapshotTimes.push_back(secondsOf([&] { next = list.snapshot(); }));
        std::swap(shown, next);
        releaseTimes.push_back(secondsOf([&] { next = {}; }));
        state.SetIterationTime(applyTimes.back() + snapshotTimes.back() + releaseTimes.back());
    }
    state.counters["apply_ms"] = median(applyTimes) * 1e3;
    state.counters["snapshot_ms"] = median(snapshotTimes) * 1e3;
    state.counters["release_ms"] = median(releaseTimes) * 1e3;
}
BENCHMARK(ListChangeWhileShown100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
