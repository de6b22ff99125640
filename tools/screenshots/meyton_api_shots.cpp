/*
 * Drives the app through the Meyton API import and administration screens against a local scoring
 * simulator and screenshots each state. run starts the simulator with a random admin password, two
 * users and today's results in two disciplines, then keeps rewriting the API settings and
 * reopening screens through Navigator, which selects destinations on the main screen's controller.
 * Each step waits on controller properties or visible items before calling tools.shoot, and ok
 * gathers every wait and shot. Settings saved in before are put back at the normal end, while a
 * missing controller returns early through fail.
 */
#include "meyton_api_shots.h"

#include "providers/app_provider.h"
#include "scoring_simulator.h"
#include "sync_wait.h"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QVariantList>
#include <cstdio>
#include <ctime>

namespace MeytonApiShots {

namespace {

// A password nobody wrote down: 24 random letters and digits.
std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string password;
    for (int i = 0; i < 24; ++i)
        password += alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
    return password;
}

// The seeded results of the two 40-shot disciplines, all moved to today: a list of today with two
// disciplines, so that the filter row shows.
std::vector<SimResult> twoDisciplinesToday(std::time_t now)
{
    std::vector<SimResult> results;
    // Each result is a copy, so moving it into results leaves the seed's own list untouched.
    for (SimResult result : SimResults::seed(now)) {
        if (result.disziplin == "LG 40 Schuss" || result.disziplin == "LP 40 Schuss")
            results.push_back(std::move(result));
    }
    // Spread between midnight and now, oldest first, as the seeded order is.
    std::tm day{};
    // Zeroing the clock fields and setting tm_isdst to -1 lets mktime find local midnight and
    // choose daylight saving itself.
    localtime_r(&now, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&day);
    for (std::size_t i = 0; i < results.size(); ++i) {
        SimResult &result = results[i];
        // Multiplying before dividing keeps whole seconds: with three results at noon (43200 s
        // after midnight) they land at 3:00, 6:00 and 9:00, none at now itself, in index order.
        result.time = midnight + (now - midnight) * std::time_t(i + 1) / std::time_t(results.size() + 1);
        result.zeitstempel = SimResults::localIso(result.time);
        // The document's own Zeitstempel is rewritten too, so what the simulator serves agrees
        // with result.time.
        result.document["scheibe"]["Zeitstempel"] = result.zeitstempel;
    }
    return results;
}

// Selects destinations by label through the controller of the object named mainScreen.
class Navigator
{
public:
    // When mainScreen or its controller is missing, m_controller stays null and valid reports
    // false.
    Navigator(QQuickWindow *window, const Tools &tools) : m_window(window), m_tools(tools)
    {
        if (QObject *main = window->findChild<QObject *>(QStringLiteral("mainScreen")))
            m_controller = main->property("controller").value<QObject *>();
    }

    bool valid() const { return m_controller != nullptr; }

    // Shows the destination with that label afresh (leaving it first when it is shown).
    QQuickItem *show(const QString &label, const QString &screenName)
    {
        select(QStringLiteral("Ergebnisse"));
        // The pause lets the switch to the list take effect before the label is selected again.
        m_tools.pause(200);
        select(label);
        QQuickItem *screen = nullptr;
        // screen is assigned inside the predicate, so the last lookup is returned: null if nothing
        // with that object name appeared within 5000 ms.
        m_tools.waitFor([&] { return (screen = m_window->findChild<QQuickItem *>(screenName)) != nullptr; }, 5000);
        return screen;
    }

    void select(const QString &label)
    {
        // The destinations are read on each call; every entry with a matching label is selected by
        // its index, and an unknown label selects nothing.
        const QVariantList destinations = m_controller->property("destinations").toList();
        for (int i = 0; i < destinations.size(); ++i) {
            if (destinations[i].toMap().value(QStringLiteral("label")).toString() == label)
                QMetaObject::invokeMethod(m_controller, "select", Q_ARG(int, i));
        }
    }

private:
    QQuickWindow *m_window;
    // Held by reference, so the Tools must outlive the Navigator.
    const Tools &m_tools;
    QObject *m_controller = nullptr;
};

bool visible(QQuickItem *screen, const char *name)
{
    // False both when no child has that object name and when it is hidden.
    auto *item = screen->findChild<QQuickItem *>(QString::fromLatin1(name));
    return item && item->isVisible();
}

int closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free local port; the probe closes when it goes out of scope,
    // so nothing listens there afterwards.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool fail(const char *what)
{
    // Returns false so callers can write return fail(...).
    std::fprintf(stderr, "server screens: %s\n", what);
    return false;
}

} // namespace

