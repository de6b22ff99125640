// ringfolio-screenshots OUTDIR: renders every screen of the application with sample results into
// OUTDIR/NAME.png, in a temporary data folder, so a person can look at them: once in a phone-sized
// window and once more at 1280×800 (OUTDIR/NAME_wide.png). Exits with 1 when any QML warning was
// printed. Run it under Xvfb (xvfb-run -a): the offscreen platform has no OpenGL and
// draws Material tool bars, drawers and popups transparent.

#include "app_setup.h"
#include "einstellungen_shots.h"
#include "group_shots.h"
#include "import_shots.h"
#include "meyton_api_shots.h"
#include "backup_statistik_shots.h"
#include "platform/credential_store.h"
#include "print_shots.h"
#include "providers/app_provider.h"
#include "sample_results.h"
#include "sync_wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QCoroSignal>
#include <cstdio>
#include <random>
#include <utility>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

namespace {

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt 6.4's slips that the application drops anyway, and Qt's animation timer noting a window
    // closed while its animation (the busy indicator's) still ran: Qt's own lines, saying nothing
    // about our screens. The shot of an unreadable stored result logs that row on purpose.
    const bool qtNoise = AppSetup::isHarmlessQtWarning(message)
                         || message == QLatin1String("QUnifiedTimer::stopAnimationDriver: driver is not running")
                         || message.startsWith(QLatin1String("QStandardPaths:"))
                         || message.startsWith(QLatin1String("unreadable row left out"));
    if (type != QtDebugMsg && type != QtInfoMsg && !qtNoise)
        warnings << message;
    previousHandler(type, context, message);
}

// The screenshots never touch the user's keyring.
class MemoryCredentialStore : public CredentialStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return m_secrets.contains(key) ? std::optional<QString>(m_secrets.value(key)) : std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString secret) override
    {
        m_secrets.insert(key, secret);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_secrets.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> m_secrets;
};

// Writes the date of one stored result directly, past the checks of the application: as another
// program might have written a date that no reader accepts, or back to a readable one.
bool setStoredDate(const QString &databasePath, qint64 id, const QString &date)
{
    const QString connection = QStringLiteral("screenshots-edit");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE scheiben SET date = ? WHERE id = ?"));
            query.addBindValue(date);
            query.addBindValue(id);
            ok = query.exec() && query.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        std::fprintf(stderr, "could not change the stored date of result %lld\n", qlonglong(id));
    return ok;
}

// A keyring whose reads answer only once the gate fires: the first load of the list waits for it,
// so the list's busy state can be shot.
class GatedCredentialStore : public MemoryCredentialStore
{
public:
    explicit GatedCredentialStore(QTimer *gate)
        : m_gate(gate)
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await qCoro(m_gate, &QTimer::timeout);
        co_return co_await MemoryCredentialStore::read(key);
    }

private:
    QTimer *m_gate;
};

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        pause(20);
    }
    return true;
}

// Parts built in the background (the result beside the list in a wide window) are complete.
bool nothingIncubating(QQuickWindow *window)
{
    const QQmlEngine *engine = qmlEngine(window);
    return !engine || !engine->incubationController() || engine->incubationController()->incubatingObjectCount() == 0;
}

class Shooter
{
public:
    Shooter(QQuickWindow *window, QString outDir, QString suffix)
        : m_window(window), m_outDir(std::move(outDir)), m_suffix(std::move(suffix))
    {
    }

    const QString &outDir() const { return m_outDir; }
    const QString &suffix() const { return m_suffix; }
    QString pathOf(const QString &name) const { return QDir(m_outDir).filePath(name + m_suffix + QStringLiteral(".png")); }

    // Lets animations and loading finish, then saves the window.
    bool shoot(const QString &name)
    {
        if (!waitFor([this] { return nothingIncubating(m_window); }))
            std::fprintf(stderr, "%s: still building after 5 s\n", qPrintable(name));
        pause(700);
        const QImage image = m_window->grabWindow();
        const QString path = pathOf(name);
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }

private:
    QQuickWindow *m_window;
    QString m_outDir;
    QString m_suffix;
};

