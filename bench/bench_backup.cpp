// Backup benchmarks on 10,000 results with 400,000 shots (4 series of 10), each against its peer
// on the same file, alternated in one run:
//   - ExportVsSqlite3Json: `ringfolio-cli export -` (the JSON backup to stdout) against
//     `sqlite3 -json` printing the three tables (goal: at most 2x);
//   - RestoreVsSqlite3Dump: `ringfolio-cli restore backup.json` into an empty database against
//     `sqlite3` replaying a `.dump` of the same database into an empty file (goal: at most 2x);
//   - the parts in this process: exportAll, writing the document, parsing it, importAll.
//   - ParseSmallObjectsVsPython, ParseMillionSiblingsVsPython: reading and parsing a document of
//     64 MiB of small objects, and one of a million "{}" side by side, against python3's
//     json.load of the same file (goal: at most 2x).
// With RINGFOLIO_CLI_BEFORE naming another ringfolio-cli (say, a build of the previous commit),
// that one is timed in the same turns too (before_ms, before_ratio).

#include "bench_support.h"
#include "database/database_helper.h"
#include "services/backup_archive.h"
#include "services/backup_document_writer.h"
#include "services/backup_rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace BenchSupport;

namespace {

constexpr int resultCount = 10000;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::string work(const char *name)
{
    return workDir().filePath(QString::fromLatin1(name)).toStdString();
}

// The source database, written once per run.
const std::string &sourceDb()
{
    static const std::string path = [] {
        const std::string file = work("quelle.db");
        DatabaseHelper db(QString::fromStdString(file));
        db.transaction([&] {
            const QDateTime newest(QDate(2024, 4, 12), QTime(19, 30));
            for (int i = 0; i < resultCount; ++i) {
                Scheibe s;
                s.scheibenId = 1000 + i;
                s.shooterName = i % 3 ? QStringLiteral("Muster, Max") : QStringLiteral("Beispiel, Erika");
                s.discipline = i % 2 ? QStringLiteral("LG") : QStringLiteral("LP");
                s.shooterClass = QStringLiteral("Herren I");
                s.date = DateTimeValue::fromQDateTime(newest.addSecs(-3600LL * 7 * i));
                s.totalRing = 380 + i % 20;
                s.totalRing01 = 400.1 + i % 20;
                s.innerZehner = i % 15;
                s.bestTeiler = 20.5 + i % 50;
                s.seriesCount = 4;
                s.pdfPath = QStringLiteral("/home/schuetze/Ergebnisse/%1.pdf").arg(i);
                s.targetType = i % 2 ? QStringLiteral("lg") : QStringLiteral("lp");
                s.scoringFormat = i % 2 ? QStringLiteral("zehntel") : QStringLiteral("ring");
                ResultRecord record{s, {}, {}};
                for (int k = 0; k < 4; ++k) {
                    Serie serie;
                    serie.serieNumber = k + 1;
                    serie.totalRing = 96;
                    serie.totalRing01 = 100.2;
                    record.serien.append(serie);
                    QList<Treffer> shots;
                    for (int n = 0; n < 10; ++n) {
                        Treffer t;
                        t.shotNumber = n + 1;
                        t.ring = 9 + n % 2;
                        t.ring01 = 9.4 + (n % 10) / 10.0;
                        t.posX = -300.25 + 61 * n;
                        t.posY = 250.5 - 47 * n;
                        shots.append(t);
                    }
                    record.treffer.append(shots);
                }
                db.insertResult(record, true);
            }
        });
        return file;
    }();
    return path;
}

void ExportVsSqlite3Json(benchmark::State &state)
{
    const std::string db = sourceDb();
    const auto exportWith = [&](const std::string &cli) { return timedRun({cli, "--db", db, "export", "-"}); };
    std::vector<Timer> timers{
        {"ringfolio", [&] { return exportWith(RINGFOLIO_CLI_PATH); }},
        {"sqlite3",
         [&] {
             return timedRun(
                 {"sqlite3", "-json", db, "SELECT * FROM scheiben; SELECT * FROM serien; SELECT * FROM treffer;"});
         }},
    };
    const std::string before = beforeCli();
    if (!before.empty())
        timers.push_back({"before", [&] { return exportWith(before); }});
    auto m = rotate(state, timers);
    state.counters["ratio"] = m["ringfolio"] / m["sqlite3"];
    if (!before.empty())
        state.counters["before_ratio"] = m["before"] / m["sqlite3"];
}
BENCHMARK(ExportVsSqlite3Json)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void RestoreVsSqlite3Dump(benchmark::State &state)
{
    const std::string backup = work("sicherung.json");
    const std::string dump = work("dump.sql");
    timedRun({RINGFOLIO_CLI_PATH, "--db", sourceDb(), "export", backup});
    timedRun({"sqlite3", sourceDb(), ".dump"}, dump.c_str());
    const auto restoreWith = [&](const std::string &cli, const char *name) {
        const std::string target = work(name);
        QFile::remove(QString::fromStdString(target));
        QFile::remove(QString::fromStdString(target + "-journal"));
        return timedRun({cli, "--db", target, "restore", backup});
    };
    std::vector<Timer> timers{
        {"ringfolio", [&] { return restoreWith(RINGFOLIO_CLI_PATH, "ziel.db"); }},
        {"sqlite3",
         [&] {
             const std::string peer = work("ziel_sqlite.db");
             QFile::remove(QString::fromStdString(peer));
             return timedRun({"sqlite3", peer, ".read " + dump});
         }},
    };
    const std::string before = beforeCli();
    if (!before.empty())
        timers.push_back({"before", [&] { return restoreWith(before, "ziel_vorher.db"); }});
    auto m = rotate(state, timers);
    state.counters["ratio"] = m["ringfolio"] / m["sqlite3"];
    if (!before.empty())
        state.counters["before_ratio"] = m["before"] / m["sqlite3"];
}
BENCHMARK(RestoreVsSqlite3Dump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// ---- the parts, in this process ----

void ExportAll(benchmark::State &state)
{
    DatabaseHelper db(QString::fromStdString(sourceDb()));
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupRows::exportRows(db.exportAll()));
}
BENCHMARK(ExportAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The document straight from the rows (what the JSON export writes), without the tree.
void DocumentFromRows(benchmark::State &state)
{
    DatabaseHelper db(QString::fromStdString(sourceDb()));
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupDocumentWriter::bytes(db));
}
BENCHMARK(DocumentFromRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void ParseDocument(benchmark::State &state)
{
    DatabaseHelper db(QString::fromStdString(sourceDb()));
    const QByteArray bytes = BackupDocumentWriter::bytes(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupArchive::parseDocument(bytes));
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(ParseDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImportAll(benchmark::State &state)
{
    RecordMap rows;
    {
        DatabaseHelper db(QString::fromStdString(sourceDb()));
        rows = BackupRows::exportRows(db.exportAll());
    }
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = workDir().filePath(QStringLiteral("import_%1.db").arg(run++));
        auto target = std::make_unique<DatabaseHelper>(file);
        target->database();
        state.ResumeTiming();
        target->importAll(BackupRows::readRows(rows), false);
    }
}
BENCHMARK(ImportAll)->Unit(benchmark::kMillisecond)->Iterations(2);

// A backup document as a hostile or huge file may hold it, written once per run: a list of the
// given object text repeated up to 64 MiB or count times.
std::string documentFile(const char *name, const QByteArray &object, qint64 count)
{
    const std::string path = work(name);
    if (!QFile::exists(QString::fromStdString(path))) {
        const qint64 cap = qint64(64) << 20;
        QByteArray bytes = "[";
        bytes.reserve(qsizetype(std::min<qint64>(cap, count * (object.size() + 1))) + 16);
        for (qint64 i = 0; i < count && bytes.size() + object.size() + 2 <= cap; ++i) {
            if (i)
                bytes += ',';
            bytes += object;
        }
        bytes += ']';
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    return path;
}

// Reading and parsing a backup document in this process (what a restore does before the rows)
// against `python3 -c "import json; json.load(...)"` on the same file, alternated (goal: at most 2x).
void parseVsPython(benchmark::State &state, const std::string &path)
{
    const std::string script = "import json; json.load(open('" + path + "'))";
    std::vector<Timer> timers{
        {"ringfolio",
         [&] {
             QElapsedTimer timer;
             timer.start();
             QFile file(QString::fromStdString(path));
             if (!file.open(QIODevice::ReadOnly))
                 std::abort();
             const RecordMap rows = BackupArchive::parseDocument(file.readAll());
             benchmark::DoNotOptimize(rows.size());
             return timer.nsecsElapsed() / 1e9;
         }},
        {"python3", [&] { return timedRun({"python3", "-c", script}); }},
    };
    auto m = rotate(state, timers);
    state.counters["ratio"] = m["ringfolio"] / m["python3"];
    state.counters["MB"] = double(QFileInfo(QString::fromStdString(path)).size()) / 1e6;
}

// Small objects, 64 MiB of them.
void ParseSmallObjectsVsPython(benchmark::State &state)
{
    parseVsPython(state, documentFile("small_objects.json", R"({"id":123456,"n":"Muster","v":10.4,"x":null})",
                                      std::numeric_limits<qint64>::max()));
}
BENCHMARK(ParseSmallObjectsVsPython)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

// A million empty objects side by side (3 MB): the shape that a parser callback turns quadratic.
void ParseMillionSiblingsVsPython(benchmark::State &state)
{
    parseVsPython(state, documentFile("siblings.json", "{}", 1000000));
}
BENCHMARK(ParseMillionSiblingsVsPython)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The command-line tool runs with its own empty home: no user preferences, no keyring.
    const QString home = workDir().filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    return BenchSupport::runBenchmarks(argc, argv);
}
