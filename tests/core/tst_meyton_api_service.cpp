// The scoring-server client against the simulator on a free loopback port: what goes over the
// wire, the status and shape failures with their messages, and the seeded results end to end.

#include "running_simulator.h"
#include "services/meyton_api_error.h"
#include "services/endpoint_security.h"
#include "services/meyton_api_service.h"
#include "platform/network_error.h"
#include "sync_wait.h"
#include "test_support.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using Received = ScoringSimulator::ReceivedRequest;

namespace {

// The simulator's admin account is created with this password; loggedIn() uses it by default.
const std::string adminPassword = "sim-admin-passwort";

// Takes the task by value and drives it to completion, returning the failure text or "(no
// failure)".
template<typename T>
QString failureText(QCoro::Task<T> task)
{
    return TestSupport::failureOf([&] { SyncWait::run(std::move(task)); });
}

// A missing header becomes the text "(fehlt)", so tests can compare a header that is absent as an
// ordinary string.
std::string header(const Received &request, const char *name)
{
    const std::string *value = request.header(name);
    return value ? *value : std::string("(fehlt)");
}

} // namespace

// One simulator serves all test functions; init() wipes its scripted answers and request log
// before each one, so scripts and counts never leak between tests.
class TestMeytonApiService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScoringSimulator> m_sim;
    QString m_base;

    // The only request the simulator received since the last clear.
    Received single()
    {
        // qFatal ends the whole test run, not just the current function, when the count is not
        // exactly one.
        const auto received = m_sim->received();
        if (received.size() != 1)
            qFatal("expected one request, got %d", int(received.size()));
        return received.front();
    }

    // Clears the request log after login, so single() then sees only the request under test and
    // not the token request.
    std::unique_ptr<MeytonApiService> loggedIn(const QString &login = QStringLiteral("admin"),
                                               const QString &password = QString::fromStdString(adminPassword))
    {
        auto api = std::make_unique<MeytonApiService>(m_base);
        SyncWait::run(api->login(login, password));
        m_sim->clearReceived();
        return api;
    }

    // rfind with start 0 only matches at the front, so this is a prefix test; substr(7) drops the
    // seven characters of "Bearer ". Returns empty when the header is missing or uses another
    // scheme.
    std::string tokenOf(const Received &request)
    {
        const std::string authorization = header(request, "Authorization");
        return authorization.rfind("Bearer ", 0) == 0 ? authorization.substr(7) : std::string();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::RunningSimulator running = TestSupport::startSimulator(adminPassword);
        QVERIFY(running.running());
        m_sim = std::move(running.sim);
        m_base = running.base;
    }

    void cleanupTestCase() { m_sim.reset(); }

    // Order matters little, but both are needed: scripts from one test would otherwise answer
    // requests in the next.
    void init()
    {
        m_sim->clearScripts();
        m_sim->clearReceived();
    }

    // Form encoding: a space becomes "+", a literal "+" becomes %2B, "ä" its two UTF-8 bytes
    // %C3%A4, and "~" stays, so "an na+ä&=/" turns into "an+na%2B%C3%A4%26%3D%2F".
    void loginSendsEncodedForm()
    {
        const std::string login = "an na+ä&=/";
        const std::string password = "p&ss wörd=+~%";
        m_sim->putUser(login, password, "user");
        MeytonApiService api(m_base);
        QVERIFY(!api.isLoggedIn());
        SyncWait::run(api.login(QString::fromStdString(login), QString::fromStdString(password)));
        QVERIFY(api.isLoggedIn());

        const Received r = single();
        QCOMPARE(r.method, std::string("POST"));
        QCOMPARE(r.target, std::string("/api/token"));
        QCOMPARE(header(r, "Content-Type"), std::string("application/x-www-form-urlencoded"));
        // The token request carries no Authorization header; only later requests carry the bearer
        // token.
        QVERIFY(!r.header("Authorization"));
        QCOMPARE(r.body, std::string("grant_type=password&username=an+na%2B%C3%A4%26%3D%2F"
                                     "&password=p%26ss+w%C3%B6rd%3D%2B~%25"));
    }

    void loginFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");

        // A 401 with no body is what the simulator already answers for a wrong password, so that
        // row needs no script.
        QTest::newRow("refused") << 401 << QByteArray() << "Exception: Login fehlgeschlagen (401)";
        QTest::newRow("server error") << 500 << QByteArray("{}") << "Exception: Login fehlgeschlagen (500)";
        // Only 200 counts as a successful login, even when a 201 carries a usable token.
        QTest::newRow("201 is no success") << 201 << QByteArray(R"({"access_token":"t"})")
                                           << "Exception: Login fehlgeschlagen (201)";
        QTest::newRow("no access_token") << 200 << QByteArray(R"({"token":"t"})") << "Exception: Feld „access_token“ fehlt";
        QTest::newRow("number token") << 200 << QByteArray(R"({"access_token":5})")
                                      << "Exception: Feld „access_token“: Text erwartet, Ganzzahl gefunden";
        QTest::newRow("array") << 200 << QByteArray(R"(["t"])")
                               << "Exception: Antwort des Servers: Objekt erwartet, Liste gefunden";
    }

    void loginFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        if (status != 401 || !body.isEmpty())
            m_sim->script("POST", "/api/token", {status, body.toStdString()});
        MeytonApiService api(m_base);
        const QString password = QStringLiteral("falsches-passwort");
        const QString failure = failureText(api.login(QStringLiteral("admin"), password));
        QCOMPARE(failure, text);
        // The password must appear in no failure text.
        QVERIFY(!failure.contains(password));
        QVERIFY(!api.isLoggedIn());
    }

    void loginWithoutJsonBody()
    {
        m_sim->script("POST", "/api/token", {200, "<html>ok</html>", "text/html"});
        MeytonApiService api(m_base);
        // A 200 whose body is not JSON ends with a FormatError, and the client stays logged out.
        QVERIFY_THROWS_EXCEPTION(FormatError, SyncWait::run(api.login("admin", "x")));
        QVERIFY(!api.isLoggedIn());
    }

    // Each case clears the log, runs one call and checks the only request: method, target, the
    // token from the first request, Content-Type ("(fehlt)" when nullptr) and the exact body.
    void requestsCarryTokenAndEncodings()
    {
        auto api = loggedIn();
        SyncWait::run(api->getScheibenToday());
        const Received today = single();
        const std::string token = tokenOf(today);
        QVERIFY(!token.empty());
        QCOMPARE(today.method, std::string("GET"));
        QCOMPARE(today.target, std::string("/api/scheiben/today"));

        struct Case
        {
            std::function<QCoro::Task<void>()> call;
            const char *method;
            std::string target;
            const char *contentType; // nullptr: none sent
            std::string body;
        };
        // A space, a slash and an umlaut go into the JSON body as they are but into the path
        // percent-encoded, with a space as %20 rather than "+".
        const QString login = QStringLiteral("neu ling/ä");
        // The order add, change role, change password, delete means every later call finds the
        // user the first one created, and the final loop checks that the delete removed it.
        const std::vector<Case> cases{
            {[&]() -> QCoro::Task<void> { co_await api->getScheibenByName("Müller-Lüdenscheidt", "Anna Maria&Co=1+1~"); },
             "GET", "/api/scheiben/shooter?nachname=M%C3%BCller-L%C3%BCdenscheidt&vorname=Anna+Maria%26Co%3D1%2B1~&limit=100",
             nullptr, ""},
            {[&]() -> QCoro::Task<void> { co_await api->getScheibenBySportpass(12345678); }, "GET",
             "/api/scheiben/sportpass/12345678?limit=100", nullptr, ""},
            {[&]() -> QCoro::Task<void> { co_await api->fetchImportData(1001); }, "GET", "/api/scheibe/1001", nullptr, ""},
            {[&]() -> QCoro::Task<void> { co_await api->listUsers(); }, "GET", "/api/users", nullptr, ""},
            {[&]() -> QCoro::Task<void> { co_await api->addUser(login, "passwört \"1\"", "user"); }, "POST",
             "/api/users", "application/json",
             "{\"login\":\"neu ling/ä\",\"password\":\"passwört \\\"1\\\"\",\"role\":\"user\"}"},
            {[&]() -> QCoro::Task<void> { co_await api->changeRole(login, "restricted"); }, "PUT",
             "/api/users/neu%20ling%2F%C3%A4/role", "application/json", R"({"role":"restricted"})"},
            {[&]() -> QCoro::Task<void> { co_await api->changePassword(login, "neues-passwort-1"); }, "PUT",
             "/api/users/neu%20ling%2F%C3%A4/password", "application/json", R"({"password":"neues-passwort-1"})"},
            {[&]() -> QCoro::Task<void> { co_await api->deleteUser(login); }, "DELETE",
             "/api/users/neu%20ling%2F%C3%A4", nullptr, ""},
        };
        for (const Case &c : cases) {
            m_sim->clearReceived();
            SyncWait::run(c.call());
            const Received r = single();
            QCOMPARE(r.method, std::string(c.method));
            QCOMPARE(r.target, c.target);
            QCOMPARE(header(r, "Authorization"), "Bearer " + token);
            QCOMPARE(header(r, "Content-Type"), std::string(c.contentType ? c.contentType : "(fehlt)"));
            QCOMPARE(r.body, c.body);
        }
        // The simulator took the percent-encoded login as one segment: the user came and went.
        for (const auto &[name, role] : m_sim->users())
            QVERIFY(name != "neu ling/ä");
    }

    // Only characters outside the unreserved set are encoded; "..x" stays as it is because only
    // the exact logins "." and ".." are refused.
    void loginBecomesOnePathSegment_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "Max.Muster-1_x" << "Max.Muster-1_x";
        QTest::newRow("delimiters") << "a/b?c#d" << "a%2Fb%3Fc%23d";
        QTest::newRow("sub-delims") << "a+b&c=d;e!" << "a%2Bb%26c%3Dd%3Be%21";
        QTest::newRow("percent") << "100%" << "100%25";
        QTest::newRow("umlaut") << "jörg" << "j%C3%B6rg";
        QTest::newRow("dots inside") << "..x" << "..x";
    }

    // The user does not exist, so the server answers 404; only the request line is checked,
    // against the expected segment.
    void loginBecomesOnePathSegment()
    {
        QFETCH(QString, login);
        QFETCH(QString, segment);
        auto api = loggedIn();
        // No such user: the answer is a 404, the request line is what counts here.
        QVERIFY(failureText(api->deleteUser(login)).startsWith(QLatin1String("Exception: API-Fehler 404: ")));
        QCOMPARE(QString::fromStdString(single().target), QStringLiteral("/api/users/") + segment);
    }

    // Empty, "." and ".." would not form a path segment of their own, so each of the three user
    // calls throws before sending; the request log stays empty.
    void loginThatIsNoSegmentIsRefused()
    {
        auto api = loggedIn();
        for (const QString login : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
            QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(api->deleteUser(login)));
            QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(api->changeRole(login, "user")));
            QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(api->changePassword(login, "0123456789")));
        }
        QVERIFY(m_sim->received().empty());
    }

    void baseAddressIsTakenAsIs()
    {
        // A path in the base address is kept as a prefix before "/api/...".
        MeytonApiService prefixed(m_base + QStringLiteral("/meyton"));
        failureText(prefixed.login("admin", "x"));
        QCOMPARE(single().target, std::string("/meyton/api/token"));

        // The client appends "/api/token" to "http://host:port/" unchanged, but Qt's HTTP stack
        // collapses the double slash in the request line (curl --path-as-is would keep it).
        m_sim->clearReceived();
        MeytonApiService slash(m_base + QLatin1Char('/'));
        failureText(slash.login("admin", "x"));
        QCOMPARE(single().target, std::string("/api/token"));
    }

    // The base address is joined as text, so "/api/token" lands inside the query and the
    // simulator, matching on the path "/", answers it.
    void listQueryReplacesBaseQuery()
    {
        // The base address's query ends up behind the path; the list query replaces it.
        m_sim->script("POST", "/", {200, R"({"access_token":"t"})"});
        m_sim->script("GET", "/", {200, "[]"});
        MeytonApiService api(m_base + QStringLiteral("/?key=1"));
        SyncWait::run(api.login("admin", "x"));
        QCOMPARE(single().target, std::string("/?key=1/api/token"));
        m_sim->clearReceived();
        // The list call sets its own query ("limit=100"), which replaces everything after "?",
        // including the appended API path, leaving target "/?limit=100".
        SyncWait::run(api.getScheibenBySportpass(7));
        QCOMPARE(single().target, std::string("/?limit=100"));
    }

    // Each call accepts one status only: delete, role and password want 200, add wants 201; any
    // other status, 2xx included, becomes "API-Fehler" with the body as text.
    void statusChecks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text"); // empty: success

        const QByteArray json("application/json");
        QTest::newRow("delete 204") << "delete" << 204 << QByteArray() << json << "Exception: API-Fehler 204: ";
        // With the right status the body of delete is not parsed, so text that is not JSON still
        // succeeds.
        QTest::newRow("delete 200") << "delete" << 200 << QByteArray("kein JSON") << json << "";
        QTest::newRow("add 200") << "add" << 200 << QByteArray("{}") << json << "Exception: API-Fehler 200: {}";
        QTest::newRow("add 201, body unread") << "add" << 201 << QByteArray("<html>") << json << "";
        QTest::newRow("role 201") << "role" << 201 << QByteArray() << json << "Exception: API-Fehler 201: ";
        QTest::newRow("password 200") << "password" << 200 << QByteArray() << json << "";
        // text/plain without a charset is read as Latin-1, so the UTF-8 bytes of "ü" come out as
        // the two characters "Ã¼"; the JSON row below decodes the same bytes as UTF-8.
        QTest::newRow("today 500 Latin-1") << "today" << 500 << QByteArray("Fehler: M\xc3\xbcll") << QByteArray("text/plain")
                                           << "Exception: API-Fehler 500: Fehler: MÃ¼ll";
        QTest::newRow("today 502 UTF-8") << "today" << 502 << QByteArray("{\"detail\":\"M\xc3\xbcll\"}") << json
                                         << "Exception: API-Fehler 502: {\"detail\":\"Müll\"}";
        QTest::newRow("fetch 404") << "fetch" << 404 << QByteArray("{\"detail\":\"Scheibe nicht gefunden\"}") << json
                                   << "Exception: API-Fehler 404: {\"detail\":\"Scheibe nicht gefunden\"}";
        QTest::newRow("users 200 object") << "users" << 200 << QByteArray("{}") << json
                                          << "Exception: Antwort des Servers: Liste erwartet, Objekt gefunden";
        QTest::newRow("fetch 200 no JSON") << "fetch" << 200 << QByteArray("nope") << json
                                           << "FormatException: Antwort des Servers ist kein gültiges JSON (Byte 2)";
        // A whole number written with ".0" is still refused where an integer is expected.
        QTest::newRow("today 385.0") << "today" << 200
                                     << QByteArray(R"([{"ScheibenID":1,"Nachname":"A","Vorname":"B","SportpassID":1,)"
                                                   R"("Disziplin":"LG","TotalRing":385.0,"Starterliste":""}])")
                                     << json << "Exception: Feld „TotalRing“: Ganzzahl erwartet, Zahl mit Nachkommastellen gefunden";
    }

    void statusChecks()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);

        // The table maps each operation to the method and path the simulator is scripted on;
        // paths.at throws for a name not in it.
        auto api = loggedIn();
        const std::map<QString, std::pair<std::string, std::string>> paths{
            {"delete", {"DELETE", "/api/users/x"}}, {"add", {"POST", "/api/users"}},
            {"role", {"PUT", "/api/users/x/role"}}, {"password", {"PUT", "/api/users/x/password"}},
            {"today", {"GET", "/api/scheiben/today"}}, {"fetch", {"GET", "/api/scheibe/1"}},
            {"users", {"GET", "/api/users"}}};
        const auto &[method, path] = paths.at(operation);
        m_sim->script(method, path, {status, body.toStdString(), contentType.toStdString()});

        // A named closure: the coroutine reads its captures after the first suspension.
        const auto call = [&]() -> QCoro::Task<void> {
            if (operation == "delete")
                co_await api->deleteUser("x");
            else if (operation == "add")
                co_await api->addUser("x", "0123456789", "user");
            else if (operation == "role")
                co_await api->changeRole("x", "user");
            else if (operation == "password")
                co_await api->changePassword("x", "0123456789");
            else if (operation == "today")
                co_await api->getScheibenToday();
            else if (operation == "fetch")
                co_await api->fetchImportData(1);
            else
                co_await api->listUsers();
        };
        // An empty expected text means the call must complete.
        QCOMPARE(failureText(call()), text.isEmpty() ? QStringLiteral("(no failure)") : text);
    }

    // A shot whose x coordinate has a fractional part fails the whole fetch with the field named.
    void fetchFailsOnAShotOutsideTheRules()
    {
        auto api = loggedIn();
        m_sim->script("GET", "/api/scheibe/5",
                      {200, R"({"scheibe":{"ScheibenID":5,"Disziplin":"LG","Klasse":"","TotalRing":0,"TotalRing01":0,)"
                            R"("BesterTeiler01":null},"serien":[{"Serie":1,"Ring":10,"Ring01":100}],)"
                            R"("treffer":[{"Serie":1,"Treffer":1,"Ring":10,"Ring01":100,"Innenzehner":0,"x":12.5,"y":0}]})"});
        QCOMPARE(failureText(api->fetchImportData(5)),
                 QStringLiteral("Exception: Feld „x“: Ganzzahl erwartet, Zahl mit Nachkommastellen gefunden"));
    }

    // Role "user" may search by name but not list users; "restricted" may read today's list but
    // not search by sport pass. Both refusals are 403.
    void rolesAndExpiredToken()
    {
        m_sim->putUser("trainer", "trainer-passwort", "user");
        m_sim->putUser("gast", "gast-passwort-1", "restricted");
        auto trainer = loggedIn("trainer", "trainer-passwort");
        // Two clients log in separately and keep their own tokens side by side.
        auto gast = loggedIn("gast", "gast-passwort-1");

        QVERIFY(!SyncWait::run(trainer->getScheibenByName("Meier", "Anna")).isEmpty());
        QVERIFY(failureText(trainer->listUsers()).startsWith(QLatin1String("Exception: API-Fehler 403: ")));
        SyncWait::run(gast->getScheibenToday());
        QVERIFY(failureText(gast->getScheibenBySportpass(12345678)).startsWith(QLatin1String("Exception: API-Fehler 403: ")));

        // Once the account is gone its token is refused, with the server's text.
        auto admin = loggedIn();
        // Deleting the account leaves the earlier token unusable: the next call gets the server's
        // 401 with its body as the text.
        SyncWait::run(admin->deleteUser("gast"));
        QCOMPARE(failureText(gast->getScheibenToday()),
                 QStringLiteral("Exception: API-Fehler 401: {\"detail\":\"Not authenticated\"}"));
    }

    void redirectsStayOnTheServer()
    {
        // The bearer token must not follow a redirect to another host or port.
        ScoringSimulator::Options options;
        options.adminPassword = adminPassword;
        ScoringSimulator elsewhere(std::move(options));
        // A second simulator on another free port stands in as the foreign redirect target.
        const int otherPort = elsewhere.start(0);
        QVERIFY(otherPort > 0);
        auto api = loggedIn();
        // A 302 to another port is refused with a NetworkError, and the other server receives
        // nothing, so the token never leaves the first server.
        m_sim->script("GET", "/api/scheiben/today",
                      {302, "", "text/plain",
                       {{"Location", "http://127.0.0.1:" + std::to_string(otherPort) + "/api/scheiben/today"}}});
        QVERIFY_THROWS_EXCEPTION(NetworkError, SyncWait::run(api->getScheibenToday()));
        QVERIFY(elsewhere.received().empty());

        // A redirect on the same server is followed, token and all. (Qt may send the first
        // request twice around a redirect, on a new connection; the count is its business.)
        m_sim->script("GET", "/api/scheiben/today", {307, "", "text/plain", {{"Location", "/api/scheiben/heute"}}});
        m_sim->script("GET", "/api/scheiben/heute", {200, "[]"});
        m_sim->clearReceived();
        QVERIFY(SyncWait::run(api->getScheibenToday()).isEmpty());
        const auto received = m_sim->received();
        QVERIFY(received.size() >= 2);
        QCOMPARE(received.front().target, std::string("/api/scheiben/today"));
        QCOMPARE(received.back().target, std::string("/api/scheiben/heute"));
        // Every request, retries included, carries the same bearer token as the first.
        for (const Received &r : received)
            QCOMPARE(header(r, "Authorization"), header(received.front(), "Authorization"));
    }

    // Which endpoints may get the password without a question: encrypted ones, and plain http
    // only on this machine or the local network. A name beyond those may resolve anywhere.
    void endpointSecurity_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("unencrypted");
        QTest::addColumn<bool>("needsConsent");
        QTest::newRow("https public") << "https://range.example.org/meyton" << false << false;
        QTest::newRow("http public name") << "http://range.example.org/meyton" << true << true;
        QTest::newRow("http public address") << "http://203.0.113.5:8080" << true << true;
        QTest::newRow("http upper-case scheme") << "HTTP://203.0.113.5" << true << true;
        QTest::newRow("loopback") << "http://127.0.0.1:8080" << true << false;
        QTest::newRow("loopback v6") << "http://[::1]:8080/meyton" << true << false;
        QTest::newRow("localhost") << "http://localhost:8080" << true << false;
        QTest::newRow("10/8") << "http://10.1.2.3" << true << false;
        QTest::newRow("172.16/12") << "http://172.31.255.1" << true << false;
        // 172.16/12 covers 172.16 to 172.31 only, so 172.32 counts as public.
        QTest::newRow("172.32 is public") << "http://172.32.0.1" << true << true;
        QTest::newRow("192.168/16") << "http://192.168.178.20/meyton" << true << false;
        QTest::newRow("link-local") << "http://169.254.10.10" << true << false;
        QTest::newRow("unique local v6") << "http://[fd12:3456::1]" << true << false;
        QTest::newRow("mapped private v6") << "http://[::ffff:192.168.1.5]" << true << false;
        QTest::newRow("mDNS name") << "http://meyton-server.local:8080" << true << false;
        // A name that begins like a private address is still a name and can resolve anywhere.
        QTest::newRow("private-looking name") << "http://192.168.1.5.example.org" << true << true;
        // Blanks around the address are ignored before classifying it.
        QTest::newRow("blanks around") << "  http://203.0.113.5  " << true << true;
        // An empty endpoint is neither unencrypted nor in need of consent.
        QTest::newRow("empty") << "" << false << false;
    }

    void endpointSecurity()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, unencrypted);
        QFETCH(bool, needsConsent);
        QCOMPARE(EndpointSecurity::isUnencrypted(endpoint), unencrypted);
        QCOMPARE(EndpointSecurity::needsConsent(endpoint), needsConsent);
    }

    // Without a token, a data call throws before any request goes out.
    void callsBeforeLoginFailWithoutRequest()
    {
        MeytonApiService api(m_base);
        QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(api.getScheibenToday()));
        QVERIFY(m_sim->received().empty());
    }

    void transportFailures()
    {
        // Listening and then closing leaves a loopback port with nothing behind it, so the
        // connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // A closed port, an empty base and text that is no URL all have to end in a NetworkError.
        for (const QString &base : {QStringLiteral("http://127.0.0.1:%1").arg(port), QString(), QStringLiteral("kein url")}) {
            MeytonApiService api(base);
            try {
                SyncWait::run(api.login("admin", "geheim"));
                QFAIL("no error");
            } catch (const NetworkError &error) {
                // The platform's own text, not one of ours.
                QVERIFY(!error.displayText().isEmpty());
                QVERIFY(!error.displayText().startsWith(QLatin1String("Exception: ")));
                QVERIFY(!error.displayText().contains(QLatin1String("geheim")));
            }
        }
    }

    void clientDestroyedWhileWaiting()
    {
        // A server that accepts and never answers: the screen goes away while the login waits.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto api = std::make_unique<MeytonApiService>(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        bool resumed = false;
        // The client and the flag are parameters, not captures, so the coroutine frame keeps its
        // own copies after this lambda expression is gone.
        const auto waitForLogin = [](MeytonApiService *client, bool *resumed) -> QCoro::Task<void> {
            try {
                co_await client->login("admin", "x");
            } catch (...) {
            }
            *resumed = true;
        };
        auto pending = waitForLogin(api.get(), &resumed);
        QTRY_VERIFY(silent.hasPendingConnections());
        QTcpSocket *peer = silent.nextPendingConnection();
        QByteArray request;
        // Reads until the end of the headers, so the login request has really been sent before the
        // client goes away.
        QTRY_VERIFY((request += peer->readAll()).contains("\r\n\r\n")); // the login is under way
        // Destroys the client while its login is still waiting for an answer.
        api.reset();
        // Whatever the end of the client posted has been delivered: the login is dropped, not
        // resumed on a dead client.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The awaiting coroutine was neither resumed with a result nor with an exception.
        QVERIFY(!resumed);
    }

    void seededResultsEndToEnd()
    {
        auto api = loggedIn();
        const QList<MeytonApiScheibeItem> today = SyncWait::run(api->getScheibenToday());
        // The simulator's seed provides at least five results for today, listed with the newest
        // time stamp first.
        QVERIFY(today.size() >= 5);
        for (qsizetype i = 1; i < today.size(); ++i) // newest first
            QVERIFY(today[i - 1].zeitstempel.microsecondsSinceEpoch() >= today[i].zeitstempel.microsecondsSinceEpoch());

        QSet<QString> targets;
        QSet<QString> formats;
        for (const MeytonApiScheibeItem &item : today) {
            QVERIFY(item.zeitstempel.toQDateTime().date() == QDate::currentDate());
            // Each listed item is fetched in full and must agree with its list entry on id, name,
            // discipline and total.
            const ResultRecord r = SyncWait::run(api->fetchImportData(item.scheibenId));
            QCOMPARE(r.scheibe.scheibenId, item.scheibenId);
            QCOMPARE(r.scheibe.shooterName, item.fullName());
            QCOMPARE(r.scheibe.discipline, item.disziplin);
            QCOMPARE(r.scheibe.totalRing, double(item.totalRing));
            QCOMPARE(r.scheibe.seriesCount, r.serien.size());
            QVERIFY(r.scheibe.bestTeiler.has_value());
            double sum01 = 0;
            for (qsizetype s = 0; s < r.serien.size(); ++s) {
                // Every series has 10 shots numbered 1 to 10, each with a position.
                QCOMPARE(r.treffer[s].size(), 10);
                for (qsizetype t = 0; t < r.treffer[s].size(); ++t) {
                    QCOMPARE(r.treffer[s][t].shotNumber, t + 1);
                    QVERIFY(r.treffer[s][t].hasPosition());
                    sum01 += r.treffer[s][t].ring01;
                }
            }
            // Compared in tenths to absorb floating-point drift in the sum: 104.69999 and 104.7
            // both round to 1047.
            QCOMPARE(qRound(sum01 * 10), qRound(r.scheibe.totalRing01 * 10));
            targets << r.scheibe.targetType;
            formats << r.scheibe.scoringFormat;
            if (item.disziplin == QLatin1String("Luftpistole 20 Schuss"))
                QCOMPARE(r.scheibe.targetType, QStringLiteral("lp")); // decided by the shots
        }
        // The seeded day covers both target types and both scoring formats.
        QCOMPARE(targets, QSet<QString>({"lg", "lp"}));
        QCOMPARE(formats, QSet<QString>({"ring", "zehntel"}));

        const auto bySportpass = SyncWait::run(api->getScheibenBySportpass(12345678));
        const auto byName = SyncWait::run(api->getScheibenByName("Meier", "Anna"));
        QVERIFY(bySportpass.size() >= 5);
        // Search by sport pass and by name must find the same results, all for "Meier Anna" (last
        // name first).
        QCOMPARE(bySportpass.size(), byName.size());
        for (const MeytonApiScheibeItem &item : bySportpass)
            QCOMPARE(item.fullName(), QStringLiteral("Meier Anna"));
    }
};

QTEST_GUILESS_MAIN(TestMeytonApiService)
#include "tst_meyton_api_service.moc"
