/*
 * Exercises EinstellungenController against a temporary app, checking both the provider's live
 * settings and what a reopened app loads from storage. Before each test, init builds a fresh
 * TempApp, waits for its data to load and then creates a controller, so the controller always
 * starts from stored settings. Tests edit fields, run saveAllgemein or option-list calls to
 * completion through SyncWait, and inspect settings, keyring contents, the preference file and the
 * recorded notices. The shared members are app, controller and notices, and newController must run
 * again whenever a test changes stored settings that the fields should show.
 */
#include "einstellungen_controller.h"
#include "ergebnis_erfassen_controller.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSettings>
#include <QTest>

using namespace TestSupport;
using OptionList = EinstellungenController::OptionList;

class TestEinstellungenController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<EinstellungenController> controller;
    // Each entry is kind + ":" + text, so an error reads "error:Wert bereits vorhanden"; tests
    // compare whole entries, which checks the kind and the wording together.
    QStringList notices;

    AppProvider &provider() { return *app->provider; }

    // Notices are cleared and the slot is connected before setProvider, so a notice raised while
    // the controller fills from the provider is also recorded and counted from zero.
    void newController()
    {
        notices.clear();
        controller = std::make_unique<EinstellungenController>();
        connect(controller.get(), &EinstellungenController::notice, this,
                [this](const QString &text, const QString &kind) { notices << kind + ":" + text; });
        controller->setProvider(app->provider.get());
    }

    // A second app over the same storage shows what actually persisted, rather than the provider's
    // in-memory copy, which a failed write could leave ahead of the files.
    AppSettings storedAfterRestart()
    {
        auto again = app->reopen();
        SyncWait::run(again->loadData());
        return again->settings();
    }

