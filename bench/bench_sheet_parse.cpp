// Result-sheet parsing on a 60-shot sheet (six series, matrix layout with positions) written by
// the fixture writer:
//   - CliParseVsPdftotext: the whole `ringfolio-cli parse FILE` against `pdftotext -layout FILE -`
//     on the same file, alternated in one run; reports both medians and their ratio. For
//     information only: on a single file it measures mostly process start. The import goal is
//     measured over a folder of sheets by bench_import_batch.
//   - the parser's parts in this process: text extraction (the poppler work pdftotext also does),
//     the whole parseFile, the vector parser and the text parsing alone.

#include "bench_support.h"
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
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

using namespace BenchSupport;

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

void CliParseVsPdftotext(benchmark::State &state)
{
    const std::string file = sheetPath().toStdString();
    const std::vector<std::string> cli{RINGFOLIO_CLI_PATH, "parse", file};
    const std::vector<std::string> peer{"pdftotext", "-layout", file, "-"};
    auto m = rotate(state, {{"cli", [&] { return timedRun(cli); }}, {"pdftotext", [&] { return timedRun(peer); }}});
    state.counters["ratio"] = m["cli"] / m["pdftotext"];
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
    return BenchSupport::runBenchmarks(argc, argv);
}
