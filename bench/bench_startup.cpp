// Start-up of the application to the first frame that shows the results list, with an empty
// database against one with 10,000 and one with 100,000 stored results (4 to 6 series of 10 shots
// each), alternated in one run. Each start is a fresh process running the application's start-up (Main.qml, the first load
// after the first frame); it reports when the first frame after the load has been shown, then when
// the first frame showing the selected result complete beside the list has been shown (its page is
// built in the background), and its peak memory (VmHWM). Reports both medians, their ratio (goals:
// at most 1.3 at 10,000, 2 at 100,000), the same to the complete result (complete_ms,
// complete_ratio) and both peak RSS.
//
//   bench_startup [benchmark options]
//   bench_startup --trace             (one start of each, printing when its phases ended)
//   bench_startup --child DATADIR     (one start; used by the benchmark itself)
//   bench_startup --fill DATADIR N    (a data folder with N stored results, to start by hand with
//                                      --child, e.g. under a heap profiler)
//   bench_startup --gaps DATADIR      (one start, then the interactions below; prints the longest
//                                      pause of the UI thread in each; used by UiGaps)
//   bench_startup --batch DATADIR SHEETDIR  (one start with the sheets of SHEETDIR on the command
//                                      line; used by WindowBatch500VsCli)
//
// UiGaps/100000 runs the application over 100,000 results with a 5 ms timer on the UI thread and
// reports the longest interval between two of its ticks (goal: one frame, 16 ms, for all but the
// exports and the restore) while it
// starts (from the first frame until the selected result is shown complete beside the list), while
// another result is selected, while the list's filter drop-downs step through their entries key by
// key (filter) and are cleared (filter_clear), while a sheet is imported, while a result is
// deleted, while a result is re-imported, while "Statistik" opens (statistik), while its month
// tabs are opened and the first shown again (statistik_tabs), while its "Trefferbild" over all
// results is made (trefferbild), while a changed setting is saved (settings_save) (each until the
// frame after its change is shown), while the "Import / Export" screen's
// controller exports everything as JSON and as a ZIP and writes the file (export_json,
// export_zip), and while it restores a ZIP backup of 10,000 results with an attachment each
// (restore; until the frame after the restored list is shown).
//
// WindowBatch500VsCli: 500 new sheets given to the application on its command line over 100,000
// stored results, from the start of its process until the last of them is stored, against
// `ringfolio-cli import` of the same 500 into an empty database, in turns in one run (goal: at most
// 1.5), and the UI thread's longest pause from the first frame until the last sheet is stored
// (batch_max_gap_ms, the largest of the runs; goal: at most 16 ms). The sheets are written like
// printed result sheets (5 series of 10 shots with their drawing), each with a document id and a
// date of its own.

#include "app_setup.h"
#include "bench_support.h"
#include "bench_fill.h"
#include "ui_gaps.h"
#include "chart_series_view.h"
#include "ergebnis_detail_controller.h"
#include "target_diagram.h"
#include "ergebnisse_controller.h"
#include "ergebnisse_list_model.h"
#include "einstellungen_controller.h"
#include "main_screen_controller.h"
#include "shot_picture_controller.h"
#include "statistik_controller.h"
#include "import_export_controller.h"
#include "import_file_controller.h"
#include "services/backup_archive.h"
#include "services/backup_service.h"
#include "sync_wait.h"
#include "in_memory_credential_store.h"
#include "providers/app_provider.h"
#include "record_builders.h"
#include "sheet_pdf_writer.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

extern char **environ;

using BenchSupport::median;

