// Result-sheet parsing on a 60-shot sheet (six series, matrix layout with positions) written by
// the fixture writer:
//   - CliParseVsPdftotext: the whole `ringfolio-cli parse FILE` against `pdftotext -layout FILE -`
//     on the same file, alternated in one run; reports both medians and their ratio. For
//     information only: on a single file it measures mostly process start. The import goal is
//     measured over a folder of sheets by bench_import_batch.
//   - the parser's parts in this process: text extraction (the poppler work pdftotext also does),
//     the whole parseFile, the vector parser and the text parsing alone.

#include "platform/pdf_text_extractor.h"
#include "services/meyton_pdf_parser.h"
#include "services/meyton_vector_parser.h"
#include "sheet_pdf_writer.h"
#include "sync_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The sheet is written once per run.
const QString &sheetPath()
{
    static const QString path = [] {
        QList<QList<double>> series;
        QList<ShotCoordinate> positions;
        for (int k = 0; k < 6; ++k) {
            QList<double> values;
            for (int i = 0; i < 10; ++i) {
                values.append(8.0 + double((k * 10 + i) * 7 % 29) / 10);
                positions.append({-450.0 + 15 * (k * 10 + i), 600.0 - 11 * (k * 10 + i)});
            }
            series.append(values);
        }
        const QString file = workDir().filePath(QStringLiteral("sheet_60.pdf"));
        const bool written = TestSupport::SheetPdfWriter()
                                 .textLines(TestSupport::SheetPdfWriter::sheetText(series, true, QStringLiteral("LG 60 Schuss")))
                                 .drawing(TestSupport::SheetDrawing::matrixSheet(positions))
                                 .save(file);
        if (!written)
            std::abort();
        return file;
    }();
    return path;
}

QByteArray sheetBytes()
{
    QFile file(sheetPath());
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// Runs a program with its output discarded; returns the wall time in seconds.
double timedRun(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void CliParseVsPdftotext(benchmark::State &state)
{
    const std::string file = sheetPath().toStdString();
    const std::vector<std::string> cli{RINGFOLIO_CLI_PATH, "parse", file};
    const std::vector<std::string> peer{"pdftotext", "-layout", file, "-"};
    timedRun(cli); // warm the page cache for both
    timedRun(peer);
    std::vector<double> cliTimes;
    std::vector<double> peerTimes;
    for (auto _ : state) {
        // Alternate which one goes first, so that neither always runs on a warmer machine.
        if (cliTimes.size() % 2 == 0) {
            cliTimes.push_back(timedRun(cli));
            peerTimes.push_back(timedRun(peer));
        } else {
            peerTimes.push_back(timedRun(peer));
            cliTimes.push_back(timedRun(cli));
        }
        state.SetIterationTime(cliTimes.back());
    }
    const double cliMedian = median(cliTimes);
    const double peerMedian = median(peerTimes);
    state.counters["cli_ms"] = cliMedian * 1e3;
    state.counters["pdftotext_ms"] = peerMedian * 1e3;
    state.counters["ratio"] = cliMedian / peerMedian;
}
BENCHMARK(CliParseVsPdftotext)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void ExtractText(benchmark::State &state)
{
    const QByteArray bytes = sheetBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfTextExtractor::extractText(bytes));
}
BENCHMARK(ExtractText)->Unit(benchmark::kMicrosecond);

void ParseFile(benchmark::State &state)
{
    const QString path = sheetPath();
    for (auto _ : state) {
        const MeytonParseResult result = SyncWait::run(MeytonPdfParser::parseFile(path));
        if (result.serien.size() != 6 || !result.serien.last().shots.last().x)
            std::abort();
    }
}
BENCHMARK(ParseFile)->Unit(benchmark::kMicrosecond);

void VectorParser(benchmark::State &state)
{
    const QByteArray bytes = sheetBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(MeytonVectorParser::parse(bytes));
}
BENCHMARK(VectorParser)->Unit(benchmark::kMicrosecond);

void ParseText(benchmark::State &state)
{
    const QString text = PdfTextExtractor::extractText(sheetBytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(MeytonPdfParser::parseText(text));
}
BENCHMARK(ParseText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
