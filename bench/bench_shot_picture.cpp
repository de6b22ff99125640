// The "Trefferbild" of the statistics screen.
//
// AggregateAndDraw/10000: making the picture of 10,000 results of 40 shots (the aggregation, the
// coloured raster) and drawing it as the tab draws it (700 px), against 100 results, alternated
// in one run; reports both medians and their ratio (goal: at most 3). The positions are in memory:
// the database read is the worker's and is not part of it.
//
// TabOpenGaps/100000: the statistics screen over 100,000 stored results (4 to 6 series of 10
// shots), a 5 ms timer on the UI thread; reports the longest interval between two of its ticks
// (goal: at most 50 ms) from choosing the tab "Trefferbild" until the frame after the picture of all
// results is shown, then while "letzte 10" and "alle" are chosen; and how long the picture took to
// arrive. Max of 3 runs, each with a new screen. Run under Xvfb (xvfb-run -a).

#include "app_setup.h"
#include "bench_fill.h"
#include "bench_support.h"
#include "in_memory_credential_store.h"
#include "providers/app_provider.h"
#include "shot_picture_controller.h"
#include "shot_picture_view.h"
#include "statistik_controller.h"
#include "sync_wait.h"
#include "ui_gaps.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

#include <random>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace BenchSupport;

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// n air-rifle results of 40 shots each, grouped about a point right of and above the centre.
struct Positions
{
    explicit Positions(int n)
    {
        std::mt19937 random{uint32_t(n)};
        std::normal_distribution<double> spread(0, 350);
        const QDateTime newest(QDate(2024, 4, 12), QTime(19, 30));
        for (int i = 0; i < n; ++i) {
            Scheibe s;
            s.id = i + 1;
            s.scheibenId = i + 1;
            s.discipline = QStringLiteral("LG");
            s.targetType = QStringLiteral("lg");
            s.date = DateTimeValue::fromQDateTime(newest.addSecs(-3600LL * 7 * i));
            results.append(s);
            QList<QPointF> shots;
            for (int k = 0; k < 40; ++k)
                shots.append(QPointF(std::round(80 + spread(random)), std::round(120 + spread(random))));
            positions.insert(i + 1, shots);
        }
    }

    // Seconds to make the picture and draw it.
    double makeAndDraw() const
    {
        QElapsedTimer timer;
        timer.start();
        ShotPictureController::Shown shown;
        shown.picture = ShotPicture::build(results, positions, ShotPicture::allResults, &ShotPictureController::canvasOf);
        for (const auto &target : shown.picture.targets)
            shown.images.append(ShotPictureController::densityImage(target.density));
        QImage canvas(700, 700, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        ShotPictureView::paintPicture(painter, 700, &shown, 0, TargetStyle::of(AppSettings()));
        painter.end();
        return timer.nsecsElapsed() / 1e9;
    }

    QList<Scheibe> results;
    ShotPositions positions;
};

void AggregateAndDraw(benchmark::State &state)
{
    const Positions many(int(state.range(0)));
    const Positions few(100);
    const std::string manyName = "results_" + std::to_string(state.range(0));
    const auto medians = rotate(state, {{manyName, [&] { return many.makeAndDraw(); }},
                                        {"results_100", [&] { return few.makeAndDraw(); }}});
    state.counters["ratio"] = medians.at(manyName) / medians.at("results_100");
}
BENCHMARK(AggregateAndDraw)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

const char *const harness = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    function showNotice(text, kind) {}
}
)";

void TabOpenGaps(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString dir = workDir().filePath(QStringLiteral("data_%1").arg(n));
    QDir().mkpath(dir);
    BenchFill::fillDatabase(QDir(dir).filePath(QStringLiteral("ringfolio.db")), n);
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(QDir(dir).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<InMemoryCredentialStore>());
    AppProvider provider(QDir(dir).filePath(QStringLiteral("ringfolio.db")), std::move(settings));
    SyncWait::run(provider.loadData());

    QQmlApplicationEngine engine;
    AppSetup::registerProvider(engine, &provider);
    engine.loadData(harness);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Ringfolio/screens/statistik/StatistikScreen.qml")));
    if (!window || !component.isReady())
        qFatal("statistics screen: %s", qPrintable(component.errorString()));

    std::map<std::string, std::vector<double>> figures;
    GapMeter meter;
    for (auto _ : state) {
        auto *screen = qobject_cast<QQuickItem *>(component.create());
        screen->setParentItem(window->contentItem());
        screen->setSize(window->size());
        waitThenFrame(window, [] { return true; });
        // The screen settles: the course is drawn, and the stored shot counts per month (read on the
        // worker, then the figures computed again on the UI thread: the screen's own cost, not
        // the tab's) have arrived.
        auto *statistik = screen->property("controller").value<StatistikController *>();
        waitThenFrame(window, [&] { return statistik->computations() >= 2; });
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();

        meter.reset();
        QElapsedTimer clock;
        clock.start();
        screen->setProperty("currentTab", 3);
        ShotPictureController *pictures = nullptr;
        waitThenFrame(window, [&] {
            if (!pictures) {
                if (auto *tab = screen->findChild<QQuickItem *>(QStringLiteral("trefferbildTab")))
                    pictures = tab->property("controller").value<ShotPictureController *>();
            }
            return pictures && pictures->ready() && !pictures->busy();
        });
        figures["open_ms"].push_back(clock.nsecsElapsed() / 1e6);
        figures["open_max_gap_ms"].push_back(meter.longestMs());
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);

        for (const int last : {10, 0}) {
            meter.reset();
            const quint64 before = pictures->pictures();
            pictures->setLast(last);
            waitThenFrame(window, [&] { return pictures->pictures() > before && !pictures->busy(); });
            figures[last ? "last10_max_gap_ms" : "all_max_gap_ms"].push_back(meter.longestMs());
        }
        delete screen;
        waitThenFrame(window, [] { return true; });
    }
    for (const auto &[name, values] : figures)
        state.counters[name] = *std::max_element(values.begin(), values.end());
}
BENCHMARK(TabOpenGaps)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);
    return BenchSupport::runBenchmarks(argc, argv);
}