namespace {

constexpr int manyResults = 10000;

// ---- the child: one start of the application ----

// A line of /proc/self/status in kB ("VmHWM:" the peak resident memory, "VmRSS:" the current).
long statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long peakRssKb()
{
    return statusKb("VmHWM:");
}

// With BENCH_STARTUP_TRACE set, a start prints when each of its phases ended (to stderr).
void trace(const char *phase)
{
    static const bool on = qEnvironmentVariableIsSet("BENCH_STARTUP_TRACE");
    static QElapsedTimer clock;
    if (!on)
        return;
    if (!clock.isValid())
        clock.start();
    std::fprintf(stderr, "%7.1f ms  rss %6.1f MB  peak %6.1f MB  %s\n", clock.nsecsElapsed() / 1e6,
                 statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0, phase);
}

bool detailShown(QQmlEngine &engine, QQuickWindow *window, qint64 id);

// The state over the data folder's database and preferences, reading ahead as the application does.
std::unique_ptr<AppProvider> startProvider(const QString &dataDir)
{
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(QDir(dataDir).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<InMemoryCredentialStore>());
    auto provider = std::make_unique<AppProvider>(
        QDir(dataDir).filePath(QStringLiteral("ringfolio.db")), std::move(settings));
    provider->readAhead();
    return provider;
}

// The application's start-up steps before its window: the application object, the state over the
// data folder (reading ahead) and the engine that knows it.
struct Started
{
    Started(int &argc, char **argv, const QString &dataDir)
        : app(argc, argv)
        , state((AppSetup::configureApplication(app), startProvider(dataDir)))
    {
        AppSetup::registerProvider(engine, state.get());
    }
    QApplication app;
    std::unique_ptr<AppProvider> state;
    QQmlApplicationEngine engine;
};

int runChild(int argc, char **argv, const QString &dataDir)
{
    trace("main");
    Started started(argc, argv, dataDir);
    QApplication &app = started.app;
    AppProvider &provider = *started.state;
    QQmlApplicationEngine &engine = started.engine;

    // The main window starts the first load after its first frame (from its frameSwapped
    // handler); the first frame drawn after that load is the first one that shows the stored
    // results (or the empty list). A frame counts once its drawing began after the load.
    std::atomic<bool> loaded = false;
    std::atomic<bool> drawnAfterLoad = false;
    bool listShown = false;
    bool complete = false;
    QTimer completion;
    QQuickWindow *window = nullptr;
    QObject::connect(&provider, &AppProvider::listChanged, &app, [&] {
        trace("loaded and notified");
        loaded = true;
        if (window)
            window->update();
    });
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *object, const QUrl &) {
        window = qobject_cast<QQuickWindow *>(object);
        if (!window)
            std::exit(3);
        trace("window created");
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [&] {
                if (loaded)
                    drawnAfterLoad = true;
            },
            Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
            trace("frame");
            if (!drawnAfterLoad)
                return;
            if (!listShown) {
                listShown = true;
                std::printf("frame\n");
                std::fflush(stdout);
                std::printf("rss %ld\n", peakRssKb());
                std::fflush(stdout);
                // Then on until the selected result beside the list is complete (built in the
                // background): the first frame that shows it ends the start.
                QObject::connect(&completion, &QTimer::timeout, &app, [&] {
                    auto *list = window->findChild<ErgebnisseController *>();
                    if (list && detailShown(engine, window, list->selectedId())) {
                        completion.stop();
                        complete = true;
                        window->update();
                    }
                });
                completion.start(1);
                return;
            }
            if (!complete)
                return;
            trace("selected result complete");
            std::printf("complete\n");
            std::printf("rss %ld\n", peakRssKb());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    trace("engine ready");
    engine.load(QUrl(QStringLiteral("qrc:/Ringfolio/Main.qml")));
    // Connected after every screen's own connection, so it runs when they all have run.
    QObject::connect(&provider, &AppProvider::listChanged, &app, [] { trace("every listener done"); });
    return app.exec();
}

// With BENCH_FRAME_TRACE set, each frame prints (to stderr) how long its polish, its
// synchronisation (where painted items paint) and its rendering took, and how long the UI thread
// ran since the frame before (its event-loop turns, idle time included).
void traceFrames(QQuickWindow *window)
{
    if (!qEnvironmentVariableIsSet("BENCH_FRAME_TRACE"))
        return;
    struct Times
    {
        QElapsedTimer clock;
        qint64 swapped = 0, animated = 0, synchronizing = 0, synchronized = 0;
    };
    auto times = std::make_shared<Times>();
    times->clock.start();
    const auto now = [times] { return times->clock.nsecsElapsed(); };
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [=] { times->animated = now(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [=] { times->synchronizing = now(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [=] { times->synchronized = now(); }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        const qint64 t = now();
        std::fprintf(stderr, "%8.1f ms frame: since last %6.1f  polish %5.1f  sync %5.1f  render %5.1f\n", t / 1e6,
                     (times->animated - times->swapped) / 1e6, (times->synchronizing - times->animated) / 1e6,
                     (times->synchronized - times->synchronizing) / 1e6, (t - times->synchronized) / 1e6);
        times->swapped = t;
    }, Qt::DirectConnection);
}

// With BENCH_SLOW_EVENTS set, every event the UI thread handled for longer than that many
// milliseconds prints (to stderr) its receiver's class and the event's type: the time until the
// next event starts is counted, which is the handling itself when the loop is busy.
class SlowEvents : public QObject
{
public:
    explicit SlowEvents(double thresholdMs) : m_threshold(qint64(thresholdMs * 1e6)) { m_clock.start(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (QThread::currentThread() != thread())
            return false;
        const qint64 now = m_clock.nsecsElapsed();
        if (m_last && now - m_last > m_threshold)
            std::fprintf(stderr, "%8.1f ms slow event %5.1f ms: %s type %d\n", m_last / 1e6, (now - m_last) / 1e6,
                         m_receiver.constData(), m_type);
        m_last = now;
        m_receiver = watched ? QByteArray(watched->metaObject()->className()) + ' ' + watched->objectName().toUtf8()
                             : QByteArray();
        m_type = int(event->type());
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_threshold;
    qint64 m_last = 0;
    QByteArray m_receiver;
    int m_type = 0;
};

void traceSlowEvents()
{
    if (!qEnvironmentVariableIsSet("BENCH_SLOW_EVENTS"))
        return;
    qApp->installEventFilter(new SlowEvents(qEnvironmentVariable("BENCH_SLOW_EVENTS").toDouble()));
}

// With BENCH_CPU_GAPS set, a line's longest pause is followed (on stderr) by the most processor
// time the UI thread spent in one pause: the figure a busy machine does not inflate.
void cpuNote(const char *line, double cpuMs)
{
    if (qEnvironmentVariableIsSet("BENCH_CPU_GAPS"))
        std::fprintf(stderr, "cpu %s %.1f\n", line, cpuMs);
}

// Prints one figure of the gaps run. With BENCH_FRAME_TRACE set it also goes to stderr, between
// the frames it covers, with the most CPU time the UI thread spent in one of its pauses; with
// BENCH_GAPS_STOP=NAME the run ends after the figure of that name (to look at the steps up to one
// of them quickly).
void gapFigure(const char *name, double ms, double cpuMs)
{
    std::printf("%s %.1f\n", name, ms);
    cpuNote(name, cpuMs);
    if (qEnvironmentVariableIsSet("BENCH_FRAME_TRACE"))
        std::fprintf(stderr, "---- %s %.1f, UI thread CPU %.1f (monotonic %.3f s)\n", name, ms, cpuMs,
                     QDeadlineTimer::current().deadlineNSecs() / 1e9);
    if (qEnvironmentVariable("BENCH_GAPS_STOP") == QLatin1String(name)) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
}

// Whether QML objects are still being created asynchronously.
bool incubating(QQmlEngine &engine)
{
    return engine.incubationController() && engine.incubationController()->incubatingObjectCount() > 0;
}

// Whether the result beside the list shows `id` complete: its screen created, including what is
// created asynchronously, and its series read. Without a second pane there is nothing to wait for.
bool detailShown(QQmlEngine &engine, QQuickWindow *window, qint64 id)
{
    QObject *screen = window->findChild<QObject *>(QStringLiteral("ergebnisseScreen"));
    if (!screen)
        return false;
    if (!screen->property("twoPane").toBool())
        return true;
    if (engine.incubationController() && incubating(engine))
        return false;
    auto *pane = screen->findChild<QObject *>(QStringLiteral("detailPane"));
    auto *detail = pane ? pane->property("item").value<QObject *>() : nullptr;
    auto *controller = detail ? detail->property("controller").value<ErgebnisDetailController *>() : nullptr;
    if (!controller || controller->opened().id != id || controller->loading())
        return false;
    // Its target drawn: the pictures are made off the window's thread after the figures.
    const QList<TargetDiagram *> diagrams = detail->findChildren<TargetDiagram *>();
    return std::all_of(diagrams.begin(), diagrams.end(), [](const TargetDiagram *diagram) {
        return !diagram->isVisible() || (diagram->pictures() > 0 && !diagram->busy());
    });
}

ResultRecord sheet(qint64 scheibenId, const QString &date)
{
    return ResultRecord{TestSupport::makeScheibe(scheibenId, date), TestSupport::makeSerien(5),
                        TestSupport::makeTreffer(5, 10)};
}

// A ZIP backup of 10,000 results (4 to 6 series of 10 shots), each with a small sheet of its own,
// exported as the application exports one from a database beside the data folder's; yields its path.
QString restoreSource(const QString &dataDir)
{
    const QDir dir(QDir(dataDir).filePath(QStringLiteral("backup")));
    const QString sheets = dir.filePath(QStringLiteral("sheets"));
    QDir().mkpath(sheets);
    const QString database = dir.filePath(QStringLiteral("ringfolio.db"));
    BenchFill::fillDatabase(database, manyResults);
    const QByteArray sheetBytes = "%PDF-1.4\n" + QByteArray(4000, 'x') + "\n%%EOF\n";
    for (const qint64 scheibenId : BenchFill::pointAtSheets(database, sheets)) {
        QFile sheetFile(QDir(sheets).filePath(QStringLiteral("%1.pdf").arg(scheibenId)));
        if (!sheetFile.open(QIODevice::WriteOnly) || sheetFile.write(sheetBytes) != sheetBytes.size())
            std::exit(4);
    }
    const std::unique_ptr<AppProvider> source = startProvider(dir.path());
    const BackupArchive::Payload payload = SyncWait::run(BackupService::buildExport(*source, true));
    const QString zip = dir.filePath(QStringLiteral("Sicherung.zip"));
    QFile out(zip);
    if (!out.open(QIODevice::WriteOnly) || out.write(payload.bytes) != payload.bytes.size())
        std::exit(4);
    return zip;
}

int runGapsChild(int argc, char **argv, const QString &dataDir)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    // When missing (a run by hand): 100,000 results, or as many as BENCH_GAPS_RESULTS says.
    const int results = qEnvironmentVariableIsSet("BENCH_GAPS_RESULTS") ? qEnvironmentVariableIntValue("BENCH_GAPS_RESULTS") : 100000;
    BenchFill::fillDatabase(QDir(dataDir).filePath(QStringLiteral("ringfolio.db")), results);
    Started started(argc, argv, dataDir);
    QApplication &app = started.app;
    AppProvider &provider = *started.state;
    QQmlApplicationEngine &engine = started.engine;
    GapMeter meter;
    traceSlowEvents();
    // With BENCH_STARTUP_TRACE set: how long the screens take for each notification.
    QElapsedTimer listeners;
    listeners.start();
    qint64 notified = 0;
    QObject::connect(&provider, &AppProvider::listChanged, &app, [&] { notified = listeners.nsecsElapsed(); });
    QQuickWindow *window = nullptr;
    bool firstFrame = false;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *object, const QUrl &) {
        window = qobject_cast<QQuickWindow *>(object);
        if (!window)
            std::exit(3);
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
            if (!firstFrame)
                meter.reset(); // from the first frame on: the window is there and must answer
            firstFrame = true;
        });
        traceFrames(window);
    });
    engine.load(QUrl(QStringLiteral("qrc:/Ringfolio/Main.qml")));
    if (!window)
        return 3;
    QObject::connect(&provider, &AppProvider::listChanged, &app, [&] {
        char text[64];
        std::snprintf(text, sizeof text, "listeners %.1f ms", (listeners.nsecsElapsed() - notified) / 1e6);
        trace(text);
    });

