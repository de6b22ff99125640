// The server user administration's controller against the simulator on a free loopback port:
// the list with its rows, and adding, re-roling, re-passwording and deleting users with the
// notices, what goes over the wire and when the list is loaded again.

#include "meyton_api_admin_controller.h"
#include "server_test_case.h"
#include "services/meyton_api_service.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

const std::string adminPassword = "admin-sim-passwort";

} // namespace

class TestMeytonApiAdminController : public ServerTestCase
{
    Q_OBJECT

public:
    TestMeytonApiAdminController()
        : ServerTestCase(adminPassword)
    {
    }

private:
    // Builds a controller on the current app's provider and runs connectToServer to completion. It
    // then empties the simulator's record of received requests, so that afterwards
    // m_sim->received() holds only what the test's own operations send, not the login and the
    // first list request.
    std::unique_ptr<MeytonApiAdminController> connected()
    {
        auto controller = std::make_unique<MeytonApiAdminController>();
        controller->setProvider(m_app->provider.get());
        SyncWait::run(controller->connectToServer());
        m_sim->clearReceived();
        return controller;
    }

    // Flattens each row to "login/role", so a row for anna with role user gives "anna/user". Tests
    // can then check membership, or compare the whole list before and after an operation that
    // should leave it alone.
    QStringList logins(const MeytonApiAdminController &controller)
    {
        QStringList list;
        for (const auto &row : controller.userRows())
            list << row.login + "/" + row.role;
        return list;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }
    void cleanupTestCase() { stopServer(); }
    // Each test starts on a fresh app, which cleanup drops again. The simulator is started once
    // for the whole case in initTestCase.
    void init() { freshApp(); }

    void cleanup() { m_app.reset(); }

    void connectListsUsers()
    {
        m_sim->putUser("anna", "anna-passwort-1", "user");
        m_sim->putUser("gast", "gast-passwort-1", "restricted");
        auto controller = connected();
        QVERIFY2(!controller->hasError(), qPrintable(controller->error()));
        QVERIFY(!controller->connecting());
        QVERIFY(!controller->busy());
        // This test never puts "admin", so the row must come from the simulator's own users.
        QVERIFY(logins(*controller).contains("admin/admin"));
        QVERIFY(logins(*controller).contains("anna/user"));
        QVERIFY(logins(*controller).contains("gast/restricted"));
        // The text is built from the row count, so three rows give "3 Benutzer".
        QCOMPARE(controller->countText(), QStringLiteral("%1 Benutzer").arg(controller->userRows().size()));
        // isAdmin must follow the role string exactly, so "user" and "restricted" rows are never
        // flagged as admin.
        for (const auto &row : controller->userRows())
            QCOMPARE(row.isAdmin, row.role == "admin");
    }

