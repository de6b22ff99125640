// Opening "Statistik" with 10,000 stored results against 10: the time from creating the screen to
// the first frame that shows its figures (chart, legend and table; they are made off the window's
// thread, and the course's long lines drawn there after them, so the screen may show a frame
// before them), alternated in one run; reports both medians and their ratio (goal: at most 1.5).
// Run under Xvfb (xvfb-run -a): the frame is drawn as a person would see it.

#include "bench_support.h"
#include "app_setup.h"
#include "chart_series_view.h"
#include "statistik_controller.h"
#include "in_memory_credential_store.h"
#include "providers/app_provider.h"
#include "sync_wait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

using namespace BenchSupport;

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// A loaded application state over a database of n results (two disciplines, four years).
std::unique_ptr<AppProvider> stateWith(int n)
{
    const QString dir = workDir().filePath(QStringLiteral("data_%1").arg(n));
    QDir().mkpath(dir);
    {
        DatabaseHelper db(QDir(dir).filePath(QStringLiteral("ringfolio.db")));
        db.transaction([&] {
            const QDateTime newest(QDate(2024, 4, 12), QTime(19, 30));
            for (int i = 0; i < n; ++i) {
                Scheibe s;
                s.scheibenId = 1000 + i;
                s.shooterName = QStringLiteral("Muster, Max");
                s.discipline = i % 2 ? QStringLiteral("LG") : QStringLiteral("LP");
                s.date = DateTimeValue::fromQDateTime(newest.addSecs(-3600LL * 3 * i));
                s.totalRing = 380 + i % 20;
                s.totalRing01 = 400.1 + i % 20;
                s.seriesCount = 4;
                db.insertResult({s, {}, {}}, true);
            }
        });
    }
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(QDir(dir).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<InMemoryCredentialStore>());
    auto provider = std::make_unique<AppProvider>(
        QDir(dir).filePath(QStringLiteral("ringfolio.db")), std::move(settings));
    SyncWait::run(provider->loadData());
    return provider;
}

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

// One window with its own state; opens the statistics screen on demand.
struct Scene
{
    explicit Scene(int results)
        : provider(stateWith(results))
    {
        AppSetup::registerProvider(engine, provider.get());
        engine.loadData(harness);
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        component = std::make_unique<QQmlComponent>(
            &engine, QUrl(QStringLiteral("qrc:/Ringfolio/screens/statistik/StatistikScreen.qml")));
        if (!window || !component->isReady())
            qFatal("statistics screen: %s", qPrintable(component->errorString()));
        window->show();
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this] { synced = true; },
                         Qt::DirectConnection);
    }

    // Seconds from creating the screen to the end of the first frame that shows its figures.
    double open()
    {
        QEventLoop loop;
        StatistikController *controller = nullptr;
        QQuickItem *screen = nullptr;
        bool figures = false; // ready, and a frame synchronised since
        const auto frame = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (figures && synced)
                loop.quit();
        });
        QTimer poll; // the figures arrive from a pool thread: then one more frame
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // The course's long lines are drawn off the window's thread once the figures are there.
            auto *lines = controller ? screen->findChild<ChartSeriesView *>(QStringLiteral("courseLines")) : nullptr;
            if (!figures && controller && controller->ready() && lines && lines->draws() > 0 && !lines->busy()) {
                figures = true;
                synced = false;
                window->update();
            }
        });
        QElapsedTimer timer;
        timer.start();
        synced = false;
        screen = qobject_cast<QQuickItem *>(component->create());
        controller = screen->findChild<StatistikController *>();
        if (!controller)
            qFatal("statistics screen without its controller");
        screen->setParentItem(window->contentItem());
        screen->setSize(window->size());
        window->update();
        poll.start();
        loop.exec();
        poll.stop();
        const double seconds = timer.nsecsElapsed() / 1e9;
        QObject::disconnect(frame);
        delete screen;
        QEventLoop settle; // the next screen starts on a quiet window
        QTimer::singleShot(200, &settle, &QEventLoop::quit);
        settle.exec();
        return seconds;
    }

    std::unique_ptr<AppProvider> provider;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;
    std::unique_ptr<QQmlComponent> component;
    std::atomic<bool> synced = false;
};

void OpenStatistik10000Vs10(benchmark::State &state)
{
    Scene few(10);
    Scene many(10000);
    few.open();
    many.open();
    std::vector<double> fewTimes;
    std::vector<double> manyTimes;
    for (auto _ : state) {
        if (manyTimes.size() % 2 == 0) {
            manyTimes.push_back(many.open());
            fewTimes.push_back(few.open());
        } else {
            fewTimes.push_back(few.open());
            manyTimes.push_back(many.open());
        }
        state.SetIterationTime(manyTimes.back());
    }
    state.counters["results_10000_ms"] = median(manyTimes) * 1e3;
    state.counters["results_10_ms"] = median(fewTimes) * 1e3;
    state.counters["ratio"] = median(manyTimes) / median(fewTimes);
}
BENCHMARK(OpenStatistik10000Vs10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);
    return BenchSupport::runBenchmarks(argc, argv);
}
