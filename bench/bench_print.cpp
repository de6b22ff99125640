// Printing result sheets against reading them back, on 100 stored results of 40 shots with
// positions (four series of ten, the usual air-rifle match):
//   - PrintVsRender: `ringfolio-cli print --all-filtered DIR` writing the 100 PDFs, against
//     poppler's `pdftoppm` rendering those 100 pages (150 dpi, the default) from one document that
//     holds them all (merged once with `pdfunite`), and against `pdftoppm` run once per file as a
//     user would on the folder. Alternated in one run; reports the medians and the ratios
//     print / render. The goal: print at most twice the time of rendering the pages back.
//   - WriteSheet: one sheet drawn to PDF in this process.

#include "bench_support.h"
#include "database/database_helper.h"
#include "record_builders.h"
#include "result_sheet.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

using namespace BenchSupport;

namespace {

constexpr int resultCount = 100;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString workPath(const QString &name)
{
    return workDir().filePath(name);
}

ResultRecord matchResult(int index)
{
    ResultRecord record;
    record.scheibe = TestSupport::makeScheibe(1000 + index,
                                              QStringLiteral("2024-%1-%2T10:00:00.000")
                                                  .arg(1 + index % 12, 2, 10, QLatin1Char('0'))
                                                  .arg(1 + index % 28, 2, 10, QLatin1Char('0')),
                                              QStringLiteral("Schütze %1").arg(index % 7));
    record.serien = TestSupport::makeSerien(4);
    record.treffer = TestSupport::makeTreffer(4, 10, true);
    return record;
}

// The database of 100 results, filled once per run.
const QString &databasePath()
{
    static const QString path = [] {
        const QString file = workPath(QStringLiteral("print.db"));
        DatabaseHelper db(file);
        for (int i = 0; i < resultCount; ++i)
            db.insertResult(matchResult(i), true);
        return file;
    }();
    return path;
}

std::vector<std::string> sheetFiles(const QString &folder)
{
    std::vector<std::string> files;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        files.push_back(QDir(folder).filePath(name).toStdString());
    return files;
}

void PrintVsRender(benchmark::State &state)
{
    const std::string db = databasePath().toStdString();
    const QString sheets = workPath(QStringLiteral("sheets"));
    const std::string pages = workPath(QStringLiteral("pages")).toStdString();
    QDir().mkpath(QString::fromStdString(pages));
    const std::vector<std::string> print{RINGFOLIO_CLI_PATH, "--db", db, "print", "--overwrite", "--all-filtered",
                                         sheets.toStdString()};
    timedRun(print);
    const std::vector<std::string> files = sheetFiles(sheets);
    if (files.size() != resultCount)
        std::abort();
    // One document of all 100 pages, for rendering in one process.
    const std::string merged = workPath(QStringLiteral("all.pdf")).toStdString();
    std::vector<std::string> unite{"pdfunite"};
    unite.insert(unite.end(), files.begin(), files.end());
    unite.push_back(merged);
    timedRun(unite);

    auto m = rotate(state, {{"print", [&] { return timedRun(print); }},
                            {"pdftoppm", [&] { return timedRun({"pdftoppm", merged, pages + "/all"}); }},
                            {"pdftoppm_each", [&] {
                                 double total = 0;
                                 for (const std::string &file : files)
                                     total += timedRun({"pdftoppm", file, pages + "/one"});
                                 return total;
                             }}});
    state.counters["ratio"] = m["print"] / m["pdftoppm"];
    state.counters["ratio_each"] = m["print"] / m["pdftoppm_each"];
}
BENCHMARK(PrintVsRender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteSheet(benchmark::State &state)
{
    const ResultSheet sheet(matchResult(1), AppSettings());
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet.toPdf());
}
BENCHMARK(WriteSheet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The command line's preferences in a folder of the bench: no stored list filter applies.
    const QByteArray home = QFile::encodeName(workDir().path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return BenchSupport::runBenchmarks(argc, argv);
}
