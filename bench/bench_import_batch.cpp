// Importing a folder of result sheets at once (what a user feels when dropping many sheets):
//   - Import200VsPopplerText: one `ringfolio-cli import` of 200 sheets into an empty database
//     against poppler_layout_text, poppler-cpp's physical-layout text of the same 200 files in one
//     single-threaded process (the floor of any importer built on poppler), in turns in one run;
//     reports the medians and their ratio (goal: at most 1.5). ratio_warm is the same against
//     poppler_layout_text --warm-tables (poppler's shared tables built once, as the import keeps
//     them for a batch): the stricter floor.
//   - Import50FullVsEmpty: one `ringfolio-cli import` of 50 new sheets into a database that
//     already holds 10,000 results against the same batch into an empty one (goal: at most 1.2).
// With RINGFOLIO_CLI_BEFORE naming another ringfolio-cli (say, a build of the previous commit),
// that one is timed in the same turns too (before_ms, before_ratio).
// The sheets are copies of the sample sheets in tests/data/samples. The command runs with its
// home, configuration and data folders in a temporary folder and without a session bus.

#include "bench_fill.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace BenchSupport;

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// count copies of the sample sheets, in a folder of their own.
std::vector<std::string> sheets(int count)
{
    const QDir samples(QStringLiteral(RINGFOLIO_SAMPLES_DIR));
    const QStringList names = samples.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        std::abort();
    const QString folder = workDir().filePath(QStringLiteral("sheets_%1").arg(count));
    QDir().mkpath(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const QString target = QDir(folder).filePath(QStringLiteral("blatt_%1.pdf").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::exists(target) && !QFile::copy(samples.filePath(names[i % names.size()]), target))
            std::abort();
        paths.push_back(target.toStdString());
    }
    return paths;
}

// A database of 10,000 results with document ids no sample has.
const QString &fullDatabase()
{
    static const QString path = [] {
        const QString file = workDir().filePath(QStringLiteral("voll.db"));
        BenchFill::fillDatabase(file, 10000);
        return file;
    }();
    return path;
}

// A fresh database file for one run: a copy of the given one, or none (the command creates it).
std::string freshDatabase(const QString &from)
{
    static int run = 0;
    const QString file = workDir().filePath(QStringLiteral("ziel_%1.db").arg(run++));
    if (!from.isEmpty() && !QFile::copy(from, file))
        std::abort();
    return file.toStdString();
}

std::vector<std::string> importCommand(const std::string &cli, const std::string &database,
                                       const std::vector<std::string> &files)
{
    std::vector<std::string> args{cli, "--db", database, "import"};
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

void Import200VsPopplerText(benchmark::State &state)
{
    const std::vector<std::string> files = sheets(200);
    std::vector<std::string> floor{POPPLER_LAYOUT_TEXT_PATH};
    floor.insert(floor.end(), files.begin(), files.end());
    std::vector<std::string> warmFloor{POPPLER_LAYOUT_TEXT_PATH, "--warm-tables"};
    warmFloor.insert(warmFloor.end(), files.begin(), files.end());
    std::vector<Timer> timers{
        {"import", [&] { return timedRun(importCommand(RINGFOLIO_CLI_PATH, freshDatabase(QString()), files)); }},
        {"poppler", [&] { return timedRun(floor); }},
        {"poppler_warm", [&] { return timedRun(warmFloor); }},
    };
    const std::string before = beforeCli();
    if (!before.empty())
        timers.push_back({"before", [&] { return timedRun(importCommand(before, freshDatabase(QString()), files)); }});
    auto m = rotate(state, timers);
    state.counters["ratio"] = m["import"] / m["poppler"];
    state.counters["ratio_warm"] = m["import"] / m["poppler_warm"];
    if (!before.empty())
        state.counters["before_ratio"] = m["before"] / m["poppler"];
}
BENCHMARK(Import200VsPopplerText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void Import50FullVsEmpty(benchmark::State &state)
{
    const std::vector<std::string> files = sheets(50);
    const QString full = fullDatabase();
    std::vector<Timer> timers{
        {"full", [&] { return timedRun(importCommand(RINGFOLIO_CLI_PATH, freshDatabase(full), files)); }},
        {"empty", [&] { return timedRun(importCommand(RINGFOLIO_CLI_PATH, freshDatabase(QString()), files)); }},
    };
    const std::string before = beforeCli();
    if (!before.empty()) {
        timers.push_back({"before_full", [&] { return timedRun(importCommand(before, freshDatabase(full), files)); }});
        timers.push_back({"before_empty", [&] { return timedRun(importCommand(before, freshDatabase(QString()), files)); }});
    }
    auto m = rotate(state, timers);
    state.counters["ratio"] = m["full"] / m["empty"];
    if (!before.empty())
        state.counters["before_ratio"] = m["before_full"] / m["before_empty"];
}
BENCHMARK(Import50FullVsEmpty)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace

int main(int argc, char **argv)
{
    // The command's preferences, database folder and keyring stay inside the work folder.
    const QByteArray home = workDir().filePath(QStringLiteral("home")).toUtf8();
    QDir().mkpath(QString::fromUtf8(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return BenchSupport::runBenchmarks(argc, argv);
}
