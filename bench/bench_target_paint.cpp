// Painting one target diagram as the result beside the list shows it: an air-pistol and an
// air-rifle result with 40 and 50 shots, zoomed in as the view zooms itself, on a 311-pixel square
// (the overview of a 1100 x 760 window) and on a 600-pixel one.

#include "bench_support.h"
#include "target_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace TargetGeometry;

namespace {

// Shots spread as the bench databases spread them: ten places per series, repeated per series.
QList<Treffer> shots(int count)
{
    QList<Treffer> list;
    for (int i = 0; i < count; ++i) {
        const int n = i % 10;
        Treffer t;
        t.id = i + 1;
        t.shotNumber = n + 1;
        t.ring = 9 + n % 2;
        t.ring01 = 9.4 + n / 10.0;
        t.posX = -300 + 61 * n;
        t.posY = 250 - 47 * n;
        list << t;
    }
    return list;
}

void paintTarget(benchmark::State &state, const QString &targetType, int count)
{
    const int side = int(state.range(0));
    TargetPainter::Inputs inputs;
    inputs.table = &ringTableFor(targetType);
    inputs.shots = shots(count);
    for (const Treffer &t : inputs.shots)
        inputs.shotNumbers.insert(*t.id, *t.id);
    inputs.targetFill = QColor(0xFF00A078);
    inputs.shotColors = {QColor(0xFFFF0000), QColor(0xFFF3FB06), QColor(0xFF0008F9)};
    const QTransform view = autoZoom(inputs.shots, targetType, side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setTransform(view, true);
        TargetPainter(inputs).paint(painter, QSizeF(side, side));
    }
    state.counters["zoom"] = view.m11();
}

void AirPistol40(benchmark::State &state) { paintTarget(state, QStringLiteral("lp"), 40); }
void AirRifle50(benchmark::State &state) { paintTarget(state, QStringLiteral("lg"), 50); }
BENCHMARK(AirPistol40)->Arg(311)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(AirRifle50)->Arg(311)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return BenchSupport::runBenchmarks(argc, argv);
}