    auto *listController = window->findChild<ErgebnisseController *>();
    if (!listController)
        return 3;
    waitThenFrame(window, [&] { return !provider.loading() && detailShown(engine, window, listController->selectedId()); });
    gapFigure("startup", meter.longestMs(), meter.longestCpuMs());

    // The next result selected, as by the Down key.
    meter.reset();
    const qint64 first = listController->selectedId();
    listController->moveSelection(1);
    waitThenFrame(window, [&] { return listController->selectedId() != first && detailShown(engine, window, listController->selectedId()); });
    gapFigure("select", meter.longestMs(), meter.longestCpuMs());
    const int before = provider.scheibenCount();

    // The list filtered as the filter row's drop-downs do it with the keyboard: each key chooses
    // the next entry ("Disziplin" through its entries, then "Schütze"); then both cleared. Each
    // until the frame that shows the filtered list and the result selected in it.
    const auto filterShown = [&](int expected) {
        return listController->model()->resultCount() == expected
            && detailShown(engine, window, listController->selectedId());
    };
    double filterCpu = 0;
    const auto choose = [&](bool discipline, int index) {
        const QStringList entries = discipline ? listController->disciplineEntries() : listController->shooterEntries();
        std::optional<QString> value = index > 0 ? std::optional(entries.value(index)) : std::nullopt;
        // What the list will show, counted before the meter starts.
        const int expected = int(ScheibenList::filtered(provider.scheiben(),
                                                        discipline ? value : provider.filterDiscipline(),
                                                        discipline ? provider.filterName() : value)
                                     .size());
        meter.reset();
        if (discipline)
            listController->chooseDiscipline(index);
        else
            listController->chooseShooter(index);
        waitThenFrame(window, [&] { return filterShown(expected); });
        filterCpu = std::max(filterCpu, meter.longestCpuMs());
        if (qEnvironmentVariableIsSet("BENCH_FRAME_TRACE"))
            std::fprintf(stderr, "---- %s %d: %d results, %.1f ms, UI thread CPU %.1f (monotonic %.3f s)\n",
                         discipline ? "discipline" : "shooter", index, expected, meter.longestMs(), meter.longestCpuMs(),
                         QDeadlineTimer::current().deadlineNSecs() / 1e9);
        return meter.longestMs();
    };
    double filterKeys = 0;
    for (const bool discipline : {true, false}) {
        const int entries = int(discipline ? listController->disciplineEntries().size() : listController->shooterEntries().size());
        for (int index = 1; index < entries; ++index)
            filterKeys = std::max(filterKeys, choose(discipline, index));
    }
    gapFigure("filter", filterKeys, filterCpu);
    filterCpu = 0;
    const double clearDiscipline = choose(true, 0);
    const double clearShooter = choose(false, 0);
    gapFigure("filter_clear", std::max(clearDiscipline, clearShooter), filterCpu);