private Q_SLOTS:
    // loadData must finish before the controller is made, or the fields would fill from settings
    // that are not yet loaded.
    void init()
    {
        app = std::make_unique<TempApp>();
        SyncWait::run(provider().loadData());
        newController();
    }

    // The controller goes first because it holds a raw pointer to the app's provider, taken in
    // newController.
    void cleanup()
    {
        controller.reset();
        app.reset();
    }

    // Defaults that no test changed show as target fill 00A078, ring 10 FF0000, font 14.0 and
    // disciplines LG and LP; the stored 0x80ABCDEF loses its top byte and reads ABCDEF.
    void fillsFromTheStoredSettings()
    {
        AppSettingsChanges changes;
        changes.apiEndpoint = QStringLiteral("https://stand.example/meyton");
        changes.apiSportpassId = std::optional<qint64>(12345678);
        changes.shotColor9 = 0x80ABCDEF; // the alpha is not shown
        SyncWait::run(provider().updateSettings(provider().settings().copyWith(changes)));
        newController();
        QCOMPARE(controller->targetFillColorText(), QStringLiteral("00A078"));
        QCOMPARE(controller->shotColor10Text(), QStringLiteral("FF0000"));
        QCOMPARE(controller->shotColor9Text(), QStringLiteral("ABCDEF"));
        QCOMPARE(controller->apiEndpoint(), QStringLiteral("https://stand.example/meyton"));
        QCOMPARE(controller->apiSportpass(), QStringLiteral("12345678"));
        QCOMPARE(controller->fontSizeText(), QStringLiteral("14.0"));
        QCOMPARE(controller->disciplineOptions(), (QStringList{"LG", "LP"}));
        QVERIFY(!controller->saved());
    }

    // A lower-case colour shows in the swatch, is stored, and reads upper case on the next visit.
    void colourTypedLowerCase()
    {
        // The field text "12ab9f" is stored with a full alpha byte added, giving 0xFF12AB9F.
        controller->setTargetFillColorText(QStringLiteral("12ab9f"));
        QCOMPARE(controller->swatchColor(controller->targetFillColorText()), QColor(0x12, 0xAB, 0x9F));
        SyncWait::run(controller->saveAllgemein());
        QCOMPARE(provider().settings().targetFillColor, qint64(0xFF12AB9F));
        QCOMPARE(controller->targetFillColorText(), QStringLiteral("12ab9f")); // the field keeps its text
        newController();
        // A fresh controller formats the stored number, so the text comes back as 12AB9F.
        QCOMPARE(controller->targetFillColorText(), QStringLiteral("12AB9F"));
    }

    // A colour field that is not six hex digits (blanks around them allowed) blocks the whole
    // save with a red notice naming the row; the stored colour stays.
    void invalidColourBlocksTheSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("five characters") << "12ab9" << false;
        QTest::newRow("not hex") << "12ab9g" << false;
        QTest::newRow("empty") << "" << false;
        // The hash leaves only five hex digits, so the row is invalid whatever the hash handling.
        QTest::newRow("hash and five") << "#12ab9" << false;
        QTest::newRow("blanks around") << " 12ab9f " << true;
        QTest::newRow("sign") << "+12ab9" << false;
    }

    // An unrelated login edit rides along to show that one bad colour blocks every field, not just
    // its own.
    void invalidColourBlocksTheSave()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        controller->setShotColor10Text(text);
        controller->setApiLogin(QStringLiteral("neu"));
        // An invalid text gives a swatch colour whose alpha is not 255, which is how the view can
        // tell it apart.
        QCOMPARE(controller->swatchColor(text).alpha() == 255, valid);
        QCOMPARE(controller->colorTextValid(text), valid);
        SyncWait::run(controller->saveAllgemein());
        // The only valid row, " 12ab9f ", trims to 12ab9f and stores as 0xFF12AB9F; invalid rows
        // leave the default 0xFFFF0000.
        QCOMPARE(provider().settings().shotColor10, valid ? qint64(0xFF12AB9F) : qint64(0xFFFF0000));
        QCOMPARE(provider().settings().apiLogin, valid ? QStringLiteral("neu") : QString());
        QCOMPARE(controller->saved(), valid);
        QCOMPARE(notices, valid ? QStringList()
                                : QStringList{QStringLiteral("error:Nicht gespeichert: ungültige Farbe bei „Treffer Ring "
                                                             "10“ (sechs Hex-Ziffern, z. B. 00A078)")});
    }

    void colourToHex()
    {
        // The top byte is dropped and the rest zero-padded to six digits: 0x00000001 gives 000001.
        QCOMPARE(EinstellungenController::colorToHex(0xFF00A078), QStringLiteral("00A078"));
        QCOMPARE(EinstellungenController::colorToHex(0x00000001), QStringLiteral("000001"));
    }

    // Text that is not a whole number after trimming stores an empty value; "47.5" counts as not
    // whole.
    void sportpassId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::newRow("blanks around") << " 4711 " << std::optional<qint64>(4711);
        QTest::newRow("letters") << "abc" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        QTest::newRow("fraction") << "47.5" << std::optional<qint64>();
    }

    void sportpassId()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, stored);
        AppSettingsChanges before;
        before.apiSportpassId = std::optional<qint64>(99);
        // A stored 99 first makes the invalid rows prove that bad text clears the id rather than
        // keeping the old one.
        SyncWait::run(provider().updateSettings(provider().settings().copyWith(before)));
        controller->setApiSportpass(text);
        SyncWait::run(controller->saveAllgemein());
        QCOMPARE(provider().settings().apiSportpassId, stored);
        QCOMPARE(storedAfterRestart().apiSportpassId, stored);
    }

    // The password is stored as typed (in the keyring), every other text without outer blanks.
    void textsTrimmedButThePassword()
    {
        controller->setApiEndpoint(QStringLiteral("  https://stand.example/meyton "));
        controller->setApiLogin(QStringLiteral(" schuetze "));
        controller->setApiPassword(QStringLiteral(" geheim "));
        controller->setApiNachname(QStringLiteral(" Muster "));
        controller->setApiVorname(QStringLiteral("\tMax "));
        SyncWait::run(controller->saveAllgemein());
        const AppSettings stored = storedAfterRestart();
        QCOMPARE(stored.apiEndpoint, QStringLiteral("https://stand.example/meyton"));
        QCOMPARE(stored.apiLogin, QStringLiteral("schuetze"));
        QCOMPARE(stored.apiPassword, QStringLiteral(" geheim "));
        QCOMPARE(stored.apiNachname, QStringLiteral("Muster"));
        QCOMPARE(stored.apiVorname, QStringLiteral("Max"));
        // The password goes to the keyring untrimmed, and the check below shows it never reaches
        // the preference file.
        QCOMPARE(app->keyring->secrets.value(QStringLiteral("apiPassword")), QStringLiteral(" geheim "));
        QFile prefs(app->preferencesPath());
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        QVERIFY(!prefs.readAll().contains("geheim"));
    }

    // "unverschlüsselt" shows beside an http endpoint as it is typed, marked as a warning beyond
    // the local network.
    void endpointEncryption_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("unencrypted");
        QTest::addColumn<bool>("beyond");
        // The local-network row uses a private address with a port; the last row's leading blank
        // still counts as http.
        QTest::newRow("https") << "https://stand.example/meyton" << false << false;
        QTest::newRow("http on the local network") << "http://192.168.178.20:8080" << true << false;
        QTest::newRow("http beyond") << " http://stand.example/meyton" << true << true;
    }

    void endpointEncryption()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, unencrypted);
        QFETCH(bool, beyond);
        // The spy shows the flags are recomputed while typing, with no save involved.
        QSignalSpy changed(controller.get(), &EinstellungenController::fieldsChanged);
        controller->setApiEndpoint(endpoint);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(controller->property("endpointUnencrypted").toBool(), unencrypted);
        QCOMPARE(controller->property("endpointBeyondLocalNetwork").toBool(), beyond);
    }

    // "Gespeichert" after a successful save, back to "Einstellungen speichern" 2 seconds later;
    // every save stores.
    void savedFlag()
    {
        controller->setFontSize(18);
        controller->setApiPassword(QStringLiteral("x"));
        // Counting keyring writes before the first save lets the second save prove that an
        // unchanged password is not written again.
        const int writes = app->keyring->writes;
        SyncWait::run(controller->saveAllgemein());
        QVERIFY(controller->saved());
        QCOMPARE(provider().settings().fontSize, 18.0);
        // Deleting the key behind the controller's back shows that the second save rewrites the
        // file even though no field changed.
        QSettings(app->preferencesPath(), QSettings::IniFormat).remove(QStringLiteral("fontSize"));
        SyncWait::run(controller->saveAllgemein());
        QCOMPARE(QSettings(app->preferencesPath(), QSettings::IniFormat).value(QStringLiteral("fontSize")).toDouble(), 18.0);
        // The keyring already holds the unchanged password: it is not written again.
        QCOMPARE(app->keyring->writes, writes + 1);
        QCOMPARE(app->keyring->secrets.value(QStringLiteral("apiPassword")), QStringLiteral("x"));
        // The four-second limit leaves room above the two seconds after which the flag drops back.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->saved(), 4000);
    }

    // The slider stores nothing; the next change of the stored settings puts back the stored size.
    // A switch is no such change: the slider stays where it was put.
    void sliderResetOnNotification()
    {
        // The slider value is adjusted on entry: 19.6 reads 20.0, and 30 is held at 22.0, while
        // the stored size stays 14.0.
        controller->setFontSize(19.6);
        QCOMPARE(controller->fontSize(), 20.0);
        QCOMPARE(controller->fontSizeText(), QStringLiteral("20.0"));
        controller->setFontSize(30);
        QCOMPARE(controller->fontSize(), 22.0);
        QCOMPARE(provider().settings().fontSize, 14.0);
        // The unsaved login is set here so the later settings change can show that only the slider
        // is put back.
        controller->setApiLogin(QStringLiteral("bleibt"));
        controller->setDevMode(true);
        // setDevMode gives nothing to wait on, so the test polls until the provider reflects the
        // switch.
        QTRY_VERIFY(provider().devMode());
        QCOMPARE(controller->fontSize(), 22.0);
        AppSettingsChanges elsewhere;
        elsewhere.apiVorname = QStringLiteral("Anna");
        // Any stored-settings change, here only the first name, resets the slider to the stored
        // 14.0 but keeps other unsaved fields.
        SyncWait::run(provider().updateSettings(provider().settings().copyWith(elsewhere)));
        QCOMPARE(controller->fontSize(), 14.0);
        QCOMPARE(controller->apiLogin(), QStringLiteral("bleibt"));
    }

    // Switching developer mode off leaves the two other switches as they are.
    void developerSwitches()
    {
        // The switches store themselves without saveAllgemein, as the reopened app below confirms.
        controller->setDevMode(true);
        controller->setDevModeEdit(true);
        controller->setDevModeAllowDuplicates(true);
        QTRY_VERIFY(provider().devModeAllowDuplicates());
        controller->setDevMode(false);
        QTRY_VERIFY(!controller->devMode());
        QVERIFY(controller->devModeEdit());
        QVERIFY(controller->devModeAllowDuplicates());
        controller->setDevMode(true);
        QTRY_VERIFY(controller->devMode());
        QVERIFY(controller->devModeEdit());
        auto again = app->reopen();
        SyncWait::run(again->loadData());
        QVERIFY(again->devMode() && again->devModeEdit() && again->devModeAllowDuplicates());
    }

    // Mend: a failed save is reported and never shows "Gespeichert".
    void keyringUnreachable()
    {
        // With the keyring off, the password cannot be stored, yet the font size must still be
        // saved and survive a restart.
        app->keyring->available = false;
        controller->setFontSize(16);
        controller->setApiPassword(QStringLiteral("geheim"));
        SyncWait::run(controller->saveAllgemein());
        QVERIFY(!controller->saved());
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().startsWith("error:Fehler: Exception: Das Passwort konnte nicht sicher gespeichert"),
                 qPrintable(notices.first()));
        QVERIFY(notices.first().contains(QStringLiteral("alle anderen Einstellungen wurden gespeichert")));
        // The notice names the failure without echoing the password it failed to store.
        QVERIFY(!notices.first().contains(QStringLiteral("geheim")));
        QCOMPARE(provider().settings().fontSize, 16.0);
        QCOMPARE(provider().settings().apiPassword, QStringLiteral("geheim"));
        QCOMPARE(storedAfterRestart().fontSize, 16.0);
    }

    void preferencesUnwritable()
    {
        // A folder where the preference file should be: writing it fails even for root.
        QFile::remove(app->preferencesPath());
        QVERIFY(QDir().mkpath(app->preferencesPath() + QStringLiteral("/x")));
        controller->setFontSize(20);
        SyncWait::run(controller->saveAllgemein());
        QVERIFY(!controller->saved());
        // Exactly one error notice is expected, and the flag stays off.
        QCOMPARE(notices, (QStringList{"error:Fehler: Exception: Die Einstellungen konnten nicht gespeichert werden"}));
    }

    void addOption()
    {
        // An exact duplicate is rejected with a notice.
        SyncWait::run(controller->addOption(OptionList::Discipline, QStringLiteral("LG")));
        QCOMPARE(notices, (QStringList{"error:Wert bereits vorhanden"}));
        // A blank entry is dropped silently: the notice count stays at one.
        SyncWait::run(controller->addOption(OptionList::Discipline, QStringLiteral("   ")));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(controller->disciplineOptions(), (QStringList{"LG", "LP"}));
        // The entry is trimmed and compared case-sensitively, so lg is new and goes to the end.
        SyncWait::run(controller->addOption(OptionList::Discipline, QStringLiteral(" lg ")));
        QCOMPARE(controller->disciplineOptions(), (QStringList{"LG", "LP", "lg"}));
        QCOMPARE(provider().settings().disciplineOptions, (QStringList{"LG", "LP", "lg"}));
        QCOMPARE(storedAfterRestart().disciplineOptions, (QStringList{"LG", "LP", "lg"}));
        QCOMPARE(notices.size(), 1);
    }

    // An unsaved "Allgemein" edit is not stored by a change of an option list.
    void optionsStoreOnlyTheLists()
    {
        // Both edits stay unsaved: adding an option writes only the option list.
        controller->setApiLogin(QStringLiteral("ungespeichert"));
        controller->setFontSize(20);
        SyncWait::run(controller->addOption(OptionList::Shooter, QStringLiteral("Muster, Max")));
        QCOMPARE(provider().settings().shooterOptions, (QStringList{AppSettings::defaultShooterName(), "Muster, Max"}));
        QCOMPARE(provider().settings().apiLogin, QString());
        QCOMPARE(provider().settings().fontSize, 14.0);
    }

    void deleteOption()
    {
        // Removing index 1 leaves the three entries shown, in their old order.
        SyncWait::run(controller->deleteOption(OptionList::Scoring, 1));
        QCOMPARE(provider().settings().scoringOptions, (QStringList{"LG", "LP", "LP 0.1"}));
        // The only entry stays: a list is never emptied here.
        SyncWait::run(controller->deleteOption(OptionList::Shooter, 0));
        QCOMPARE(controller->shooterOptions(), QStringList{AppSettings::defaultShooterName()});
    }

    void reorder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        // The target index counts before removal: moving A to 2 puts it before C, so B A C.
        QTest::newRow("first below the second") << 0 << 2 << QStringList{"B", "A", "C"};
        QTest::newRow("first to the end") << 0 << 3 << QStringList{"B", "C", "A"};
        QTest::newRow("last to the top") << 2 << 0 << QStringList{"C", "A", "B"};
        QTest::newRow("dropped on itself") << 1 << 1 << QStringList{"A", "B", "C"};
        // A target equal to the source or one below it changes nothing.
        QTest::newRow("dropped just below itself") << 1 << 2 << QStringList{"A", "B", "C"};
        // Index 4 lies past the end of three entries, so the list is left unchanged.
        QTest::newRow("outside") << 0 << 4 << QStringList{"A", "B", "C"};
    }

    // The drop position counts in the list before the entry is taken out; the new first entry is
    // the default that the manual entry preselects.
    void reorder()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        AppSettingsChanges abc;
        abc.disciplineOptions = QStringList{"A", "B", "C"};
        SyncWait::run(provider().updateSettings(provider().settings().copyWith(abc)));
        newController();
        // reorder is not awaited; the provider is polled below until the new order is stored.
        controller->reorder(OptionList::Discipline, from, to);
        QCOMPARE(controller->disciplineOptions(), expected);
        QTRY_COMPARE(provider().settings().disciplineOptions, expected);
        QCOMPARE(storedAfterRestart().disciplineOptions.first(), expected.first());
        // A fresh entry controller preselects the first discipline, tying the new top of the list
        // to the manual entry default.
        ErgebnisErfassenController entry;
        entry.setDisciplineOptions(app->provider->disciplineOptions());
        QCOMPARE(entry.discipline(), expected.first());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, calling init and
// cleanup around it and once per row of a matching _data slot.
QTEST_MAIN(TestEinstellungenController)
#include "tst_einstellungen_controller.moc"
