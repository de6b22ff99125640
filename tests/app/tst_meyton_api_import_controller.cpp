// The server import screen's controller against the simulator on a free loopback port: which
// request the settings choose, the header, filter and selection rules, the import loop with its
// counts and notices, and what happens when the screen goes away in the middle.

#include "meyton_api_import_controller.h"
#include "ergebnisse_list_model.h"
#include "server_test_case.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

// This is the password the simulator is started with. The "list fails" row of
// failuresShowTheirText logs in with it, and that test checks the error text never contains it.
const std::string adminPassword = "import-sim-passwort";

// Builds the single-entry path, so id 7 gives "/api/scheibe/7". Tests use it both to script one
// entry's failure and to match the received targets.
std::string scheibePath(qint64 id)
{
    return "/api/scheibe/" + std::to_string(id);
}

// A list entry as the server sends it.
std::string entryJson(qint64 id, const std::string &disziplin)
{
    // Only ScheibenID and Disziplin vary between calls. Two entries built with the same Disziplin,
    // as entryJson(1, "LG 40") and entryJson(2, "LG 40"), differ only in their id.
    return R"({"ScheibenID":)" + std::to_string(id) + R"(,"Nachname":"Meier","Vorname":"Anna","SportpassID":1,)"
           + R"("Disziplin":")" + disziplin + R"(","TotalRing":380,"Zeitstempel":"2024-03-09T14:05:00",)"
           + R"("Starterliste":"Training"})";
}

} // namespace

class TestMeytonApiImportController : public ServerTestCase
{
    Q_OBJECT

public:
    TestMeytonApiImportController()
        : ServerTestCase(adminPassword)
    {
    }

private:
    // Unlike the admin test's helper, this one keeps the received record. After it, the record
    // holds the token POST and the list request, which requestChoiceAndHeader counts on.
    std::unique_ptr<MeytonApiImportController> connected()
    {
        auto controller = std::make_unique<MeytonApiImportController>();
        controller->setProvider(m_app->provider.get());
        SyncWait::run(controller->connectToServer());
        return controller;
    }

