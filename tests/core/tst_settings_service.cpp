/*
 * Tests for the settings service that keeps preferences in an INI file and the API password in a
 * credential store. Each test gets a fresh file path and a fresh shared keyring state. Every
 * `service()` call builds a new service over them, which stands in for a new run of the program,
 * while a service kept in a variable keeps whatever it learned during its run. `prefs()` and the
 * keyring state are read directly to check what actually reached the file and the store.
 */
#include "in_memory_credential_store.h"
#include "services/settings_service.h"

#include "sync_wait.h"
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with every store the test builds, so secrets, the read and write counters and the
    // `available` switch can be set and checked from outside the service.
    std::shared_ptr<InMemoryCredentialStore::State> m_keyring;
    // `m_dir` lives through all tests, so this counter gives each test its own INI file and no
    // preferences leak from one test into the next.
    int m_fileNumber = 0;
    QString m_prefsPath;

    // Returns a new service over the same file and keyring; two calls share nothing but what was
    // stored.
    std::unique_ptr<SettingsService> service()
    {
        return std::make_unique<SettingsService>(std::make_unique<QSettings>(m_prefsPath, QSettings::IniFormat),
                                                 std::make_unique<InMemoryCredentialStore>(m_keyring));
    }
    // Reads the file directly, bypassing the service, to see exactly which keys were written.
    QSettings prefs() { return QSettings(m_prefsPath, QSettings::IniFormat); }