    // The two rows fail at different steps. A wrong password with status 0 (nothing scripted) is
    // refused at the login. The right password, with the list scripted to 503, passes the login
    // and fails on GET /api/users. The texts differ in their prefix: "Verbindung
    // fehlgeschlagen:\n" for the login, "Fehler: " for the list.
    void connectFailures_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << "falsch" << 0 << "Verbindung fehlgeschlagen:\nException: Login fehlgeschlagen (401)";
        QTest::newRow("list fails") << QString::fromStdString(adminPassword) << 503
                                    << "Fehler: Exception: API-Fehler 503: gesperrt";
    }

    void connectFailures()
    {
        QFETCH(QString, password);
        QFETCH(int, listStatus);
        QFETCH(QString, text);
        configure({.apiPassword = password});
        // A status of 0 leaves the list unscripted, so only the login can fail.
        if (listStatus)
            m_sim->script("GET", "/api/users", {listStatus, "gesperrt", "text/plain"});
        auto controller = connected();
        // After either failure, connecting and busy are both false again, so the screen can offer
        // another attempt.
        QCOMPARE(controller->error(), text);
        QVERIFY(!controller->connecting());
        QVERIFY(!controller->busy());
    }

    // Unlike the import screen, empty settings are not checked first: the login just fails.
    void emptySettingsStillTryTheLogin()
    {
        configure({.apiLogin = QString(), .apiPassword = QString()});
        auto controller = std::make_unique<MeytonApiAdminController>();
        controller->setProvider(m_app->provider.get());
        SyncWait::run(controller->connectToServer());
        QVERIFY(controller->error().startsWith("Verbindung fehlgeschlagen:\n"));
        // connected() is not used here, so the record still holds everything: exactly one request,
        // the failed login, and no list request after it.
        QCOMPARE(m_sim->received().size(), size_t(1));
    }

    void malformedUsersAreShownAsInvalid()
    {
        // There are five entries: a proper one, one with a numeric login, one without a role, one
        // with a null role, and one with an extra field. Only the middle three are invalid; the
        // unknown extra field is tolerated.
        m_sim->script("GET", "/api/users",
                      {200, R"([{"Login":"anna","Role":"user"},{"Login":5,"Role":"user"},{"Login":"x"},)"
                            R"({"Login":"y","Role":null},{"Login":"chef","Role":"admin","Extra":1}])"});
        auto controller = connected();
        QVERIFY2(!controller->hasError(), qPrintable(controller->error()));
        const auto &rows = controller->userRows();
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[0].valid);
        for (int i : {1, 2, 3})
            QVERIFY(!rows[i].valid);
        QVERIFY(rows[4].valid && rows[4].isAdmin);
        // An invalid row keeps its place with a placeholder login instead of being dropped, which
        // is why the count still says 5.
        QCOMPARE(controller->users().at(1).toMap().value("login").toString(), "(ungültiger Eintrag)");
        QCOMPARE(controller->countText(), "5 Benutzer");
    }

    void addUser()
    {
        auto controller = connected();
        QSignalSpy notices(controller.get(), &MeytonApiAdminController::notice);
        const QStringList before = logins(*controller);

        // Too short: the server refuses, the list stays, nothing is loaded again.
        SyncWait::run(controller->addUser(" kurz ", "abc", "user"));
        // Each notice carries two arguments, the text and the kind. The server's 422 body is
        // passed through verbatim after the "Fehler: Exception: API-Fehler 422: " prefix.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(),
                 R"(Fehler: Exception: API-Fehler 422: {"detail":"Das Passwort muss mindestens 10 Zeichen haben"})");
        QCOMPARE(notices[0][1].toString(), "error");
        QCOMPARE(logins(*controller), before);
        QVERIFY(!controller->busy());
        // Only the POST went out. No list request follows a refused operation, which is why the
        // rows equal the earlier ones.
        QCOMPARE(receivedTargets(), QList<std::string>{"POST /api/users"});
        // The login " kurz " arrives as "kurz", so it is trimmed before sending; the server
        // refuses only the 3-character password.
        QCOMPARE(m_sim->received().front().body, std::string(R"({"login":"kurz","password":"abc","role":"user"})"));

        // Login trimmed, password exactly as typed; then the list again and the green notice.
        m_sim->clearReceived();
        // The login "  neu \t" is trimmed to "neu", while the password "  lang genug " reaches the
        // server with its spaces unchanged.
        SyncWait::run(controller->addUser("  neu \t", "  lang genug ", "restricted"));
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[1][0].toString(), "Benutzer angelegt");
        QCOMPARE(notices[1][1].toString(), "success");
        // On success the POST is followed by a GET of the list, and that reload is how
        // "neu/restricted" appears in the rows.
        QCOMPARE(receivedTargets(), QList<std::string>({"POST /api/users", "GET /api/users"}));
        QCOMPARE(m_sim->received().front().body,
                 std::string(R"({"login":"neu","password":"  lang genug ","role":"restricted"})"));
        QVERIFY(logins(*controller).contains("neu/restricted"));
        QVERIFY(!controller->busy());
    }

    void changeRole()
    {
        m_sim->putUser("trainer", "trainer-passwort", "trainer");
        m_sim->putUser("bernd", "bernd-passwort-1", "user");
        auto controller = connected();
        QSignalSpy notices(controller.get(), &MeytonApiAdminController::notice);

        // Only "restricted" maps to index 1. Anything else, including the unknown "trainer", maps
        // to 0, the same index as "user".
        QCOMPARE(MeytonApiAdminController::roleIndexFor("restricted"), 1);
        QCOMPARE(MeytonApiAdminController::roleIndexFor("user"), 0);
        QCOMPARE(MeytonApiAdminController::roleIndexFor("trainer"), 0);

        SyncWait::run(controller->changeRole("bernd", "restricted"));
        QCOMPARE(notices.last()[0].toString(), "Rolle geändert");
        // The PUT to the user's role path comes first, then the list reload.
        QCOMPARE(receivedTargets(), QList<std::string>({"PUT /api/users/bernd/role", "GET /api/users"}));
        QCOMPARE(m_sim->received().front().body, std::string(R"({"role":"restricted"})"));
        QVERIFY(logins(*controller).contains("bernd/restricted"));

        // A role the server does not know is sent unchanged; its refusal is a red notice.
        m_sim->clearReceived();
        // "trainer" goes out unchanged and the simulator refuses it with 422. The single received
        // request shows that nothing is reloaded after the refusal.
        SyncWait::run(controller->changeRole("trainer", "trainer"));
        QCOMPARE(m_sim->received().front().body, std::string(R"({"role":"trainer"})"));
        QCOMPARE(notices.last()[1].toString(), "error");
        QVERIFY(notices.last()[0].toString().startsWith("Fehler: Exception: API-Fehler 422: "));
        QCOMPARE(receivedTargets().size(), 1);
        QVERIFY(!controller->busy());
    }

    // A password change is the one operation without a reload. Only the PUT is received, and
    // usersChanged never fires.
    void changePasswordDoesNotReload()
    {
        m_sim->putUser("carla", "carla-passwort-1", "user");
        auto controller = connected();
        QSignalSpy notices(controller.get(), &MeytonApiAdminController::notice);
        QSignalSpy users(controller.get(), &MeytonApiAdminController::usersChanged);
        SyncWait::run(controller->changePassword("carla", "neues passwort 2"));
        QCOMPARE(notices.last()[0].toString(), "Passwort geändert");
        QCOMPARE(notices.last()[1].toString(), "success");
        QCOMPARE(receivedTargets(), QList<std::string>{"PUT /api/users/carla/password"});
        QCOMPARE(m_sim->received().front().body, std::string(R"({"password":"neues passwort 2"})"));
        QCOMPARE(users.size(), 0);
        QVERIFY(!controller->busy());
        // Every notice is checked, not just the last one, so the new password appears in none of
        // them.
        for (const QList<QVariant> &notice : std::as_const(notices))
            QVERIFY(!notice.at(0).toString().contains("neues passwort"));

        // The new password works.
        MeytonApiService check(m_base);
        // A separate service on the same base URL logs in as carla with the new password. The test
        // counts on this login going through.
        SyncWait::run(check.login("carla", "neues passwort 2"));
    }

    void deleteUser()
    {
        m_sim->putUser("dora", "dora-passwort-1", "user");
        auto controller = connected();
        QSignalSpy notices(controller.get(), &MeytonApiAdminController::notice);
        // deleteQuestion is static and only formats the confirmation text; it sends nothing.
        QCOMPARE(MeytonApiAdminController::deleteQuestion("dora"), "Benutzer \"dora\" wird unwiderruflich gelöscht.");
        SyncWait::run(controller->deleteUser("dora"));
        QCOMPARE(notices.last()[0].toString(), "Benutzer \"dora\" gelöscht");
        // The DELETE is followed by a list reload, after which no row starts with "dora/".
        QCOMPARE(receivedTargets(), QList<std::string>({"DELETE /api/users/dora", "GET /api/users"}));
        QVERIFY(!logins(*controller).join(',').contains("dora/"));

        // A refused delete keeps the list.
        const QStringList before = logins(*controller);
        // The simulator refuses deleting "admin". The result is an error notice, no reload, and an
        // unchanged list.
        SyncWait::run(controller->deleteUser("admin"));
        QCOMPARE(notices.last()[1].toString(), "error");
        QCOMPARE(logins(*controller), before);
    }

    // A list failure after an operation turns the whole screen into the error state.
    void listFailureAfterAnOperation()
    {
        m_sim->putUser("emil", "emil-passwort-1", "user");
        auto controller = connected();
        // Only the reload is scripted to fail, so the PUT itself goes through.
        m_sim->script("GET", "/api/users", {500, "kaputt", "text/plain"});
        SyncWait::run(controller->changeRole("emil", "restricted"));
        // The reload error replaces the screen's state using the same "Fehler: " text as a failed
        // first list, even though the operation succeeded.
        QCOMPARE(controller->error(), "Fehler: Exception: API-Fehler 500: kaputt");
        QVERIFY(!controller->busy());

        m_sim->clearScripts();
        // With the script gone, a new connect clears the error. The "emil/restricted" row shows
        // that the earlier role change took effect on the server.
        SyncWait::run(controller->connectToServer());
        QVERIFY(!controller->hasError());
        QVERIFY(logins(*controller).contains("emil/restricted"));
    }
};

QTEST_MAIN(TestMeytonApiAdminController)
#include "tst_meyton_api_admin_controller.moc"