    // The ids of the first n entries of today's list, in list order.
    QList<qint64> firstIds(const MeytonApiImportController &controller, int n)
    {
        QList<qint64> ids;
        // The loop stops at n or at the end of the list, so a short list gives fewer ids. Callers
        // check the size before indexing.
        for (int i = 0; i < n && i < controller.items().size(); ++i)
            ids << controller.items().at(i).scheibenId;
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startServer()); }
    void cleanupTestCase() { stopServer(); }
    void init() { freshApp(); }

    void cleanup() { m_app.reset(); }

    void notConfiguredMakesNoRequest_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("endpoint") << "endpoint";
        QTest::newRow("login") << "login";
        QTest::newRow("password") << "password";
    }

    void notConfiguredMakesNoRequest()
    {
        QFETCH(QString, missing);
        // Each row empties just one of the three fields. The password "x" would be wrong, but it
        // is never sent, because the missing field stops connectToServer before any request.
        configure({.apiEndpoint = missing == "endpoint" ? QString() : m_base,
                   .apiLogin = missing == "login" ? QString() : QStringLiteral("admin"),
                   .apiPassword = missing == "password" ? QString() : QStringLiteral("x")});
        MeytonApiImportController controller;
        controller.setProvider(m_app->provider.get());
        SyncWait::run(controller.connectToServer());
        QVERIFY(controller.hasError());
        QCOMPARE(controller.error(), "API nicht konfiguriert.\nBitte Endpunkt, Login und Passwort in den "
                                     "Einstellungen hinterlegen.");
        QVERIFY(!controller.connecting());
        QVERIFY(m_sim->received().empty());
    }

    // The password goes unencrypted beyond the local network only after the user agreed once for
    // that endpoint: until then nothing is sent and the screen says why; "Abbrechen" keeps it so,
    // "Verbinden" logs in and is remembered. (0.0.0.0 reaches the simulator on this machine but is
    // no loopback or private address, so it stands for a public http server.)
    void clearTextNeedsConsentOnce()
    {
        const QString publicHttp = QString(m_base).replace(QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0"));
        QVERIFY(publicHttp != m_base);
        configure({.apiEndpoint = publicHttp});
        MeytonApiImportController controller;
        controller.setProvider(m_app->provider.get());
        // The signal's first argument is the endpoint the consent is asked for.
        QSignalSpy asked(&controller, &ServerScreenController::clearTextConsentRequested);
        SyncWait::run(controller.connectToServer());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0][0].toString(), publicHttp);
        QVERIFY(controller.hasError());
        QVERIFY(controller.error().startsWith(QStringLiteral("Nicht verbunden:\nDas Passwort würde unverschlüsselt an ")));
        QVERIFY(m_sim->received().empty());

        // Refusing keeps the error and still sends nothing.
        controller.refuseClearText();
        QVERIFY(controller.hasError());
        QVERIFY(m_sim->received().empty());

        SyncWait::run(controller.connectToServer()); // "Erneut versuchen" asks again
        QCOMPARE(asked.size(), 2);
        // After consent the connection runs on through the event loop instead of inside a
        // SyncWait, which is why QTRY_VERIFY waits for the list.
        controller.allowClearText();
        QTRY_VERIFY(!controller.connecting() && !controller.hasError() && !controller.items().isEmpty());
        QCOMPARE(receivedTargets().first(), std::string("POST /api/token"));

        // A second controller on the same provider connects without error. The consent given above
        // is kept by the provider, not by the first controller.
        MeytonApiImportController again;
        again.setProvider(m_app->provider.get());
        SyncWait::run(again.connectToServer());
        QVERIFY2(!again.hasError(), qPrintable(again.error()));
        QCOMPARE(asked.size(), 2);
        // The consent covers only the endpoint it was given for; another public address still may
        // not receive the password.
        QVERIFY(!m_app->provider->mayReceivePassword(QStringLiteral("http://203.0.113.5")));
    }

    // Sportpass before name before today; the header names the query.
    void requestChoiceAndHeader_data()
    {
        // An empty optional means no sportpass id is set.
        QTest::addColumn<std::optional<qint64>>("sportpass");
        QTest::addColumn<QString>("nachname");
        QTest::addColumn<QString>("vorname");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("header");

        QTest::newRow("sportpass wins over name")
            << std::optional<qint64>(12345678) << "Meier" << "Anna"
            << "GET /api/scheiben/sportpass/12345678?limit=100" << "Verbunden · SportpassID 12345678";
        QTest::newRow("full name") << std::optional<qint64>() << "Meier" << "Anna"
                                   << "GET /api/scheiben/shooter?nachname=Meier&vorname=Anna&limit=100"
                                   << "Verbunden · Meier Anna";
        // One name alone is not enough for the shooter query, so the today list is fetched. The
        // header differs, though: the last name alone shows "Meier " with a trailing space, while
        // the first name alone shows "Heute".
        QTest::newRow("last name only lists today") << std::optional<qint64>() << "Meier" << ""
                                                    << "GET /api/scheiben/today" << "Verbunden · Meier ";
        QTest::newRow("first name only") << std::optional<qint64>() << "" << "Anna" << "GET /api/scheiben/today"
                                         << "Verbunden · Heute";
        QTest::newRow("nothing") << std::optional<qint64>() << "" << "" << "GET /api/scheiben/today"
                                 << "Verbunden · Heute";
    }

    void requestChoiceAndHeader()
    {
        QFETCH(std::optional<qint64>, sportpass);
        QFETCH(QString, nachname);
        QFETCH(QString, vorname);
        QFETCH(QString, target);
        QFETCH(QString, header);
        // Only these three settings change per row; login and password stay as freshApp set them.
        configure({.apiVorname = vorname, .apiNachname = nachname, .apiSportpassId = sportpass});
        auto controller = connected();
        QVERIFY2(!controller->hasError(), qPrintable(controller->error()));
        QCOMPARE(controller->headerText(), header);
        const auto targets = receivedTargets();
        // Exactly two requests are made: the token POST and then the one list request chosen by
        // the settings.
        QCOMPARE(targets.size(), 2);
        QCOMPARE(targets.at(0), std::string("POST /api/token"));
        QCOMPARE(QString::fromStdString(targets.at(1)), target);
        QVERIFY(!controller->items().isEmpty());
        QCOMPARE(controller->entryCount(), controller->items().size());

        // The header follows a change of the settings.
        configure({.apiSportpassId = std::optional<qint64>(42)});
        // The header is recomputed when the settings change, without another connect or request.
        QCOMPARE(controller->headerText(), "Verbunden · SportpassID 42");
    }

    void failuresShowTheirText_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QString>("text");
        // Here a login failure says "Verbindung fehlgeschlagen:" and a list failure says "Abfrage
        // fehlgeschlagen:". On the admin screen the list failure reads "Fehler: " instead.
        QTest::newRow("login refused") << "falsch" << 0 << "Verbindung fehlgeschlagen:\nException: Login fehlgeschlagen (401)";
        QTest::newRow("list fails") << QString::fromStdString(adminPassword) << 500
                                    << "Abfrage fehlgeschlagen:\nException: API-Fehler 500: kaputt";
    }

    void failuresShowTheirText()
    {
        QFETCH(QString, password);
        QFETCH(int, listStatus);
        QFETCH(QString, text);
        configure({.apiPassword = password});
        if (listStatus)
            m_sim->script("GET", "/api/scheiben/today", {listStatus, "kaputt", "text/plain"});
        auto controller = connected();
        QCOMPARE(controller->error(), text);
        QVERIFY(!controller->connecting());
        QVERIFY(!controller->loading());
        // Neither failure text may carry the password.
        QVERIFY(!text.contains(QString::fromStdString(adminPassword)));

        // "Erneut verbinden" logs in anew and lists.
        m_sim->clearScripts();
        // This restores the right password for the "login refused" row. With the script cleared,
        // the retry's list answers normally.
        configure({.apiPassword = QString::fromStdString(adminPassword)});
        SyncWait::run(controller->connectToServer());
        QVERIFY(!controller->hasError());
        QVERIFY(controller->entryCount() > 0);
    }

    void filterAndSelection()
    {
        auto controller = connected();
        const QList<MeytonApiScheibeItem> items = controller->items();
        QVERIFY(items.size() >= 5);
        QStringList disziplinen;
        for (const auto &item : items) {
            if (!disziplinen.contains(item.disziplin))
                disziplinen << item.disziplin;
        }
        std::sort(disziplinen.begin(), disziplinen.end());
        // The chips are "Alle" followed by the distinct disciplines in sorted order. Index 0
        // stands for no filter.
        QCOMPARE(controller->filterChips(), QStringList{"Alle"} + disziplinen);
        QCOMPARE(controller->filterIndex(), 0);
        QCOMPARE(controller->selectAllText(), QStringLiteral("Alle auswählen (%1)").arg(items.size()));

        // Selection and the texts that count it.
        controller->toggleItem(items[0].scheibenId);
        QCOMPARE(controller->importButtonText(), "1 Scheibe importieren");
        QCOMPARE(controller->importQuestion(), "1 Scheibe werden importiert.");
        controller->toggleItem(items[1].scheibenId);
        QCOMPARE(controller->importButtonText(), "2 Scheiben importieren");
        controller->toggleItem(items[0].scheibenId);
        // Toggling an id twice removes it, so only items[1] is left selected.
        QCOMPARE(controller->selected(), QSet<qint64>{items[1].scheibenId});

        // Choosing a filter empties the selection, so hidden entries are never imported.
        const QString chosen = items[0].disziplin;
        // A discipline's chip index is its place in the sorted list plus one, for the leading
        // "Alle".
        controller->chooseFilter(int(disziplinen.indexOf(chosen)) + 1);
        QVERIFY(controller->selected().isEmpty());
        QCOMPARE(controller->filterDisziplin(), chosen);
        for (const auto &item : controller->filtered())
            QCOMPARE(item.disziplin, chosen);
        QCOMPARE(controller->entryCount(), controller->filtered().size());

        // Select all covers the filtered entries only; a second press removes them again.
        controller->toggleAll();
        // toggleAll works on the filtered entries, so the selected count equals the filtered
        // count.
        QVERIFY(controller->allSelected());
        QCOMPARE(controller->selectAllText(), "Alle abwählen");
        QCOMPARE(controller->selectedCount(), controller->filtered().size());
        controller->toggleAll();
        QVERIFY(controller->selected().isEmpty());

        // The chosen chip again: the selection empties, the filter stays.
        controller->toggleAll();
        // Choosing the chip that is already chosen clears the selection but keeps the filter.
        controller->chooseFilter(controller->filterIndex());
        QVERIFY(controller->selected().isEmpty());
        QCOMPARE(controller->filterDisziplin(), chosen);
        controller->chooseFilter(0);
        // An empty filterDisziplin means no filter, and the count goes back to all entries.
        QVERIFY(!controller->filterDisziplin());
        QCOMPARE(controller->entryCount(), items.size());

        // "Aktualisieren" clears selection and filter before the new list arrives.
        controller->chooseFilter(1);
        controller->toggleAll();
        QVERIFY(controller->selectedCount() > 0);
        // Until SyncWait::run drives the task on, the controller is loading, with selection and
        // filter already cleared.
        QCoro::Task<void> fetching = controller->fetchScheiben(); // runs up to the request
        QVERIFY(controller->loading());
        QVERIFY(controller->selected().isEmpty());
        QVERIFY(!controller->filterDisziplin());
        QCOMPARE(controller->entryCount(), items.size()); // the old entries stay meanwhile
        SyncWait::run(std::move(fetching));
        QVERIFY(!controller->loading());
        // The count matches the old one because the simulator's today list has not changed.
        QCOMPARE(controller->entryCount(), items.size());
    }

    void oneDisciplineHasNoChips()
    {
        // Both entries share one discipline.
        m_sim->script("GET", "/api/scheiben/today",
                      {200, "[" + entryJson(1, "LG 40") + "," + entryJson(2, "LG 40") + "]"});
        auto controller = connected();
        QCOMPARE(controller->entryCount(), 2);
        // A single discipline gives no chips at all, not "Alle" plus one.
        QVERIFY(controller->filterChips().isEmpty());

        m_sim->script("GET", "/api/scheiben/today", {200, "[]"});
        SyncWait::run(controller->fetchScheiben());
        QCOMPARE(controller->entryCount(), 0);
        // With zero entries, allSelected is false, so nothing selected out of nothing does not
        // count as all selected.
        QVERIFY(!controller->allSelected());
    }

    void importOfThreeWithTheSecondFailing()
    {
        auto controller = connected();
        const QList<qint64> ids = firstIds(*controller, 3);
        QCOMPARE(ids.size(), 3);
        // Only the middle entry's path is scripted to fail.
        m_sim->script("GET", scheibePath(ids[1]), {500, "Datenbank weg", "text/plain"});
        for (qint64 id : ids)
            controller->toggleItem(id);

        QStringList buttonTexts;
        // A text is recorded only while loading and after the first entry is counted.
        // removeDuplicates afterwards keeps each text once, however many signals came per step.
        connect(controller.get(), &MeytonApiImportController::progressChanged, this, [&] {
            if (controller->loading() && controller->importedCount() > 0)
                buttonTexts << controller->importButtonText();
        });
        QSignalSpy notices(controller.get(), &MeytonApiImportController::notice);
        m_sim->clearReceived();
        SyncWait::run(controller->importSelected());

        buttonTexts.removeDuplicates();
        // The count includes the failed entry, so "3 / 3" shows with only two stored; it counts
        // entries processed.
        QCOMPARE(buttonTexts, QStringList({"1 / 3 importiert…", "2 / 3 importiert…", "3 / 3 importiert…"}));
        QCOMPARE(notices.size(), 1);
        // The whole run gives one summary notice, of kind "partial".
        QCOMPARE(notices[0][0].toString(), "2 importiert, 1 fehlgeschlagen");
        QCOMPARE(notices[0][1].toString(), "partial");
        QVERIFY(!controller->loading());

        // Strictly one after the other, in list order.
        QCOMPARE(receivedTargets(), QList<std::string>({"GET " + scheibePath(ids[0]), "GET " + scheibePath(ids[1]),
                                                         "GET " + scheibePath(ids[2])}));

        // The two that worked are stored with series and shots; the entries stay listed.
        AppProvider &state = *m_app->provider;
        // Only the two fetched entries are stored. Server imports carry no PDF path, and each has
        // its series stored.
        QCOMPARE(state.scheibenCount(), 2);
        for (const Scheibe &s : state.scheiben()) {
            QVERIFY(s.scheibenId == ids[0] || s.scheibenId == ids[2]);
            QVERIFY(!s.pdfPath);
            const QList<Serie> serien = m_app->db->getSerienForScheibe(*s.id);
            QCOMPARE(serien.size(), s.seriesCount);
            QVERIFY(!serien.isEmpty());
        }
        QCOMPARE(controller->items().size(), controller->entryCount());

        // The failed one stays selected with its reason, ready for another press; the stored
        // ones are marked.
        QCOMPARE(controller->selected(), QSet<qint64>{ids[1]});
        // The stored reason is the exception text without the "Fehler: " prefix.
        QCOMPARE(controller->importErrors().value(ids[1]), "Exception: API-Fehler 500: Datenbank weg");
        MeytonApiEntryModel *model = controller->entries();
        // Every row's roles agree: stored for the two that worked, selected and carrying an error
        // text only for the failed one.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            const qint64 id = index.data(MeytonApiEntryModel::ScheibenIdRole).toLongLong();
            QCOMPARE(index.data(MeytonApiEntryModel::StoredRole).toBool(), id == ids[0] || id == ids[2]);
            QCOMPARE(index.data(MeytonApiEntryModel::SelectedRole).toBool(), id == ids[1]);
            QCOMPARE(index.data(MeytonApiEntryModel::ErrorTextRole).toString().isEmpty(), id != ids[1]);
        }

        // The retry of the one entry succeeds and clears its mark.
        m_sim->clearScripts();
        // The retry imports only the entry still selected. The singular notice and the cleared
        // error map show it is gone from both.
        SyncWait::run(controller->importSelected());
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[1][0].toString(), "1 Scheibe importiert");
        QCOMPARE(notices[1][1].toString(), "success");
        QVERIFY(controller->selected().isEmpty());
        QVERIFY(controller->importErrors().isEmpty());
        QCOMPARE(state.scheibenCount(), 3);
    }

    // After an import the server list shows the figure the results list shows: for a tenth-scored
    // result the tenth total (the list entry carries only the whole-ring total).
    void storedEntriesShowTheResultsListFigure()
    {
        auto controller = connected();
        // Selects every listed entry, so all of them get imported.
        for (const MeytonApiScheibeItem &item : controller->items())
            controller->toggleItem(item.scheibenId);
        SyncWait::run(controller->importSelected());
        QVERIFY(controller->selected().isEmpty());
        MeytonApiEntryModel *model = controller->entries();
        int tenthScored = 0;
        for (const Scheibe &stored : m_app->provider->scheiben()) {
            int row = 0;
            // Linear search for the model row with the stored entry's ScheibenID. The check below
            // fails if none is found.
            while (row < model->rowCount()
                   && model->index(row).data(MeytonApiEntryModel::ScheibenIdRole).toLongLong() != stored.scheibenId)
                ++row;
            QVERIFY(row < model->rowCount());
            // The badge must equal the text the results list shows for the same stored entry.
            QCOMPARE(model->index(row).data(MeytonApiEntryModel::BadgeTextRole).toString(),
                     ErgebnisseListModel::circleText(stored));
            // This counts only entries whose rounded tenth total differs from the whole-ring
            // total, where a badge showing the list's whole-ring figure would fail the comparison.
            // The simulator data must hold at least one such entry.
            if (stored.isZehntel() && qRound(stored.totalRing01) != qRound(stored.totalRing))
                ++tenthScored;
        }
        QVERIFY(tenthScored > 0);
    }

    // The server stops before an import: each entry fails, and the header no longer says
    // "Verbunden".
    void serverGoneDuringImportShowsInTheHeader()
    {
        // The server is stopped with both entries selected, so each import fails at the
        // connection.
        auto controller = connected();
        const QList<qint64> ids = firstIds(*controller, 2);
        for (qint64 id : ids)
            controller->toggleItem(id);
        QVERIFY(controller->headerText().startsWith(QStringLiteral("Verbunden · ")));
        QSignalSpy header(controller.get(), &MeytonApiImportController::headerChanged);
        stopServer();
        SyncWait::run(controller->importSelected());
        // Both failed entries stay selected.
        QVERIFY(QSet<qint64>(ids.cbegin(), ids.cend()) == controller->selected());
        QVERIFY(controller->connectionLost());
        // The header now reads "Verbindung unterbrochen", still with the query name, and changes
        // exactly once.
        QCOMPARE(controller->headerText(), QStringLiteral("Verbindung unterbrochen · Heute"));
        QCOMPARE(header.count(), 1);
        // The server is restarted so the following tests, and stopServer in cleanupTestCase, find
        // it running.
        QVERIFY(startServer());
    }

    void importingTwiceReplaces()
    {
        auto controller = connected();
        const QList<qint64> ids = firstIds(*controller, 2);
        QSignalSpy notices(controller.get(), &MeytonApiImportController::notice);
        // Both rounds end with two stored, so importing the same entries again replaces them
        // instead of adding more.
        for (int round = 0; round < 2; ++round) {
            controller->toggleItem(ids[0]);
            controller->toggleItem(ids[1]);
            SyncWait::run(controller->importSelected());
            QCOMPARE(notices.last()[0].toString(), "2 Scheiben importiert");
            QCOMPARE(m_app->provider->scheibenCount(), 2);
        }

        // With duplicates allowed the same entry is stored once more.
        SyncWait::run(m_app->provider->setDevModeAllowDuplicates(true));
        controller->toggleItem(ids[0]);
        SyncWait::run(controller->importSelected());
        QCOMPARE(m_app->provider->scheibenCount(), 3);
    }

    void leavingMidImportStopsBeforeTheNextEntry()
    {
        auto owned = connected();
        // The QPointer takes over from the unique_ptr so the controller can delete itself through
        // deleteLater. The pointer becomes null then, which QTRY_VERIFY waits for.
        QPointer<MeytonApiImportController> controller = owned.release();
        const QList<qint64> ids = firstIds(*controller, 3);
        for (qint64 id : ids)
            controller->toggleItem(id);
        QSignalSpy notices(controller.data(), &MeytonApiImportController::notice);
        // The screen goes away while the second entry is being fetched.
        connect(controller.data(), &MeytonApiImportController::progressChanged, this, [&] {
            // Once the first entry is counted, deletion is queued; it happens in the event loop
            // while the second fetch is under way.
            if (controller && controller->importedCount() == 1)
                controller->deleteLater();
        });
        m_sim->clearReceived();
        // startImport is not awaited through SyncWait. The event loop under QTRY_VERIFY runs both
        // the import and the deletion.
        controller->startImport();
        QTRY_VERIFY(!controller);
        // One more pass of the event loop lets work still pending after the deletion run before
        // the checks.
        QCoreApplication::processEvents();

        // Only the first entry is stored. The third is never requested, and no notice is emitted.
        QCOMPARE(m_app->provider->scheibenCount(), 1);
        QCOMPARE(m_app->provider->scheiben().first().scheibenId, ids[0]);
        for (const auto &target : receivedTargets())
            QVERIFY(target != "GET " + scheibePath(ids[2]));
        QVERIFY(notices.isEmpty());
    }
};

QTEST_MAIN(TestMeytonApiImportController)
#include "tst_meyton_api_import_controller.moc"