QQuickItem *openDetail(QQuickWindow *window, AppProvider &provider, qint64 id)
{
    for (const Scheibe &s : provider.scheiben()) {
        if (s.id == id) {
            const QVariantMap properties{{QStringLiteral("scheibe"), QVariant::fromValue(s)}};
            QVariant page;
            QMetaObject::invokeMethod(
                window, "openPage", Q_RETURN_ARG(QVariant, page),
                Q_ARG(QVariant, QStringLiteral("qrc:/Ringfolio/screens/ergebnisse/ErgebnisDetailScreen.qml")),
                Q_ARG(QVariant, properties));
            return page.value<QQuickItem *>();
        }
    }
    return nullptr;
}

void closePage(QQuickItem *page)
{
    QMetaObject::invokeMethod(page, "close");
    pause(400);
}

// A fresh window over provider, in the given size; nullptr when Main.qml did not load.
QQuickWindow *openMainWindow(QQmlApplicationEngine &engine, AppProvider &provider, const QSize &size)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppSetup::registerProvider(engine, &provider);
    engine.load(QUrl(QStringLiteral("qrc:/Ringfolio/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    window->resize(size);
    return window;
}

// The results list while the stored results are still being read (a second start over the same
// files, its keyring held back).
bool shootLoading(const QTemporaryDir &data, Shooter &finished, const QSize &size)
{
    QTimer gate;
    gate.setSingleShot(true);
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(data.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<GatedCredentialStore>(&gate));
    AppProvider provider(data.filePath(QStringLiteral("ringfolio.db")),
                         std::move(settings));
    QQmlApplicationEngine engine;
    QQuickWindow *window = openMainWindow(engine, provider, size);
    if (!window)
        return false;
    Shooter shooter(window, finished.outDir(), finished.suffix());
    bool ok = provider.loading() && shooter.shoot(QStringLiteral("ergebnisse_laden"));
    gate.start(0);
    ok &= waitFor([&] { return !provider.loading(); });
    ok &= waitFor([&] { return nothingIncubating(window); });
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

std::unique_ptr<AppProvider> makeProvider(const QTemporaryDir &data)
{
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(data.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<MemoryCredentialStore>());
    return std::make_unique<AppProvider>(data.filePath(QStringLiteral("ringfolio.db")),
                                         std::move(settings));
}

// The results list over a database cut to half its size: the reason, the path, "Erneut versuchen".
bool shootDamaged(const QString &outDir, const QSize &size, const QString &suffix)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("ringfolio.db"));
    {
        std::unique_ptr<AppProvider> writer = makeProvider(data);
        SampleResults::store(*writer, data.filePath(QStringLiteral("anhang")));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() / 2))
        return false;
    file.close();
    std::unique_ptr<AppProvider> provider = makeProvider(data);
    bool ok = true;
    {
        QQmlApplicationEngine engine;
        QQuickWindow *window = openMainWindow(engine, *provider, size);
        if (!window)
            return false;
        Shooter shooter(window, outDir, suffix);
        ok = waitFor([&] { return !provider->loadError().isEmpty(); }) && shooter.shoot(QStringLiteral("ergebnisse_defekt"));
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    warnings.removeIf([](const QString &w) { return w.startsWith(QLatin1String("loading the stored results failed")); });
    return ok;
}

// The statistics over a long history, each tab ("statistik_<months>_monate_<tab><suffix>"): the
// results spread evenly over the months from January of the first year, rifle and pistol taking
// turns.
bool shootLongHistory(const QString &outDir, const QSize &size, const QString &suffix, int months, int results,
                      double fontSize = 14)
{
    QTemporaryDir data;
    std::unique_ptr<AppProvider> provider = makeProvider(data);
    if (fontSize != 14)
        SyncWait::run(provider->updateSettings(provider->settings().copyWith({.fontSize = fontSize})));
    const QDate start(2024 - (months - 1) / 12, 1, 10);
    for (int i = 0; i < results; ++i) {
        const int month = int(qint64(i) * months / results);
        Scheibe s;
        s.scheibenId = 5000 + i;
        s.shooterName = QStringLiteral("Muster, Max");
        s.discipline = i % 2 == 0 ? QStringLiteral("LG") : QStringLiteral("LP");
        s.date = DateTimeValue::fromQDateTime(QDateTime(start.addMonths(month), QTime(18, 0).addSecs(60 * (i % 300))));
        s.totalRing = 370 + (month * 7 + (i % 2) * 5 + i % 3) % 25;
        s.totalRing01 = s.totalRing + 15.3;
        s.seriesCount = 4;
        s.targetType = i % 2 == 0 ? QStringLiteral("lg") : QStringLiteral("lp");
        SyncWait::run(provider->addScheibe(ResultRecord{s, {}, {}}));
    }
    QQmlApplicationEngine engine;
    QQuickWindow *window = openMainWindow(engine, *provider, size);
    if (!window)
        return false;
    Shooter shooter(window, outDir, suffix);
    bool ok = waitFor([&] { return provider->scheibenCount() == results; });
    QMetaObject::invokeMethod(window, "showDestination", Q_ARG(QVariant, QStringLiteral("Statistik")));
    QQuickItem *statistik = nullptr;
    ok &= waitFor([&] { return (statistik = window->findChild<QQuickItem *>(QStringLiteral("statistikScreen"))); });
    static const char *const tabs[] = {"verlauf", "ergebnisse", "schuesse"};
    for (int tab = 0; ok && tab < 3; ++tab) {
        statistik->setProperty("currentTab", tab);
        pause(300); // the page is made in the background
        ok &= shooter.shoot(QStringLiteral("statistik_%1_monate_%2").arg(months).arg(QLatin1String(tabs[tab])));
    }
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

// "Trefferbild" over 200 results (150 air rifle grouped right of and above the centre, 50 air
// pistol), all of them and one shooter's last ten LG results, and "Verlauf" with its moving average.
bool shootShotPicture(const QString &outDir, const QSize &size, const QString &suffix)
{
    QTemporaryDir data;
    std::unique_ptr<AppProvider> provider = makeProvider(data);
    std::mt19937 random(42);
    std::normal_distribution<double> spread(0, 1.0);
    QList<ResultRecord> records;
    const QDateTime newest(QDate(2024, 4, 12), QTime(19, 0));
    for (int i = 0; i < 200; ++i) {
        const bool pistol = i % 4 == 3;
        Scheibe s;
        s.scheibenId = 7000 + i;
        s.shooterName = i % 8 == 1 ? QStringLiteral("Zander, Eva") : QStringLiteral("Muster, Max");
        s.discipline = pistol ? QStringLiteral("LP") : QStringLiteral("LG");
        s.targetType = pistol ? QStringLiteral("lp") : QStringLiteral("lg");
        s.date = DateTimeValue::fromQDateTime(newest.addDays(-3 * i));
        s.seriesCount = 4;
        s.scoringFormat = QStringLiteral("zehntel");
        // Slowly better towards the newest, with the scatter of real results.
        const double trend = pistol ? 365 + (200 - i) * 0.05 : 398 + (200 - i) * 0.04;
        s.totalRing01 = std::round((trend + 4.0 * spread(random)) * 10) / 10;
        s.totalRing = std::floor(s.totalRing01 * 0.93);
        QList<Serie> serien;
        QList<QList<Treffer>> treffer;
        for (int n = 1; n <= 4; ++n) {
            Serie serie;
            serie.serieNumber = n;
            QList<Treffer> shots;
            for (int k = 1; k <= 10; ++k) {
                Treffer t;
                t.shotNumber = k;
                // LG: centred 0.9 mm right and 0.6 mm high; LP: 4 mm low left.
                const double x = pistol ? -400 + 1100 * spread(random) : 90 + 260 * spread(random);
                const double y = pistol ? -400 + 1100 * spread(random) : 60 + 260 * spread(random);
                t.posX = std::round(x);
                t.posY = std::round(y);
                t.ring01 = std::max(0.0, std::round((10.9 - std::hypot(x, y) / (pistol ? 800.0 : 250.0)) * 10) / 10);
                t.ring = std::floor(t.ring01);
                shots << t;
            }
            serie.totalRing01 = 0;
            for (const Treffer &t : shots)
                serie.totalRing01 += t.ring01;
            serie.totalRing = std::floor(serie.totalRing01);
            serien << serie;
            treffer << shots;
        }
        records.append({s, serien, treffer});
    }
    SyncWait::run(provider->addResults(records, [](qint64, qint64) {}));
    QQmlApplicationEngine engine;
    QQuickWindow *window = openMainWindow(engine, *provider, size);
    if (!window)
        return false;
    Shooter shooter(window, outDir, suffix);
    bool ok = waitFor([&] { return provider->scheibenCount() == 200; });
    QMetaObject::invokeMethod(window, "showDestination", Q_ARG(QVariant, QStringLiteral("Statistik")));
    QQuickItem *statistik = nullptr;
    ok &= waitFor([&] { return (statistik = window->findChild<QQuickItem *>(QStringLiteral("statistikScreen"))); });
    if (!ok)
        return false;
    QObject *controller = statistik->property("controller").value<QObject *>();
    controller->setProperty("movingAverage", true);
    pause(300);
    ok &= shooter.shoot(QStringLiteral("statistik_verlauf_schnitt"));
    controller->setProperty("movingAverage", false);

    statistik->setProperty("currentTab", 3);
    QObject *pictures = nullptr;
    const auto pictureReady = [&] {
        if (!pictures) {
            if (auto *tab = statistik->findChild<QQuickItem *>(QStringLiteral("trefferbildTab")))
                pictures = tab->property("controller").value<QObject *>();
        }
        return pictures && pictures->property("ready").toBool() && !pictures->property("busy").toBool();
    };
    ok &= waitFor(pictureReady);
    ok &= shooter.shoot(QStringLiteral("statistik_trefferbild"));
    // A coach: one shooter's last ten air-rifle results.
    provider->setFilterName(QStringLiteral("Muster, Max"));
    provider->setFilterDiscipline(QStringLiteral("LG"));
    pictures->setProperty("last", 10);
    pause(50);
    ok &= waitFor(pictureReady);
    ok &= shooter.shoot(QStringLiteral("statistik_trefferbild_lg_letzte10"));
    provider->setFilterName(std::nullopt);
    provider->setFilterDiscipline(std::nullopt);
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

// One round through every screen in a window of the given size, over fresh sample data.
bool shootAll(const QString &outDir, const QSize &size, const QString &suffix, double fontSize = 14)
{
    QTemporaryDir data;
    if (!data.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return false;
    }
    auto settings = std::make_unique<SettingsService>(
        std::make_unique<QSettings>(data.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_unique<MemoryCredentialStore>());
    AppProvider provider(data.filePath(QStringLiteral("ringfolio.db")),
                         std::move(settings));
    const SampleResults::Stored samples = SampleResults::store(provider, data.filePath(QStringLiteral("anhang")));
    if (fontSize != 14)
        SyncWait::run(provider.updateSettings(provider.settings().copyWith({.fontSize = fontSize})));

    QQmlApplicationEngine engine;
    QQuickWindow *window = openMainWindow(engine, provider, size);
    if (!window) {
        std::fprintf(stderr, "Main.qml could not be loaded\n");
        return false;
    }
    Shooter shooter(window, outDir, suffix);
    bool ok = waitFor([&] { return provider.scheibenCount() == samples.count; });
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("ergebnisseScreen"));
    ok = ok && list;
    if (!ok) {
        std::fprintf(stderr, "the results list did not show the sample results\n");
        return false;
    }
    QObject *listController = list->property("controller").value<QObject *>();

    // Results list: grouped by month (27 results), then only the air-pistol results (flat), the
    // filter row shown.
    ok &= shooter.shoot(QStringLiteral("ergebnisse_gruppiert"));
    provider.setFilterDiscipline(QStringLiteral("LP"));
    ok &= shooter.shoot(QStringLiteral("ergebnisse_flach"));
    listController->setProperty("showFilter", true);
    provider.setFilterName(QStringLiteral("Muster, Max"));
    ok &= shooter.shoot(QStringLiteral("ergebnisse_filter"));
    provider.setFilterDiscipline(std::nullopt);
    provider.setFilterName(std::nullopt);
    listController->setProperty("showFilter", false);

    // Navigation drawer
    if (auto *drawer = window->findChild<QObject *>(QStringLiteral("navigationDrawer"))) {
        QMetaObject::invokeMethod(drawer, "open");
        ok &= shooter.shoot(QStringLiteral("navigation"));
        QMetaObject::invokeMethod(drawer, "close");
        pause(400);
    }

    // Result detail of the rifle result with its PDF sheet: every tab.
    QQuickItem *detail = openDetail(window, provider, samples.withPdf);
    ok &= detail != nullptr;
    if (detail) {
        ok &= shooter.shoot(QStringLiteral("detail_uebersicht"));
        QObject *controller = detail->property("controller").value<QObject *>();
        detail->setProperty("currentTab", 1);
        QMetaObject::invokeMethod(controller, "chooseChip", Q_ARG(int, 2));
        QObject *serien = controller->property("serien").value<QObject *>();
        QMetaObject::invokeMethod(serien, "toggleExpanded", Q_ARG(int, 1));
        ok &= shooter.shoot(QStringLiteral("detail_serien"));
        detail->setProperty("currentTab", 2);
        pause(1500); // the PDF renders its page in the background
        ok &= shooter.shoot(QStringLiteral("detail_anhang_pdf"));
        closePage(detail);
    }

    // A result whose printed sums disagree: its marked card near the top of a filtered list, then
    // its overview with one line per disagreement.
    provider.setFilterDiscipline(QStringLiteral("LG"));
    provider.setFilterName(QStringLiteral("Beispiel, Erika"));
    ok &= shooter.shoot(QStringLiteral("ergebnisse_summen"));
    provider.setFilterDiscipline(std::nullopt);
    provider.setFilterName(std::nullopt);
    detail = openDetail(window, provider, samples.withSumWarning);
    ok &= detail != nullptr;
    if (detail) {
        ok &= shooter.shoot(QStringLiteral("detail_summen"));
        closePage(detail);
    }

    // The pistol result with a photo of its target card.
    detail = openDetail(window, provider, samples.withImage);
    ok &= detail != nullptr;
    if (detail) {
        ok &= shooter.shoot(QStringLiteral("detail_uebersicht_lp"));
        detail->setProperty("currentTab", 2);
        ok &= shooter.shoot(QStringLiteral("detail_anhang_bild"));
        // The question before deleting (answered with "Abbrechen").
        if (auto *dialog = detail->findChild<QObject *>(QStringLiteral("deleteDialog"))) {
            QMetaObject::invokeMethod(dialog, "open");
            ok &= shooter.shoot(QStringLiteral("detail_loeschen"));
            QMetaObject::invokeMethod(dialog, "close");
            pause(300);
        }
        closePage(detail);
    }

    ok &= shootGroups(samples.withPdf, samples.withImage, samples.withoutPositions,
                      {[&](const QString &name) { return shooter.shoot(name); }, [](int ms) { pause(ms); },
                       [&](qint64 id) { return openDetail(window, provider, id); },
                       [](QQuickItem *page) { closePage(page); },
                       [&](qint64 argb) {
                           SyncWait::run(provider.updateSettings(provider.settings().copyWith({.targetFillColor = argb})));
                       }});
    // The printed sheets of both results, once (they do not depend on the window).
    if (suffix.isEmpty())
        ok &= PrintShots::shoot(provider, {{QStringLiteral("lg"), samples.withPdf}, {QStringLiteral("lp"), samples.withImage}},
                                outDir);

    ok &= shootEinstellungenAndDb(window, provider, samples.withPdf,
                                  {[&](const QString &name) { return shooter.shoot(name); }, [](int ms) { pause(ms); },
                                   [&](qint64 id) { return openDetail(window, provider, id); },
                                   [](QQuickItem *page) { closePage(page); }});

    // File import, QR screen and manual entry.
    {
        ImportShots::Inputs inputs;
        for (const Scheibe &s : provider.scheiben()) {
            if (s.id == samples.withPdf && s.pdfPath)
                inputs.sheetPdf = *s.pdfPath;
            if (s.id == samples.withImage && s.pdfPath)
                inputs.photo = *s.pdfPath;
        }
        inputs.scratchDir = data.path();
        const auto grab = [&](const QString &name) {
            const QString path = shooter.pathOf(name);
            const bool saved = window->grabWindow().save(path);
            std::printf("%s\n", qPrintable(path));
            return saved;
        };
        ok &= ImportShots::run(window, provider, inputs, [&](const QString &name) { return shooter.shoot(name); },
                               grab);
    }
    // Import from the scoring server and its user administration, against a simulator.
    ok &= MeytonApiShots::run(window, provider,
                              {[&](const QString &name) { return shooter.shoot(name); },
                               [](const std::function<bool()> &condition, int ms) { return waitFor(condition, ms); },
                               [](int ms) { pause(ms); }});

    ok &= shootStatistikAndBackup(window, provider, [&](const QString &name) { return shooter.shoot(name); });

    ok &= shootLoading(data, shooter, size);

    // A stored result that cannot be read (its date written by another program): the line above
    // the list, then above the list that is empty but for it.
    window->resize(size);
    QMetaObject::invokeMethod(window, "showDestination", Q_ARG(QVariant, QStringLiteral("Ergebnisse")));
    const QString databasePath = data.filePath(QStringLiteral("ringfolio.db"));
    const qint64 unreadable = *provider.scheiben().constLast().id;
    const QString readableDate = provider.scheiben().constLast().date.toIsoString();
    ok &= setStoredDate(databasePath, unreadable, QStringLiteral("0000-00-00T00:00:00.000"));
    SyncWait::run(provider.loadData());
    ok &= shooter.shoot(QStringLiteral("ergebnisse_unlesbar"));
    const BlockList<Scheibe> all = provider.scheiben(); // a copy: every deletion reloads the list
    for (const Scheibe &s : all)
        SyncWait::run(provider.deleteScheibe(*s.id));
    ok &= shooter.shoot(QStringLiteral("ergebnisse_leer_unlesbar"));

    // The empty list, after every result is deleted: how results get in.
    ok &= setStoredDate(databasePath, unreadable, readableDate);
    SyncWait::run(provider.loadData());
    SyncWait::run(provider.deleteScheibe(unreadable));
    ok &= shooter.shoot(QStringLiteral("ergebnisse_leer"));
    ok &= waitFor([&] { return nothingIncubating(window); });
    // The window goes before its engine, with whatever it still builds in the background.
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ringfolio-screenshots OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 2;
    }
    previousHandler = qInstallMessageHandler(recordWarnings);
    AppSetup::configureApplication(app);

    // RINGFOLIO_SHOTS_STATISTIK_ONLY: the statistics over long histories only.
    const bool all = qEnvironmentVariableIsEmpty("RINGFOLIO_SHOTS_STATISTIK_ONLY");
    bool ok = true;
    if (all) {
        ok &= shootAll(outDir, QSize(480, 860), QString());
        ok &= shootAll(outDir, QSize(1280, 800), QStringLiteral("_wide"));
        ok &= shootDamaged(outDir, QSize(480, 860), QString());
        ok &= shootDamaged(outDir, QSize(1280, 800), QStringLiteral("_wide"));
    }
    // 40 months of two results each; ten years of 1,000 results.
    for (const auto &[size, suffix] : {std::pair{QSize(480, 860), QString()}, {QSize(1280, 800), QStringLiteral("_wide")}}) {
        ok &= shootLongHistory(outDir, size, suffix, 40, 80);
        ok &= shootLongHistory(outDir, size, suffix, 120, 1000);
        ok &= shootShotPicture(outDir, size, suffix);
    }
    // The largest text size, narrow and wide, unless RINGFOLIO_SHOTS_QUICK is set.
    if (qEnvironmentVariableIsEmpty("RINGFOLIO_SHOTS_QUICK")) {
        if (all) {
            ok &= shootAll(outDir, QSize(480, 860), QStringLiteral("_text22"), 22);
            ok &= shootAll(outDir, QSize(1280, 800), QStringLiteral("_text22_wide"), 22);
        }
        ok &= shootLongHistory(outDir, QSize(480, 860), QStringLiteral("_text22"), 40, 80, 22);
        ok &= shootLongHistory(outDir, QSize(1280, 800), QStringLiteral("_text22_wide"), 40, 80, 22);
    }

    if (!warnings.isEmpty()) {
        std::fprintf(stderr, "%lld QML warning(s):\n%s\n", qlonglong(warnings.size()),
                     qPrintable(warnings.join(QLatin1Char('\n'))));
        return 1;
    }
    return ok ? 0 : 1;
}