    // An imported sheet (its database part: the file is read on a thread of its own anyway).
    ResultRecord imported = sheet(900001, QStringLiteral("2020-06-15T12:00:00.000"));
    meter.reset();
    bool done = false;
    QCoro::Task<void> import = provider.addScheibe(imported).then([&](qint64) { done = true; });
    waitThenFrame(window, [&] { return done; });
    gapFigure("import", meter.longestMs(), meter.longestCpuMs());

    // A result in the middle of the list deleted.
    const qint64 middle = *provider.scheiben()[provider.scheibenCount() / 2].id;
    meter.reset();
    done = false;
    QCoro::Task<void> removal = provider.deleteScheibe(middle).then([&] { done = true; });
    waitThenFrame(window, [&] { return done; });
    gapFigure("delete", meter.longestMs(), meter.longestCpuMs());

    // A stored result replaced by a fresh reading of its sheet.
    const Scheibe old = provider.scheiben()[provider.scheibenCount() / 3];
    ResultRecord fresh = sheet(old.scheibenId, old.date.toIsoString());
    meter.reset();
    done = false;
    QCoro::Task<void> reimport = provider.replaceScheibe(*old.id, fresh).then([&](qint64) { done = true; });
    waitThenFrame(window, [&] { return done; });
    gapFigure("reimport", meter.longestMs(), meter.longestCpuMs());

