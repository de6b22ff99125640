// Each change of the application state wakes only the screens that show it: a stored result the
// list, the statistics, the opened result and the backup screen's count (once each); a filter the
// list and the statistics; a setting the settings screen and the target's colours; a switch the
// settings screen and the backup screen. A setting never recomputes the statistics, a filter never
// rereads the stored shots, and no notification but the list's walks the list for the opened result.

#include "einstellungen_controller.h"
#include "ergebnis_detail_controller.h"
#include "ergebnisse_controller.h"
#include "import_export_controller.h"
#include "statistik_controller.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace TestSupport;

namespace {

enum class Change { StoreResult, ChooseFilter, ChangeSetting, FlipSwitch, ReadAgain };

// How often each screen woke for one change.
struct Wakes
{
    int listResets = 0;       // the results list's model rebuilt
    int statsComputed = 0;    // the statistics' figures computed
    int statsShotReads = 0;   // the stored shots read for the statistics
    int settingsScreen = 0;   // the settings screen told of its size or switches
    int detailCurrent = 0;    // the opened result looked up in the list
    int detailStyle = 0;      // the target's colours handed out again
    int backupCount = 0;      // the backup screen's count and question

    friend bool operator==(const Wakes &, const Wakes &) = default;
};

QString describe(const Wakes &w)
{
    return QStringLiteral("list %1, stats %2 (shots read %3), settings %4, detail %5 (style %6), backup %7")
        .arg(w.listResets)
        .arg(w.statsComputed)
        .arg(w.statsShotReads)
        .arg(w.settingsScreen)
        .arg(w.detailCurrent)
        .arg(w.detailStyle)
        .arg(w.backupCount);
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Wakes)

class TestScreenInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachChangeWakesOnlyItsScreens_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Wakes>("expected");
        QTest::newRow("store a result") << Change::StoreResult << Wakes{1, 1, 1, 0, 1, 0, 1};
        QTest::newRow("choose a filter") << Change::ChooseFilter << Wakes{1, 1, 0, 0, 0, 0, 0};
        QTest::newRow("change a setting") << Change::ChangeSetting << Wakes{0, 0, 0, 1, 0, 1, 0};
        QTest::newRow("flip a switch") << Change::FlipSwitch << Wakes{0, 0, 0, 1, 0, 0, 1};
        // F5 with nothing changed elsewhere: the list only.
        QTest::newRow("read again") << Change::ReadAgain << Wakes{1, 1, 1, 0, 1, 0, 1};
    }

    void eachChangeWakesOnlyItsScreens()
    {
        QFETCH(Change, change);
        QFETCH(Wakes, expected);
        TempApp app;
        AppProvider &state = *app.provider;
        SyncWait::run(state.addScheibe(ResultRecord{makeScheibe(1, QStringLiteral("2024-03-01T10:00:00.000"), QStringLiteral("Anna"),
                                                   QStringLiteral("LG")), makeSerien(1), makeTreffer(1, 10)}));
        SyncWait::run(state.loadData());

        ErgebnisseController list;
        StatistikController statistics;
        EinstellungenController settings;
        ErgebnisDetailController detail;
        ImportExportController backup;
        for (ScreenController *screen : std::initializer_list<ScreenController *>{&list, &statistics, &settings, &detail, &backup})
            screen->setProvider(&state);
        detail.setOpened(state.scheiben().first());
        QTRY_VERIFY(!detail.loading());
        // Until the statistics' first reading of the stored shots has come back: the worker answers
        // in order, so a later reading of ours returning means theirs has arrived.
        const auto shotsSettled = [&] { SyncWait::run(state.shotCountsByScheibe()); };
        shotsSettled();
        QTRY_COMPARE(statistics.shotCounts(), QVariantList{10.0});

        QSignalSpy listRefreshes(list.model(), &ErgebnisseListModel::contentChanged);
        QSignalSpy fontSize(&settings, &EinstellungenController::fontSizeChanged);
        QSignalSpy switches(&settings, &EinstellungenController::switchesChanged);
        QSignalSpy current(&detail, &ErgebnisDetailController::currentChanged);
        QSignalSpy style(&detail, &ErgebnisDetailController::targetStyleChanged);
        QSignalSpy count(&backup, &ImportExportController::countChanged);
        const quint64 computed = statistics.computations();
        const quint64 shotReads = statistics.shotReads();

        switch (change) {
        case Change::StoreResult:
            SyncWait::run(state.addScheibe(ResultRecord{makeScheibe(2, QStringLiteral("2024-04-01T10:00:00.000"), QStringLiteral("Max"),
                                                       QStringLiteral("LP")), {}, {}}));
            break;
        case Change::ChooseFilter:
            state.setFilterDiscipline(QStringLiteral("LP"));
            break;
        case Change::ChangeSetting:
        {
            AppSettingsChanges larger;
            larger.fontSize = 20.0;
            SyncWait::run(state.updateSettings(state.settings().copyWith(larger)));
        }
            break;
        case Change::FlipSwitch:
            SyncWait::run(state.setDevMode(true));
            break;
        case Change::ReadAgain:
            SyncWait::run(state.loadData());
            break;
        }
        shotsSettled();
        // A filtered list and the figures are made on pool threads: each screen has what it asked
        // for once they are back.
        QTRY_VERIFY(listRefreshes.count() >= expected.listResets);
        QTRY_VERIFY(!statistics.busy());

        const Wakes woken{int(listRefreshes.count()),
                          int(statistics.computations() - computed),
                          int(statistics.shotReads() - shotReads),
                          int(fontSize.count() + switches.count()),
                          int(current.count()),
                          int(style.count()),
                          int(count.count())};
        QVERIFY2(woken == expected, qPrintable(describe(woken) + QStringLiteral(" != ") + describe(expected)));
    }
};

QTEST_MAIN(TestScreenInputs)
#include "tst_screen_inputs.moc"
