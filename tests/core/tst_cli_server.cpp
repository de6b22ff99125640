// ringfolio-cli server against the simulator: the command runs as a child process with its own
// home folder (preferences, no keyring), the simulator runs in this process on a free port.

#include "running_simulator.h"

#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char adminPassword[] = "sim-admin-passwort";

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// A 4-shot result whose totals exercise the rounding: TotalRing 3855 tenths -> 386.
const char roundingResult[] = R"({"scheibe":{"ScheibenID":777,"Nachname":"Rund","Vorname":"Rita",)"
                              R"("Disziplin":"LG 40","Klasse":"Damen","TotalRing":3855,"TotalRing01":4012,)"
                              R"("BesterTeiler01":0,"Zeitstempel":"2024-03-09T14:05:00"},)"
                              R"("serien":[{"Serie":1,"Ring":39,"Ring01":401}],)"
                              R"("treffer":[{"Serie":1,"Treffer":1,"Ring":10,"Ring01":100,"Innenzehner":0,"x":1,"y":2}]})";

} // namespace

class TestCliServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScoringSimulator> m_sim;
    QString m_endpoint;
    QTemporaryDir m_home;

    // The same database file is used by every test, and tests run in declaration order, so results
    // stored by importStoresAndReplaces are still there when importedResultsAddUp runs check.
    QString dbPath() const { return m_home.filePath(QStringLiteral("ringfolio.db")); }

    // Every command line gets "--db" and dbPath() put in front of the given arguments. If the
    // child does not start, or does not finish within 60 seconds, qFatal ends the whole test run
    // instead of just failing this test.
    Run cli(const QStringList &args, const QByteArray &input = {})
    {
        QProcess process;
        process.setProcessEnvironment(TestSupport::isolatedEnvironment(m_home.path()));
        process.start(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), dbPath()} + args);
        if (!process.waitForStarted())
            qFatal("ringfolio-cli did not start");
        process.write(input);
        // Closing the write channel gives the child end-of-input after the given bytes. A command
        // that wants another line, like set-password in passwordsComeFromStandardInput, then finds
        // nothing instead of waiting forever.
        process.closeWriteChannel();
        // The simulator answers on its own thread; this side only waits.
        if (!process.waitForFinished(60'000))
            qFatal("ringfolio-cli did not finish");
        // Standard output and standard error are read only after the child exits and are decoded
        // as UTF-8. A test that expects nothing on a stream can therefore compare it with an empty
        // QString.
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The server flags with the admin password on standard input.
    Run server(const QStringList &args, const QByteArray &moreInput = {})
    {
        // The admin password is always the first line on standard input, and any extra input
        // follows it. For add-user the child reads "sim-admin-passwort\ntrainer-passwort-1\n".
        return cli(QStringList{QStringLiteral("server"), QStringLiteral("--endpoint"), m_endpoint,
                               QStringLiteral("--login"), QStringLiteral("admin"), QStringLiteral("--password-stdin")}
                       + args,
                   QByteArray(adminPassword) + "\n" + moreInput);
    }

private Q_SLOTS:
    // If the home folder cannot be created, the test stops before a simulator is started. The
    // simulator is moved out of the RunningSimulator and kept until cleanupTestCase resets it.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        TestSupport::RunningSimulator running = TestSupport::startSimulator(adminPassword);
        QVERIFY(running.running());
        m_sim = std::move(running.sim);
        m_endpoint = running.base;
    }

    void cleanupTestCase() { m_sim.reset(); }

    // Clearing recorded requests and scripts before each test means that received() only shows
    // this test's requests. It also stops the script for /api/scheibe/777 from carrying over into
    // later tests.
    void init()
    {
        m_sim->clearReceived();
        m_sim->clearScripts();
    }

    void todayListsOneLinePerEntry()
    {
        const Run run = server({QStringLiteral("today")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // At least five entries are expected from the simulator's seeded results for today.
        QVERIFY(lines.size() >= 5);
        // The pattern has six columns split by tabs: a numeric id, a name with a space in it, a
        // discipline, a number, a "dd.MM.yyyy hh:mm" time stamp, and a last column that may be
        // empty.
        static const QRegularExpression line(
            QStringLiteral(R"(^(\d+)\t([^\t]+ [^\t]+)\t([^\t]+)\t(\d+)\t(\d\d\.\d\d\.\d{4} \d\d:\d\d)\t([^\t]*)$)"));
        for (const QString &text : lines) {
            const auto m = line.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QCOMPARE(m.captured(5).left(10), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        }
        // Newest first, as the server sends them.
        QVERIFY(lines.first().section(QLatin1Char('\t'), 4, 4) >= lines.last().section(QLatin1Char('\t'), 4, 4));
    }

    void refusedLogin()
    {
        // The login flags are written out here instead of calling server(), so that the wrong
        // password "falsch" can go on standard input.
        const Run run = cli({QStringLiteral("server"), QStringLiteral("--endpoint"), m_endpoint, QStringLiteral("--login"),
                             QStringLiteral("admin"), QStringLiteral("--password-stdin"), QStringLiteral("today")},
                            "falsch\n");
        // A refused login exits with 1, prints nothing on standard output, and passes on the
        // server's 401 status in the message.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("Fehler: Login fehlgeschlagen (401)\n"));
    }

    void fetchPrintsTheImportResult()
    {
        const Run run = server({QStringLiteral("fetch"), QStringLiteral("1008")});
        QCOMPARE(run.exitCode, 0);
        const QJsonDocument json = QJsonDocument::fromJson(run.out.toUtf8());
        QVERIFY(json.isObject());
        QCOMPARE(json[QStringLiteral("scheibe")][QStringLiteral("scheibenId")].toInteger(), 1008);
        // A result fetched from the server has no local sheet file, so pdfPath is null.
        QVERIFY(json[QStringLiteral("scheibe")][QStringLiteral("pdfPath")].isNull());
        QCOMPARE(json[QStringLiteral("serien")].toArray().size(), 4);
        const QJsonArray treffer = json[QStringLiteral("treffer")].toArray();
        QCOMPARE(treffer.size(), 4);
        // The treffer array holds one array of shots per series. Here that is 4 series of 10 shots
        // each, and shot numbers start at 1.
        QCOMPARE(treffer[0].toArray().size(), 10);
        QCOMPARE(treffer[0][0][QStringLiteral("shotNumber")].toInteger(), 1);
    }

    void importStoresAndReplaces()
    {
        // The simulator is told to answer the GET for 777 with roundingResult. This adds 777 to
        // the seeded ids 1008 and 4242 used in this test.
        m_sim->script("GET", "/api/scheibe/777", {200, roundingResult});
        const Run run = server({QStringLiteral("import"), QStringLiteral("777"), QStringLiteral("4242"),
                                QStringLiteral("1008")});
        QCOMPARE(run.exitCode, 1); // 4242 is unknown; the others are stored all the same
        // A failed id is reported on standard error as the id, a tab, and the API error with its
        // status and body. The other ids are still printed on standard output.
        QCOMPARE(run.err, QStringLiteral("4242\tFehler: API-Fehler 404: {\"detail\":\"Scheibe nicht gefunden\"}\n"));
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // TotalRing 3855 tenths becomes 386 and TotalRing01 4012 becomes 401.2, which gives "386
        // (401.2)".
        QVERIFY(lines[0].startsWith(QLatin1String("777\timportiert\tRund Rita\tLG 40\t386 (401.2)")));
        QVERIFY(lines[1].startsWith(QLatin1String("1008\timportiert\tMeier Anna")));

        // Importing again replaces the stored results instead of adding copies.
        QCOMPARE(server({QStringLiteral("import"), QStringLiteral("777"), QStringLiteral("1008")}).exitCode, 0);
        // The list command reads the local database, not the server. Two lines after two imports
        // show that each id was stored once.
        const Run list = cli({QStringLiteral("list")});
        QCOMPARE(list.exitCode, 0);
        const QStringList stored = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(stored.size(), 2);
        QVERIFY(stored.last().endsWith(QLatin1String("Rund Rita\t386 (401.2)")));
    }

    // Every seeded result of the server, imported as the server screen imports it, adds up.
    void importedResultsAddUp()
    {
        QStringList ids{QStringLiteral("import")};
        // The ids 1001 to 1012 are imported in one run, twelve ids after the "import" command
        // word.
        for (int id = 1001; id <= 1012; ++id)
            ids << QString::number(id);
        const Run imported = server(ids);
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        const Run checked = cli({QStringLiteral("check")});
        // Only the hand-made document of importStoresAndReplaces (one shot for a series of 39) may
        // be listed.
        const QStringList lines = checked.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines)
            QVERIFY2(line.contains(QLatin1String("\tRund Rita\t")), qPrintable(line));
        // check exits with 1 exactly when it lists a result, and with 0 when it lists none.
        QCOMPARE(checked.exitCode, lines.isEmpty() ? 0 : 1);
    }

    void passwordsComeFromStandardInput()
    {
        const Run added = server({QStringLiteral("add-user"), QStringLiteral("trainer"), QStringLiteral("user")},
                                 "trainer-passwort-1\n");
        QCOMPARE(added.err, QString());
        QCOMPARE(added.out, QStringLiteral("Benutzer angelegt\n"));
        const auto received = m_sim->received();
        // The request body must be exactly this JSON: login, password and role in that order, with
        // the password taken from the second input line.
        QCOMPARE(received.back().body, std::string(R"({"login":"trainer","password":"trainer-passwort-1","role":"user"})"));

        const Run users = server({QStringLiteral("users")});
        const QJsonArray list = QJsonDocument::fromJson(users.out.toUtf8()).array();
        // Two users are expected: the simulator's admin in first place and the new trainer in
        // second.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1][QStringLiteral("Login")].toString(), QStringLiteral("trainer"));

        // No second line: nothing is sent.
        m_sim->clearReceived();
        const Run missing = server({QStringLiteral("set-password"), QStringLiteral("trainer")});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.err, QStringLiteral("Fehler: Neues Passwort fehlt auf der Standardeingabe\n"));
        // Because the received list was cleared just before, an empty list means the missing
        // password was found before any request, login included, went out.
        QVERIFY(m_sim->received().empty());

        QCOMPARE(server({QStringLiteral("delete-user"), QStringLiteral("trainer")}).out,
                 QStringLiteral("Benutzer \"trainer\" gelöscht\n"));
    }

    void settingsAreTheDefault()
    {
        // Without a keyring the password is read from an older preference key.
        QSettings prefs(m_home.filePath(QStringLiteral("config/Ringfolio/Ringfolio.conf")), QSettings::IniFormat);
        prefs.setValue(QStringLiteral("apiEndpoint"), m_endpoint);
        prefs.setValue(QStringLiteral("apiLogin"), QStringLiteral("admin"));
        prefs.setValue(QStringLiteral("apiPassword"), QString::fromLatin1(adminPassword));
        prefs.sync();
        const Run run = cli({QStringLiteral("server"), QStringLiteral("sportpass"), QStringLiteral("12345678")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.count(QLatin1Char('\n')) >= 5);
        // The sportpass command asks for the card number with a limit of 100.
        QCOMPARE(m_sim->received().back().target, std::string("/api/scheiben/sportpass/12345678?limit=100"));

        // The stored password goes to the stored endpoint, named or not, and to no other address:
        // another endpoint needs its password on standard input, and nothing is sent.
        m_sim->clearReceived();
        const Run same = cli({QStringLiteral("server"), QStringLiteral("--endpoint"), m_endpoint, QStringLiteral("today")});
        QCOMPARE(same.exitCode, 0);
        m_sim->clearReceived();
        const Run other = cli({QStringLiteral("server"), QStringLiteral("--endpoint"), m_endpoint + QStringLiteral("/anders"),
                               QStringLiteral("today")});
        QCOMPARE(other.exitCode, 1);
        QCOMPARE(other.err, QStringLiteral("Fehler: Das gespeicherte Passwort wird nur an den gespeicherten "
                                           "Endpunkt gesendet. Für einen anderen Endpunkt das Passwort mit "
                                           "--password-stdin angeben.\n"));
        QVERIFY(m_sim->received().empty());
        // The preferences file is removed, so the "nothing configured" row of badCommandLines
        // finds no stored endpoint or password.
        QFile::remove(prefs.fileName());
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // Exit code 2 marks command lines the parser rejects. Exit code 1 marks lines that parse
        // but fail later, such as a non-numeric id or a missing configuration.
        QTest::newRow("no command") << QStringList{"server"} << 2;
        QTest::newRow("unknown flag") << QStringList{"server", "--user", "x", "today"} << 2;
        QTest::newRow("missing argument") << QStringList{"server", "shooter", "Meier"} << 2;
        QTest::newRow("extra argument") << QStringList{"server", "today", "morgen"} << 2;
        QTest::newRow("id not a number") << QStringList{"server", "sportpass", "12ab"} << 1;
        QTest::newRow("nothing configured") << QStringList{"server", "today"} << 1;
    }

    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, QString());
        QVERIFY(!run.err.isEmpty());
        // No row may reach the simulator: each one fails before any request is sent.
        QVERIFY(m_sim->received().empty());
    }
};

// The tests run without a GUI application object, since only child processes and the in-process
// simulator are involved.
QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cli_server.moc"