    // The screens the drawer opens, by their place in it.
    auto *mainScreen = window->findChild<MainScreenController *>();
    if (!mainScreen)
        return 3;
    const auto destination = [&](const QString &label) {
        const QVariantList destinations = mainScreen->destinations();
        for (int i = 0; i < destinations.size(); ++i) {
            if (destinations[i].toMap().value(QStringLiteral("label")).toString() == label)
                return i;
        }
        std::exit(3);
    };

    // "Statistik" opened, until its figures are shown.
    const auto statistik = [&]() -> StatistikController * {
        QObject *screen = window->findChild<QObject *>(QStringLiteral("statistikScreen"));
        return screen ? screen->findChild<StatistikController *>() : nullptr;
    };
    meter.reset();
    mainScreen->select(destination(QStringLiteral("Statistik")));
    waitThenFrame(window, [&] {
        if (!statistik() || !statistik()->ready() || statistik()->busy() || incubating(engine))
            return false;
        // The course's long lines, drawn off the window's thread after the figures.
        QObject *screen = window->findChild<QObject *>(QStringLiteral("statistikScreen"));
        auto *lines = screen->findChild<ChartSeriesView *>(QStringLiteral("courseLines"));
        return lines && lines->draws() > 0 && !lines->busy();
    });
    gapFigure("statistik", meter.longestMs(), meter.longestCpuMs());

    // Each tab after the first, as its button is clicked, until it is shown; the shot picture over
    // all results ("alle", the default) until it is drawn.
    QObject *statistikScreen = window->findChild<QObject *>(QStringLiteral("statistikScreen"));
    double tabs = 0;
    double tabsCpu = 0;
    for (int tab = 1; tab <= 3; ++tab) {
        meter.reset();
        statistikScreen->setProperty("currentTab", tab);
        waitThenFrame(window, [&] {
            if (incubating(engine))
                return false;
            if (tab < 3)
                return true;
            auto *pictures = statistikScreen->findChild<ShotPictureController *>();
            return pictures && pictures->ready() && !pictures->busy();
        });
        if (tab < 3) {
            tabs = std::max(tabs, meter.longestMs());
            tabsCpu = std::max(tabsCpu, meter.longestCpuMs());
            if (qEnvironmentVariableIsSet("BENCH_FRAME_TRACE"))
                std::fprintf(stderr, "---- tab %d %.1f, UI thread CPU %.1f (monotonic %.3f s)\n", tab, meter.longestMs(), meter.longestCpuMs(),
                             QDeadlineTimer::current().deadlineNSecs() / 1e9);
        } else
            gapFigure("trefferbild", meter.longestMs(), meter.longestCpuMs());
    }
    meter.reset();
    statistikScreen->setProperty("currentTab", 0);
    waitThenFrame(window, [] { return true; });
    gapFigure("statistik_tabs", std::max(tabs, meter.longestMs()), std::max(tabsCpu, meter.longestCpuMs()));

    // The settings screen: a shot colour changed and saved.
    mainScreen->select(destination(QStringLiteral("Einstellungen")));
    EinstellungenController *settingsScreen = nullptr;
    waitThenFrame(window, [&] {
        settingsScreen = window->findChild<EinstellungenController *>();
        return settingsScreen != nullptr;
    });
    settingsScreen->setShotColor10Text(QStringLiteral("D84315"));
    meter.reset();
    settingsScreen->save();
    waitThenFrame(window, [&] { return settingsScreen->saved(); });
    gapFigure("settings_save", meter.longestMs(), meter.longestCpuMs());

    // Back to the list, where the rest starts from.
    mainScreen->select(destination(QStringLiteral("Ergebnisse")));
    waitThenFrame(window, [&] {
        listController = window->findChild<ErgebnisseController *>();
        return listController && detailShown(engine, window, listController->selectedId());
    });

