// Storage benchmarks:
//  - loadData over 10,000 results with 600,000 shots, against the sqlite3 command-line tool reading the
//    same scheiben rows in the same run (counter "ratio_vs_sqlite3", goal <= 2);
//  - addScheibe of a 40-shot result: commits per stored result (goal 1) and time per result;
//  - importAll of 10,000 results.
#include "bench_support.h"
#include "services/backup_rows.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace TestSupport;

namespace {

// Sizes the big database and is also reported as the import bench's "results" counter without
// reading the database back.
constexpr int resultCount = 10000;

// 10,000 results of 6 series x 10 shots, spread over four years.
void fill(DatabaseHelper &db, int results, int serien, int shots)
{
    // Built once; every result gets the same series and shot lists.
    const auto serienList = makeSerien(serien);
    const auto shotLists = makeTreffer(serien, shots);
    db.transaction([&] {
        for (int i = 0; i < results; ++i) {
            // Each result lies 12,600 s (3.5 h) after the previous, so 10,000 results span 35,000
            // hours, about four years.
            const QDateTime when = QDateTime(QDate(2021, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 12600);
            // Two of every three indices get the first shooter; the discipline alternates with
            // parity.
            Scheibe s = makeScheibe(1000 + i, when.toString(Qt::ISODateWithMs),
                                    i % 3 ? QStringLiteral("Muster, Max") : QStringLiteral("Beispiel, Eva"),
                                    i % 2 ? QStringLiteral("LG") : QStringLiteral("LP"));
            db.insertResult({s, serienList, shotLists}, true);
        }
    });
}

TempApp &bigDatabase()
{
    // The statics fill the database on the first call only, so every later run reuses the same
    // 10,000 results.
    static TempApp app;
    static bool filled = false;
    if (!filled) {
        fill(*app.db, resultCount, 6, 10);
        filled = true;
    }
    return app;
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void BM_loadData_vs_sqlite3(benchmark::State &state)
{
    TempApp &app = bigDatabase();
    double ours = 0;
    double peer = 0;
    for (auto _ : state) {
        // Both are timed in the same iteration, so load on the machine affects them alike; the
        // sqlite3 time includes starting its process.
        ours += secondsOf([&] { SyncWait::run(app.provider->loadData()); });
        peer += secondsOf([&] {
            QProcess sqlite;
            sqlite.setStandardOutputFile(QProcess::nullDevice());
            sqlite.start(QStringLiteral("sqlite3"),
                         {app.databasePath(), QStringLiteral("SELECT * FROM scheiben ORDER BY date DESC;")});
            sqlite.waitForFinished(-1);
        });
        // Using the count keeps the load's result observed.
        benchmark::DoNotOptimize(app.provider->scheibenCount());
    }
    state.counters["loadData_ms"] = ours / state.iterations() * 1e3;
    state.counters["sqlite3_ms"] = peer / state.iterations() * 1e3;
    // Both sums cover the same iterations, so this is the ratio of the means: 3 s against 2 s over
    // ten iterations gives 1.5.
    state.counters["ratio_vs_sqlite3"] = ours / peer;
    state.counters["results"] = app.provider->scheibenCount();
}
BENCHMARK(BM_loadData_vs_sqlite3)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int countCommit(void *counter)
{
    ++*static_cast<int *>(counter);
    // Zero lets SQLite go on with the commit.
    return 0;
}

void BM_addScheibe_40shots(benchmark::State &state)
{
    TempApp app;
    SyncWait::run(app.provider->loadData());
    int commits = 0;
    // The Qt SQLite driver wraps the sqlite3 pointer in a QVariant; data() points at that pointer,
    // hence one dereference.
    sqlite3 *handle = *static_cast<sqlite3 *const *>(app.db->database().driver()->handle().data());
    // Installed after loadData, so only the commits of the timed adds are counted.
    sqlite3_commit_hook(handle, countCommit, &commits);
    const auto serien = makeSerien(4);
    const auto treffer = makeTreffer(4, 10);
    // Ids increase so each iteration stores a new result.
    qint64 scheibenId = 1;
    for (auto _ : state)
        SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(scheibenId++), serien, treffer}));
    // Removed before the local counter goes out of scope.
    sqlite3_commit_hook(handle, nullptr, nullptr);
    // 500 iterations with 500 commits give 1.
    state.counters["commits_per_result"] = double(commits) / state.iterations();
}
BENCHMARK(BM_addScheibe_40shots)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_importAll_10000(benchmark::State &state)
{
    TempApp source;
    fill(*source.db, resultCount, 4, 10);
    const RecordMap rows = storedRows(*source.db);
    for (auto _ : state) {
        state.PauseTiming();
        TempApp target;
        // Called while timing is paused, so its cost stays out of the import's time.
        target.db->database();
        state.ResumeTiming();
        // Converting the rows with readRows falls inside the timed part.
        target.db->importAll(BackupRows::readRows(rows), false);
        state.PauseTiming();
        // Counting the rows afterwards is paused, so only importAll and the conversion are timed.
        benchmark::DoNotOptimize(target.db->counts().treffer);
        state.ResumeTiming();
    }
    state.counters["results"] = resultCount;
}
BENCHMARK(BM_importAll_10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
