/*
 * Checks KeychainCredentialStore against the desktop keyring, and SettingsService's use of it for
 * the API password. Each test reads RINGFOLIO_KEYRING to decide whether it runs or skips. One run
 * covers the keyring-backed cases and the other the case where the store fails. SyncWait::run
 * waits on each asynchronous call and passes the store's exceptions on to the test.
 */
#include "platform/keychain_credential_store.h"
#include "services/settings_service.h"
#include "sync_wait.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Runs twice under CTest: inside a private session with a real gnome-keyring (RINGFOLIO_KEYRING=real)
// and with no session bus at all (RINGFOLIO_KEYRING=missing).
class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT

    bool realKeyring() const { return qEnvironmentVariable("RINGFOLIO_KEYRING") == QLatin1String("real"); }

private Q_SLOTS:
    void readWriteRemove()
    {
        if (!realKeyring())
            QSKIP("needs the keyring session");
        KeychainCredentialStore store(QStringLiteral("Ringfolio-Test"));
        // Starts from an absent key. The removal at the end restores that state, so this first
        // check also holds on the next run.
        QVERIFY(!SyncWait::run(store.read(QStringLiteral("apiPassword"))).has_value());
        // The non-ASCII character checks that the text survives the keyring round trip unchanged.
        SyncWait::run(store.write(QStringLiteral("apiPassword"), QStringLiteral("s3cret ü")));
        QCOMPARE(SyncWait::run(store.read(QStringLiteral("apiPassword"))), std::optional<QString>(QStringLiteral("s3cret ü")));
        SyncWait::run(store.remove(QStringLiteral("apiPassword")));
        QVERIFY(!SyncWait::run(store.read(QStringLiteral("apiPassword"))).has_value());
    }

    void settingsKeepThePasswordOutOfThePreferenceFile()
    {
        if (!realKeyring())
            QSKIP("needs the keyring session");
        QTemporaryDir dir;
        const QString prefsPath = dir.filePath(QStringLiteral("prefs.ini"));
        // Each call builds a fresh service over the same INI path and keyring service name, so a
        // later instance sees only what was persisted.
        auto service = [&] {
            return SettingsService(std::make_unique<QSettings>(prefsPath, QSettings::IniFormat),
                                   std::make_unique<KeychainCredentialStore>(QStringLiteral("Ringfolio-Test")));
        };
        {
            // Closing the scope destroys the QSettings object, which writes the legacy plaintext
            // entry to the file before the service reads it.
            QSettings legacy(prefsPath, QSettings::IniFormat);
            legacy.setValue(QStringLiteral("apiPassword"), QStringLiteral("alt-im-klartext"));
        }
        SettingsService first = service();
        AppSettings loaded = SyncWait::run(first.load());
        // On first load the old value still comes from the INI file.
        QCOMPARE(loaded.apiPassword, QStringLiteral("alt-im-klartext"));
        SyncWait::run(first.save(loaded.copyWith({.apiPassword = QStringLiteral("neu-und-sicher")})));

        // After saving, neither password may appear in the file; a substring of each is searched
        // for.
        QFile file(prefsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("klartext"));
        QVERIFY(!text.contains("sicher"));
        SettingsService second = service();
        // A new service reads the new password back although the file does not hold it, so it came
        // from the keyring.
        QCOMPARE(SyncWait::run(second.load()).apiPassword, QStringLiteral("neu-und-sicher"));
    }

    void missingServiceIsReportedNotFatal()
    {
        if (realKeyring())
            QSKIP("runs without a session bus");
        KeychainCredentialStore store(QStringLiteral("Ringfolio-Test"));
        // Without a session bus, both reading and writing raise CredentialStoreUnavailable.
        QVERIFY_THROWS_EXCEPTION(CredentialStoreUnavailable, SyncWait::run(store.read(QStringLiteral("apiPassword"))));
        QVERIFY_THROWS_EXCEPTION(CredentialStoreUnavailable,
                                 SyncWait::run(store.write(QStringLiteral("apiPassword"), QStringLiteral("x"))));

        QTemporaryDir dir;
        // The INI file does not exist yet, so the loaded settings are defaults, with 14.0 as the
        // expected font size.
        SettingsService settings(std::make_unique<QSettings>(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat),
                                 std::make_unique<KeychainCredentialStore>(QStringLiteral("Ringfolio-Test")));
        QCOMPARE(SyncWait::run(settings.load()).fontSize, 14.0); // loading still works
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