    // The two exports, as the "Import / Export" screen runs them: building, then (as after the
    // save dialog) writing the file.
    ImportExportController transfer;
    transfer.setProvider(&provider);
    transfer.setAttachmentsDirectory(QDir(dataDir).filePath(QStringLiteral("attachments")));
    QObject::connect(&transfer, &ImportExportController::notice, &app, [](const QString &text, const QString &kind) {
        if (kind != QLatin1String("success"))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    for (const bool zip : {false, true}) {
        transfer.setIncludeAttachments(zip);
        meter.reset();
        bool requested = false;
        const auto connection =
            QObject::connect(&transfer, &ImportExportController::saveRequested, &app, [&] { requested = true; });
        transfer.exportSave();
        waitThenFrame(window, [&] { return requested || !transfer.exporting(); });
        QObject::disconnect(connection);
        QCoro::Task<void> saving =
            transfer.save(QDir(dataDir).filePath(zip ? QStringLiteral("export.zip") : QStringLiteral("export.json")));
        waitThenFrame(window, [&] { return !transfer.exporting(); });
        gapFigure(zip ? "export_zip" : "export_json", meter.longestMs(), meter.longestCpuMs());
        QFile::remove(QDir(dataDir).filePath(zip ? QStringLiteral("export.zip") : QStringLiteral("export.json")));
    }

    // A backup of 10,000 results, each with its sheet, restored over the 100,000.
    const QString backup = restoreSource(dataDir);
    meter.reset();
    QCoro::Task<void> restoring = transfer.importFile(backup);
    waitThenFrame(window, [&] { return !transfer.importing(); });
    gapFigure("restore", meter.longestMs(), meter.longestCpuMs());
    std::printf("results %d %d\n", before, provider.scheibenCount());
    std::fflush(stdout);
    return 0;
}

// One start with the sheets of sheetDir given on the command line, as a desktop's "open with"
// does: prints the longest pause of the UI thread from the first frame until the last sheet is
// stored, when it is stored.
int runBatchChild(int argc, char **argv, const QString &dataDir, const QString &sheetDir)
{
    Started started(argc, argv, dataDir);
    QApplication &app = started.app;
    AppProvider &provider = *started.state;
    QQmlApplicationEngine &engine = started.engine;
    QStringList commandLine{QCoreApplication::applicationFilePath()};
    for (const QString &name : QDir(sheetDir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        commandLine << QDir(sheetDir).filePath(name);
    const int sheets = int(commandLine.size()) - 1;
    QVariantList files;
    for (const QUrl &url : AppSetup::startupFiles(commandLine, QDir::currentPath()))
        files << url;
    GapMeter meter;
    QPointer<ImportFileController> importer;
    QTimer find;
    trace("batch child started");
    QObject::connect(&provider, &AppProvider::listChanged, &app, [&provider] {
        char text[64];
        std::snprintf(text, sizeof text, "list shown: %d results", provider.scheibenCount());
        trace(text);
    });
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *object, const QUrl &) {
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window)
            std::exit(3);
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&, window] {
            if (find.isActive() || importer)
                return;
            meter.reset(); // from the first frame on: the window is there and must answer
            trace("first frame");
            // The window hands its command line to the "Datei öffnen" screen after its first frame.
            QObject::connect(&find, &QTimer::timeout, &app, [&, window] {
                importer = window->findChild<ImportFileController *>();
                if (!importer)
                    return;
                find.stop();
                QObject::connect(importer, &ImportFileController::notice, &app, [](const QString &text, const QString &kind) {
                    if (kind != QLatin1String("success"))
                        std::fprintf(stderr, "%s\n", qPrintable(text));
                });
                trace("import screen found");
                QObject::connect(importer, &ImportFileController::stateChanged, &app, [&] {
                    if (importer->progressDone() == 1)
                        trace("first sheet stored");
                    if (importer->progressDone() < sheets)
                        return;
                    trace("last sheet stored");
                    std::printf("stored %.1f\n", meter.longestMs());
                    cpuNote("stored", meter.longestCpuMs());
                    std::fflush(stdout);
                    std::_Exit(0); // measured; the rest of the batch's own steps are not waited for
                });
            });
            find.start(1);
        });
        traceFrames(window);
    });
    AppSetup::loadMainWindow(engine, {{QStringLiteral("startupFiles"), files}});
    return app.exec();
}

// ---- the parent: data folders and timed starts ----

std::string selfPath;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString dataDir(int results)
{
    const QString dir = workDir().filePath(QStringLiteral("data_%1").arg(results));
    if (QDir(dir).exists())
        return dir;
    QDir().mkpath(dir);
    BenchFill::fillDatabase(QDir(dir).filePath(QStringLiteral("ringfolio.db")), results);
    return dir;
}

struct Start
{
    double seconds = 0;         // to the first frame showing the results
    double completeSeconds = 0; // to the first frame showing the selected result complete beside them
    long rssKb = 0;
};