bool run(QQuickWindow *window, AppProvider &provider, const Tools &tools)
{
    // This password is reused to configure the app; the users' passwords are thrown away since
    // only their listing is shown.
    const std::string adminPassword = randomPassword();
    ScoringSimulator::Options options;
    options.adminPassword = adminPassword;
    options.results = twoDisciplinesToday(std::time(nullptr));
    ScoringSimulator sim(std::move(options));
    sim.putUser("anna", randomPassword(), "user");
    sim.putUser("gast", randomPassword(), "restricted");
    const int port = sim.start(0);
    // A port of zero or less counts as the simulator not running.
    if (port <= 0)
        return fail("the simulator could not start");
    const QString endpoint = QStringLiteral("http://127.0.0.1:%1").arg(port);

    Navigator navigator(window, tools);
    if (!navigator.valid())
        return fail("no main screen");
    // configure builds every setting from this copy with only the API fields changed, so one
    // step's settings never carry into the next.
    const AppSettings before = provider.settings();
    const auto configure = [&](const QString &url, const QString &password) {
        // SyncWait blocks until the update finishes, so the screen is reopened with the new
        // settings.
        SyncWait::run(provider.updateSettings(before.copyWith(
            {.apiEndpoint = url, .apiLogin = QStringLiteral("admin"), .apiPassword = password,
             // today's list: no shooter set by the shots before
             .apiVorname = QString(), .apiNachname = QString(), .apiSportpassId = std::optional<qint64>()})));
    };
    // Failures are gathered with &= rather than returned, so later shots are still taken.
    bool ok = true;

    // Not configured: no password.
    configure(endpoint, QString());
    QQuickItem *screen = navigator.show(QStringLiteral("Meyton API"), QStringLiteral("meytonApiImportScreen"));
    ok &= screen && tools.waitFor([&] { return visible(screen, "errorView"); }, 5000);
    ok &= tools.shoot(QStringLiteral("meyton_api_nicht_konfiguriert"));

    // A server that cannot be reached.
    configure(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), QString::fromStdString(adminPassword));
    screen = navigator.show(QStringLiteral("Meyton API"), QStringLiteral("meytonApiImportScreen"));
    // The unreachable server gets a longer wait than the missing password.
    ok &= screen && tools.waitFor([&] { return visible(screen, "errorView"); }, 10000);
    ok &= tools.shoot(QStringLiteral("meyton_api_verbindungsfehler"));

    // Today's list with two disciplines and three entries selected.
    configure(endpoint, QString::fromStdString(adminPassword));
    screen = navigator.show(QStringLiteral("Meyton API"), QStringLiteral("meytonApiImportScreen"));
    QObject *controller = screen ? screen->property("controller").value<QObject *>() : nullptr;
    ok &= controller && tools.waitFor([&] { return controller->property("entryCount").toInt() > 0; }, 5000);
    if (!controller)
        return fail("the import screen did not list the entries");
    QObject *entries = controller->property("entries").value<QObject *>();
    QList<qint64> ids;
    auto *model = qobject_cast<QAbstractItemModel *>(entries);
    // The first three rows give the ids, read from role UserRole + 1.
    for (int row = 0; row < model->rowCount() && ids.size() < 3; ++row)
        ids << model->index(row, 0).data(Qt::UserRole + 1).toLongLong();
    for (qint64 id : ids)
        QMetaObject::invokeMethod(controller, "toggleItem", Q_ARG(qint64, id));
    ok &= tools.shoot(QStringLiteral("meyton_api_liste"));

    // The question, then the import with a slow second entry.
    QObject *dialog = screen->property("importDialog").value<QObject *>();
    QMetaObject::invokeMethod(dialog, "open");
    ok &= tools.shoot(QStringLiteral("meyton_api_frage"));
    QMetaObject::invokeMethod(dialog, "close");
    tools.pause(300);
    // ids.value(1) is the second id, or 0 when fewer were found; delaying its answer by three
    // seconds holds the import at one done entry for the next shot.
    sim.delayAnswers("GET", "/api/scheibe/" + std::to_string(ids.value(1)), std::chrono::seconds(3));
    QMetaObject::invokeMethod(controller, "startImport");
    ok &= tools.waitFor([&] { return controller->property("importedCount").toInt() == 1; }, 5000);
    ok &= tools.shoot(QStringLiteral("meyton_api_import_laeuft"));
    // loading turning false marks the end of the import, delayed entry included.
    ok &= tools.waitFor([&] { return !controller->property("loading").toBool(); }, 10000);
    tools.pause(200);
    ok &= tools.shoot(QStringLiteral("meyton_api_importiert"));

    // An entry the server fails on stays selected and shows why.
    const qint64 failing = model->rowCount() > 3 ? model->index(3, 0).data(Qt::UserRole + 1).toLongLong() : 0;
    sim.script("GET", "/api/scheibe/" + std::to_string(failing),
               {500, "Datenbank nicht erreichbar", "text/plain", {}});
    QMetaObject::invokeMethod(controller, "toggleItem", Q_ARG(qint64, failing));
    QMetaObject::invokeMethod(controller, "startImport");
    ok &= tools.waitFor([&] { return !controller->property("loading").toBool(); }, 5000);
    ok &= tools.shoot(QStringLiteral("meyton_api_fehlgeschlagen"));

    // The users: the admin and two others, then each dialog (once the import's notice is gone).
    tools.pause(4000);
    screen = navigator.show(QStringLiteral("Admin"), QStringLiteral("meytonApiAdminScreen"));
    QObject *admin = screen ? screen->property("controller").value<QObject *>() : nullptr;
    // Three users: the admin plus anna and gast put in before the start.
    ok &= admin && tools.waitFor([&] { return admin->property("users").toList().size() == 3; }, 5000);
    if (!admin)
        return fail("the administration screen did not list the users");
    ok &= tools.shoot(QStringLiteral("meyton_admin_liste"));

    QObject *add = screen->property("addDialog").value<QObject *>();
    QMetaObject::invokeMethod(add, "open");
    tools.pause(300);
    // The login field is filled only when a child with that name exists.
    if (QObject *login = add->findChild<QObject *>(QStringLiteral("loginField")))
        login->setProperty("text", QStringLiteral("neu"));
    ok &= tools.shoot(QStringLiteral("meyton_admin_anlegen"));
    QMetaObject::invokeMethod(add, "close");
    tools.pause(300);

    QVariant ignored;
    // Calls a function of the admin screen with one or two arguments, shoots, then closes the
    // named dialog; any count other than two passes only the first.
    const auto ask = [&](const char *function, const char *dialogName, std::initializer_list<QString> args,
                         const QString &shotName) {
        if (args.size() == 2)
            QMetaObject::invokeMethod(screen, function, Q_RETURN_ARG(QVariant, ignored),
                                      Q_ARG(QVariant, *args.begin()), Q_ARG(QVariant, *(args.begin() + 1)));
        else
            QMetaObject::invokeMethod(screen, function, Q_RETURN_ARG(QVariant, ignored), Q_ARG(QVariant, *args.begin()));
        bool shot = tools.shoot(shotName);
        QMetaObject::invokeMethod(screen->property(dialogName).value<QObject *>(), "close");
        tools.pause(300);
        return shot;
    };
    ok &= ask("askRole", "roleDialog", {QStringLiteral("gast"), QStringLiteral("restricted")},
              QStringLiteral("meyton_admin_rolle"));
    ok &= ask("askPassword", "passwordDialog", {QStringLiteral("anna")},
              QStringLiteral("meyton_admin_passwort"));
    ok &= ask("askDelete", "deleteDialog", {QStringLiteral("anna")},
              QStringLiteral("meyton_admin_loeschen"));

    // Back to the list and the settings as they were.
    navigator.select(QStringLiteral("Ergebnisse"));
    // Puts back the settings saved before the first configure.
    SyncWait::run(provider.updateSettings(before));
    tools.pause(200);
    // The message is printed only once, after all steps, however many failed.
    if (!ok)
        fail("a shot of the server screens failed");
    return ok;
}

} // namespace MeytonApiShots