private Q_SLOTS:
    // Runs before each test and resets the keyring and the file path.
    void init()
    {
        m_keyring = std::make_shared<InMemoryCredentialStore::State>();
        m_prefsPath = m_dir.filePath(QStringLiteral("prefs%1.ini").arg(++m_fileNumber));
    }

    void emptyStoreGivesDefaultsAndRoundTrips()
    {
        auto s = service();
        const AppSettings loaded = SyncWait::run(s->load());
        QCOMPARE(loaded, AppSettings());
        // Both the whole record and single default fields are checked, so a default that changes
        // together in `AppSettings()` and in the loader is still caught.
        QCOMPARE(loaded.targetFillColor, 0xFF00A078);
        QCOMPARE(loaded.scoringOptions, QStringList({"LG", "LG 0.1", "LP", "LP 0.1"}));
        QVERIFY(!loaded.apiConfigured());
        // Saving the defaults and loading them in a new service must give the same record back.
        SyncWait::run(s->save(loaded));
        QCOMPARE(SyncWait::run(service()->load()), loaded);
    }

    void everyFieldSurvivesSaveAndLoad()
    {
        // The values are chosen to break a naive encoding: an empty list, list items with a comma,
        // quotes and an umlaut, a URL with a query, and an optional id.
        AppSettings changed = AppSettings().copyWith({.fontSize = 21.0,
                                                      .shooterOptions = QStringList{},
                                                      .disciplineOptions = QStringList{"LG, \"Auflage\"", "Ärmel"},
                                                      .shotColor9 = 0xFF112233,
                                                      .apiEndpoint = QStringLiteral("https://range.example/api?x=1"),
                                                      .apiLogin = QStringLiteral("Admin"),
                                                      .apiPassword = QStringLiteral("geheim"),
                                                      .apiVorname = QStringLiteral("Max"),
                                                      .apiNachname = QStringLiteral("Muster"),
                                                      .apiSportpassId = std::optional<qint64>(4711),
                                                      .watchedFolder = QStringLiteral("/home/max/Ergebnisse")});
        SyncWait::run(service()->save(changed));
        const AppSettings loaded = SyncWait::run(service()->load());
        QCOMPARE(loaded, changed);
        QVERIFY(loaded.shooterOptions.isEmpty()); // an empty list stays empty, not the default
        // Lists are stored as JSON array text, so an empty list is written as `[]` rather than
        // left out.
        QCOMPARE(prefs().value(QStringLiteral("shooterOptions")).toString(), QStringLiteral("[]"));
        QVERIFY(loaded.apiConfigured());
        QVERIFY(loaded.isAdminLogin());

        // The password is only in the keyring, never in the preference file.
        QCOMPARE(m_keyring->secrets.value(QStringLiteral("apiPassword")), QStringLiteral("geheim"));
        QFile file(m_prefsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("geheim"));

        // An engaged but empty optional clears the stored id and removes its key, whereas
        // `std::nullopt` keeps the old value (see the `copyWith` test below).
        SyncWait::run(service()->save(loaded.copyWith({.apiSportpassId = std::optional<qint64>()})));
        QVERIFY(!prefs().contains(QStringLiteral("apiSportpassId")));
        QVERIFY(!SyncWait::run(service()->load()).apiSportpassId.has_value());

        // A cleared watched folder leaves no key behind.
        QCOMPARE(prefs().value(QStringLiteral("watchedFolder")).toString(), QStringLiteral("/home/max/Ergebnisse"));
        SyncWait::run(service()->save(loaded.copyWith({.watchedFolder = QString()})));
        QVERIFY(!prefs().contains(QStringLiteral("watchedFolder")));
        QVERIFY(SyncWait::run(service()->load()).watchedFolder.isEmpty());
    }

    void copyWithKeepsOmittedFields()
    {
        const AppSettings base = AppSettings().copyWith({.apiLogin = QStringLiteral("anna"),
                                                         .apiSportpassId = std::optional<qint64>(12)});
        QCOMPARE(base.copyWith(), base);
        // `std::nullopt` means "leave as is", so the login stays "anna".
        QCOMPARE(base.copyWith({.apiLogin = std::nullopt}).apiLogin, QStringLiteral("anna"));
        QCOMPARE(base.copyWith({.fontSize = 16.0}).apiSportpassId, std::optional<qint64>(12));
        QVERIFY(!base.copyWith({.apiSportpassId = std::optional<qint64>()}).apiSportpassId.has_value());
    }

    void adminRule_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("admin");
        QTest::newRow("lower") << "admin" << true;
        QTest::newRow("capitalised") << "Admin" << true;
        QTest::newRow("capitals") << "ADMIN" << true;
        QTest::newRow("prefix only") << "administrator" << false;
        QTest::newRow("empty") << "" << false;
    }

    void adminRule()
    {
        QFETCH(QString, login);
        QFETCH(bool, admin);
        // The login counts as admin only when the whole login is "admin", in any case;
        // "administrator" and the empty login do not.
        QCOMPARE(AppSettings().copyWith({.apiLogin = login}).isAdminLogin(), admin);
    }

    void legacyPasswordMovesToKeyring()
    {
        {
            // The block ends before the service is built, so `QSettings` has written the old-style
            // password to the file by the time the service reads it.
            QSettings p = prefs();
            p.setValue(QStringLiteral("apiPassword"), QStringLiteral("alt"));
        }
        auto s = service();
        const AppSettings loaded = SyncWait::run(s->load());
        QCOMPARE(loaded.apiPassword, QStringLiteral("alt"));
        // The save moves the password into the keyring and drops the key from the file, and a new
        // run still finds it.
        SyncWait::run(s->save(loaded));
        QVERIFY(!prefs().contains(QStringLiteral("apiPassword")));
        QCOMPARE(SyncWait::run(service()->load()).apiPassword, QStringLiteral("alt"));
    }

    void missingKeyringKeepsPasswordForThisRunOnly()
    {
        // The keyring is switched off before the service is built, so both the save and any read
        // fail for the whole run.
        m_keyring->available = false;
        auto s = service();
        const AppSettings wanted = AppSettings().copyWith({.fontSize = 18.0, .apiPassword = QStringLiteral("neu")});
        bool failed = false;
        try {
            SyncWait::run(s->save(wanted));
        } catch (const CredentialStoreUnavailable &e) {
            failed = true;
            // The error text has to name the problem but must never show the password itself.
            QVERIFY(e.message().contains(QStringLiteral("nicht sicher gespeichert")));
            QVERIFY(!e.message().contains(QStringLiteral("neu")));
        }
        QVERIFY(failed);
        // Everything else was stored; the password holds in this run but never reaches the file.
        QCOMPARE(SyncWait::run(service()->load()).fontSize, 18.0);
        // Same service `s`: it keeps the password in memory for this run, while a new service gets
        // an empty one.
        QCOMPARE(SyncWait::run(s->load()).apiPassword, QStringLiteral("neu"));
        QVERIFY(!prefs().contains(QStringLiteral("apiPassword")));
        QCOMPARE(SyncWait::run(service()->load()).apiPassword, QString());
    }

    // A keyring that cannot be read says nothing about the stored password: a later save of other
    // settings keeps the entry, whether the keyring is back by then or still unreachable.
    void unreadableKeyringNeverClearsPassword_data()
    {
        QTest::addColumn<bool>("keyringBackForSave");
        QTest::newRow("keyring back") << true;
        QTest::newRow("still unreachable") << false;
    }

    void unreadableKeyringNeverClearsPassword()
    {
        QFETCH(bool, keyringBackForSave);
        SyncWait::run(service()->save(AppSettings().copyWith({.apiPassword = QStringLiteral("geheim")})));
        auto s = service();
        // The load fails to read the keyring and returns an empty password. The following save
        // must not take that empty value as a request to clear the password.
        m_keyring->available = false;
        const AppSettings loaded = SyncWait::run(s->load());
        QCOMPARE(loaded.apiPassword, QString());
        m_keyring->available = keyringBackForSave;
        SyncWait::run(s->save(loaded.copyWith({.fontSize = 19.0})));
        // Switched back on only to check what the store holds after the save.
        m_keyring->available = true;
        QCOMPARE(m_keyring->secrets.value(QStringLiteral("apiPassword")), QStringLiteral("geheim"));
        QCOMPARE(SyncWait::run(s->load()).apiPassword, QStringLiteral("geheim"));
        QCOMPARE(SyncWait::run(service()->load()).fontSize, 19.0);
    }

    // Clearing a password that was read removes the entry.
    void clearedPasswordRemovesEntry()
    {
        SyncWait::run(service()->save(AppSettings().copyWith({.apiPassword = QStringLiteral("geheim")})));
        auto s = service();
        const AppSettings loaded = SyncWait::run(s->load());
        QCOMPARE(loaded.apiPassword, QStringLiteral("geheim"));
        // Here the password was read, so an empty one is a real clear and the entry is removed.
        SyncWait::run(s->save(loaded.copyWith({.apiPassword = QString()})));
        QVERIFY(!m_keyring->secrets.contains(QStringLiteral("apiPassword")));
        QCOMPARE(SyncWait::run(service()->load()).apiPassword, QString());
    }

    // The keyring is a D-Bus round trip: it is read once per run, and a save that leaves the
    // password as it is does not write it again.
    void keyringReadOncePerRun()
    {
        SyncWait::run(service()->save(AppSettings().copyWith({.apiPassword = QStringLiteral("geheim")})));
        const int writesBefore = m_keyring->writes;
        auto s = service();
        // The counter is reset after the first save, so only this service's reads are counted.
        m_keyring->reads = 0;
        AppSettings loaded = SyncWait::run(s->load());
        loaded = SyncWait::run(s->load());
        SyncWait::run(s->save(loaded.copyWith({.fontSize = 20.0})));
        loaded = SyncWait::run(s->load());
        QCOMPARE(loaded.apiPassword, QStringLiteral("geheim"));
        QCOMPARE(loaded.fontSize, 20.0);
        // Two loads and a save cost one keyring read. A save that keeps the password as it was
        // writes nothing.
        QCOMPARE(m_keyring->reads, 1);
        QCOMPARE(m_keyring->writes, writesBefore);
        // A new password is written and then known without another read.
        SyncWait::run(s->save(loaded.copyWith({.apiPassword = QStringLiteral("neu")})));
        QCOMPARE(SyncWait::run(s->load()).apiPassword, QStringLiteral("neu"));
        // The newly saved password is served from memory, with no new read.
        QCOMPARE(m_keyring->reads, 1);
        QCOMPARE(m_keyring->secrets.value(QStringLiteral("apiPassword")), QStringLiteral("neu"));
    }

    // Bad preference values, as a hand-edited file may hold them: the font size falls back to the
    // default outside 10 to 22 or when it is no finite number.
    void badFontSize_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("fontSize");
        // 10 and 22 are both kept, so the range is inclusive; any rejected value becomes the
        // default 14.
        QTest::newRow("10") << "10" << 10.0;
        QTest::newRow("22") << "22" << 22.0;
        QTest::newRow("9.9") << "9.9" << 14.0;
        QTest::newRow("22.5") << "22.5" << 14.0;
        QTest::newRow("0") << "0" << 14.0;
        QTest::newRow("negative") << "-16" << 14.0;
        QTest::newRow("nan") << "nan" << 14.0;
        QTest::newRow("inf") << "inf" << 14.0;
        // Finite but out of range, so it falls back like the non-finite values.
        QTest::newRow("1e308") << "1e308" << 14.0;
        QTest::newRow("text") << "groß" << 14.0;
    }

    void badFontSize()
    {
        QFETCH(QString, stored);
        QFETCH(double, fontSize);
        // The value is stored as text, the way a hand edit would leave it.
        prefs().setValue(QStringLiteral("fontSize"), stored);
        QCOMPARE(SyncWait::run(service()->load()).fontSize, fontSize);
    }

    // The consent to send the password unencrypted is kept per endpoint, exactly as typed, and
    // survives a restart; one endpoint's consent says nothing about another.
    void clearTextConsentIsKeptPerEndpoint()
    {
        QCOMPARE(service()->loadClearTextEndpoints(), QStringList());
        // Saved twice but listed once. The order is kept as first given, and each call uses a new
        // service, so the consent is read back from the file.
        service()->allowClearText(QStringLiteral("http://203.0.113.5/meyton"));
        service()->allowClearText(QStringLiteral("http://203.0.113.5/meyton"));
        service()->allowClearText(QStringLiteral("http://range.example.org"));
        QCOMPARE(service()->loadClearTextEndpoints(),
                 QStringList({"http://203.0.113.5/meyton", "http://range.example.org"}));
    }

    void brokenListTextFallsBackToDefault()
    {
        {
            QSettings p = prefs();
            p.setValue(QStringLiteral("disciplineOptions"), QStringLiteral("{kein json"));
        }
        // `QTest::ignoreMessage` also fails the test if no warning matching this pattern is
        // logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a JSON array")));
        // The fallback is the discipline default `{"LG", "LP"}`, not an empty list.
        QCOMPARE(SyncWait::run(service()->load()).disciplineOptions, QStringList({"LG", "LP"}));
    }
};

// Runs the tests with a `QCoreApplication`, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSettingsService)
#include "tst_settings_service.moc"