// Starts the application in a fresh process; the time runs until it reports its frame.
// A child process of this program whose standard output is read line by line; the time runs from
// its start.
class Child
{
public:
    explicit Child(std::vector<std::string> args)
        : m_args(std::move(args))
    {
        int out[2];
        if (pipe(out) != 0)
            std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char *> argv;
        for (std::string &arg : m_args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_start = std::chrono::steady_clock::now();
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            std::abort();
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = fdopen(out[0], "r");
    }
    // The next line it printed (aborts when there is none).
    std::string line()
    {
        char text[128];
        if (!std::fgets(text, sizeof text, m_out))
            std::abort();
        return text;
    }
    double secondsSinceStart() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    // Waits for it to end; aborts unless it succeeded.
    void finish()
    {
        std::fclose(m_out);
        int status = 0;
        waitpid(m_pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }

private:
    std::vector<std::string> m_args;
    std::chrono::steady_clock::time_point m_start;
    pid_t m_pid = 0;
    FILE *m_out = nullptr;
};

Start timedStart(const std::string &self, const QString &data)
{
    Child child({self, "--child", data.toStdString()});
    Start result;
    if (child.line() != "frame\n")
        std::abort();
    result.seconds = child.secondsSinceStart();
    if (std::sscanf(child.line().c_str(), "rss %ld", &result.rssKb) != 1)
        std::abort();
    if (child.line() != "complete\n")
        std::abort();
    result.completeSeconds = child.secondsSinceStart();
    if (std::sscanf(child.line().c_str(), "rss %ld", &result.rssKb) != 1)
        std::abort();
    child.finish();
    return result;
}

void StartupEmptyVsFull(benchmark::State &state)
{
    const QString empty = dataDir(0);
    const QString full = dataDir(int(state.range(0)));
    timedStart(selfPath, empty); // warm the page cache and the font cache for both
    timedStart(selfPath, full);
    std::vector<double> emptyTimes, fullTimes, emptyComplete, fullComplete;
    long emptyRss = 0, fullRss = 0;
    for (auto _ : state) {
        // Alternate which one goes first, so that neither always runs on a warmer machine.
        const bool emptyFirst = emptyTimes.size() % 2 == 0;
        Start a = timedStart(selfPath, emptyFirst ? empty : full);
        Start b = timedStart(selfPath, emptyFirst ? full : empty);
        const Start &e = emptyFirst ? a : b;
        const Start &f = emptyFirst ? b : a;
        emptyTimes.push_back(e.seconds);
        fullTimes.push_back(f.seconds);
        emptyComplete.push_back(e.completeSeconds);
        fullComplete.push_back(f.completeSeconds);
        emptyRss = std::max(emptyRss, e.rssKb);
        fullRss = std::max(fullRss, f.rssKb);
        state.SetIterationTime(f.seconds);
    }
    const double emptyMedian = median(emptyTimes);
    const double fullMedian = median(fullTimes);
    state.counters["empty_ms"] = emptyMedian * 1e3;
    state.counters["results_ms"] = fullMedian * 1e3;
    state.counters["ratio"] = fullMedian / emptyMedian;
    // The same to the frame that shows the selected result complete beside the list (the empty
    // database has none: its list frame).
    state.counters["complete_ms"] = median(fullComplete) * 1e3;
    state.counters["complete_ratio"] = median(fullComplete) / median(emptyComplete);
    state.counters["empty_peak_rss_MB"] = emptyRss / 1024.0;
    state.counters["results_peak_rss_MB"] = fullRss / 1024.0;
}
BENCHMARK(StartupEmptyVsFull)->Arg(manyResults)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The longest pauses of the UI thread over 100,000 results, in a fresh process per run.
void UiGaps(benchmark::State &state)
{
    const QString data = dataDir(int(state.range(0)));
    std::map<std::string, std::vector<double>> gaps;
    for (auto _ : state) {
        // The child's own copy of the data: it imports and deletes.
        const QString copy = workDir().filePath(QStringLiteral("gaps"));
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        QFile::copy(QDir(data).filePath(QStringLiteral("ringfolio.db")), QDir(copy).filePath(QStringLiteral("ringfolio.db")));
        const std::string command = selfPath + " --gaps " + copy.toStdString();
        FILE *child = popen(command.c_str(), "r");
        char line[128];
        while (child && std::fgets(line, sizeof line, child)) {
            char name[32];
            double ms = 0;
            if (std::sscanf(line, "%31s %lf", name, &ms) == 2 && std::string(name) != "results")
                gaps[name].push_back(ms);
        }
        if (!child || pclose(child) != 0)
            std::abort();
        state.SetIterationTime(gaps["startup"].back() / 1e3);
    }
    for (const auto &[name, values] : gaps)
        state.counters[name + "_max_gap_ms"] = *std::max_element(values.begin(), values.end());
}
BENCHMARK(UiGaps)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 500 sheets as a range prints them, each with its own document id and date (spread over the
// months the filled databases cover), written once into a folder of their own.
QString batchSheets()
{
    const QString dir = workDir().filePath(QStringLiteral("sheets"));
    if (QDir(dir).exists())
        return dir;
    QDir().mkpath(dir);
    const QDateTime newest(QDate(2024, 4, 10), QTime(18, 0));
    for (int i = 0; i < 500; ++i) {
        QList<QList<double>> series;
        QList<ShotCoordinate> positions;
        for (int k = 0; k < 5; ++k) {
            QList<double> values;
            for (int j = 0; j < 10; ++j) {
                const int n = i * 50 + k * 10 + j;
                values.append(8.0 + double(n * 7 % 29) / 10);
                positions.append({-450.0 + 17 * (n % 50), 600.0 - 13 * (n % 50)});
            }
            series.append(values);
        }
        QStringList text = TestSupport::SheetPdfWriter::sheetText(series, true, QStringLiteral("LG"),
                                                                  QStringLiteral("b%1").arg(i, 7, 16, QLatin1Char('0')));
        const QString date = newest.addSecs(-3600LL * 13 * i).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        for (QString &line : text) {
            if (line.startsWith(QLatin1String("StandNr:")))
                line = QStringLiteral("StandNr: 5         Wertung     ") + date;
        }
        const bool written = TestSupport::SheetPdfWriter()
                                 .textLines(text)
                                 .drawing(TestSupport::SheetDrawing::matrixSheet(positions))
                                 .save(QDir(dir).filePath(QStringLiteral("blatt_%1.pdf").arg(i, 3, 10, QLatin1Char('0'))));
        if (!written)
            std::abort();
    }
    return dir;
}

// A start with the sheets on its command line; the time runs until it reports the last one stored.
double timedBatch(const QString &data, const QString &sheets, double &gapMs)
{
    const QString copy = workDir().filePath(QStringLiteral("batch"));
    QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    if (!QFile::copy(QDir(data).filePath(QStringLiteral("ringfolio.db")), QDir(copy).filePath(QStringLiteral("ringfolio.db"))))
        std::abort();
    Child child({selfPath, "--batch", copy.toStdString(), sheets.toStdString()});
    if (std::sscanf(child.line().c_str(), "stored %lf", &gapMs) != 1)
        std::abort();
    const double seconds = child.secondsSinceStart();
    child.finish();
    return seconds;
}

void WindowBatch500VsCli(benchmark::State &state)
{
    const QString data = dataDir(100000);
    const QString sheets = batchSheets();
    std::vector<std::string> cli{RINGFOLIO_CLI_PATH, "--db", "", "import"};
    for (const QString &name : QDir(sheets).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        cli.push_back(QDir(sheets).filePath(name).toStdString());
    std::vector<double> gaps;
    const std::vector<BenchSupport::Timer> timers{
        {"window", [&] {
             double gap = 0;
             const double seconds = timedBatch(data, sheets, gap);
             gaps.push_back(gap);
             return seconds;
         }},
        {"cli", [&] {
             const QString database = workDir().filePath(QStringLiteral("cli_batch.db"));
             QFile::remove(database);
             cli[2] = database.toStdString();
             // Its preferences and data folders inside the work folder, without a session bus.
             const QByteArray home = workDir().filePath(QStringLiteral("cli_home")).toUtf8();
             const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
             const QByteArray config = qgetenv("XDG_CONFIG_HOME");
             const QByteArray data = qgetenv("XDG_DATA_HOME");
             qputenv("XDG_CONFIG_HOME", home + "/.config");
             qputenv("XDG_DATA_HOME", home + "/.local/share");
             qunsetenv("DBUS_SESSION_BUS_ADDRESS");
             const double seconds = BenchSupport::timedRun(cli);
             const auto restore = [](const char *name, const QByteArray &value) {
                 if (value.isNull())
                     qunsetenv(name);
                 else
                     qputenv(name, value);
             };
             restore("XDG_CONFIG_HOME", config);
             restore("XDG_DATA_HOME", data);
             restore("DBUS_SESSION_BUS_ADDRESS", bus);
             return seconds;
         }},
    };
    auto m = BenchSupport::rotate(state, timers);
    state.counters["ratio"] = m["window"] / m["cli"];
    gaps.erase(gaps.begin()); // the warming run
    state.counters["batch_max_gap_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["batch_median_gap_ms"] = median(gaps);
}
BENCHMARK(WindowBatch500VsCli)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The parts of a start with many results, in this process.
std::unique_ptr<AppProvider> providerOver(const QString &data)
{
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(QDir(data).filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<InMemoryCredentialStore>());
    return std::make_unique<AppProvider>(
        QDir(data).filePath(QStringLiteral("ringfolio.db")), std::move(settings));
}

void ReadAllScheiben10000(benchmark::State &state)
{
    DatabaseHelper db(QDir(dataDir(manyResults)).filePath(QStringLiteral("ringfolio.db")));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.getAllScheiben());
}
BENCHMARK(ReadAllScheiben10000)->Unit(benchmark::kMillisecond);

void LoadData10000(benchmark::State &state)
{
    auto provider = providerOver(dataDir(manyResults));
    for (auto _ : state)
        SyncWait::run(provider->loadData());
}
BENCHMARK(LoadData10000)->Unit(benchmark::kMillisecond);

// The results list's own share of a notification: refreshing its controller and model.
void ResultsListRefresh10000(benchmark::State &state)
{
    auto provider = providerOver(dataDir(manyResults));
    SyncWait::run(provider->loadData());
    ErgebnisseController controller;
    for (auto _ : state) {
        controller.setProvider(provider.get());
        controller.setProvider(nullptr);
    }
}
BENCHMARK(ResultsListRefresh10000)->Unit(benchmark::kMillisecond);

void ListModel10000(benchmark::State &state)
{
    auto provider = providerOver(dataDir(manyResults));
    SyncWait::run(provider->loadData());
    ErgebnisseListModel model;
    for (auto _ : state)
        model.setScheiben(provider->filteredScheiben(), false);
}
BENCHMARK(ListModel10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The starts render offscreen unless a display is chosen (e.g. under xvfb-run).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "--fill") {
        QCoreApplication app(argc, argv);
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        BenchFill::fillDatabase(QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("ringfolio.db")), std::atoi(argv[3]));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--gaps")
        return runGapsChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "--batch")
        return runBatchChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 2 && std::string(argv[1]) == "--trace") {
        // One traced start of each kind, to see where the time goes.
        QCoreApplication app(argc, argv);
        selfPath = QCoreApplication::applicationFilePath().toStdString();
        qputenv("BENCH_STARTUP_TRACE", "1");
        for (int results : {0, manyResults}) {
            const QString data = dataDir(results);
            std::fprintf(stderr, "%d results:\n", results);
            timedStart(selfPath, data);
        }
        return 0;
    }

    QApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath().toStdString();
    return BenchSupport::runBenchmarks(argc, argv);
}
