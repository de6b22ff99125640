#include "ergebnisse_controller.h"
#include "temp_app.h"

#include <QSignalSpy>
#include <QTest>
#include "sync_wait.h"

using namespace TestSupport;

class TestErgebnisseController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TempApp>();
        auto add = [&](qint64 id, const QString &date, const QString &shooter, const QString &discipline) {
            SyncWait::run(app->provider->addScheibe(ResultRecord{makeScheibe(id, date, shooter, discipline), {}, {}}));
        };
        add(1, "2024-03-01T10:00:00.000", "Zander", "LG");
        add(2, "2024-03-02T10:00:00.000", "bauer", "LP");
        add(3, "2024-03-03T10:00:00.000", "Zander", "LP");
    }

    void filterDropDowns()
    {
        ErgebnisseController c;
        c.setProvider(app->provider.get());
        QCOMPARE(c.disciplineEntries(), QStringList({"Alle", "LG", "LP"}));
        QCOMPARE(c.shooterEntries(), QStringList({"Alle", "Zander", "bauer"}));
        QCOMPARE(c.disciplineIndex(), 0);
        QCOMPARE(c.model()->resultCount(), 3);

        c.chooseDiscipline(2);
        QCOMPARE(app->provider->filterDiscipline(), std::optional<QString>("LP"));
        QCOMPARE(c.disciplineIndex(), 2);
        // The results that pass are collected off the window's thread.
        QTRY_COMPARE(c.model()->resultCount(), 2);
        c.chooseShooter(1);
        QCOMPARE(c.shooterIndex(), 1);
        QTRY_COMPARE(c.model()->resultCount(), 1);
        // With a shooter filter the cards leave the name out.
        QCOMPARE(c.model()->data(c.model()->index(0), ErgebnisseListModel::SubtitleRole).toString(), QString());

        // Hiding the filter row keeps the filters.
        c.toggleFilter();
        c.toggleFilter();
        QCOMPARE(c.model()->resultCount(), 1);

        c.chooseDiscipline(0);
        c.chooseShooter(0);
        QCOMPARE(app->provider->filterDiscipline(), std::nullopt);
        QCOMPARE(app->provider->filterName(), std::nullopt);
        QCOMPARE(c.model()->resultCount(), 3);
    }

    void filterForAShooterWhoIsGone()
    {
        ErgebnisseController c;
        c.setProvider(app->provider.get());
        c.chooseShooter(2); // bauer
        QTRY_COMPARE(c.model()->resultCount(), 1);
        SyncWait::run(app->provider->deleteScheibe(*app->provider->filteredScheiben().first().id));

        // The filter stays in force and stays visible in its drop-down.
        QTRY_COMPARE(c.model()->resultCount(), 0);
        QCOMPARE(c.shooterEntries(), QStringList({"Alle", "Zander", "bauer"}));
        QCOMPARE(c.shooterIndex(), 2);
        QCOMPARE(app->provider->shooterNames(), QStringList({"Zander"}));

        c.chooseShooter(0);
        QCOMPARE(c.model()->resultCount(), 2);
        QCOMPARE(c.shooterEntries(), QStringList({"Alle", "Zander"}));
    }

    // The arrow keys walk the cards, skip month headers and open a collapsed month on the way;
    // the selection is kept by id through reloads.
    void selectionWalksTheCardsAcrossMonths()
    {
        // 3 results in March 2024 and 20 in February: a grouped list, February collapsed.
        for (int i = 0; i < 20; ++i)
            SyncWait::run(app->provider->addScheibe(ResultRecord{makeScheibe(100 + i, QStringLiteral("2024-02-%1T10:00:00.000").arg(i + 1, 2, 10, QLatin1Char('0'))), {}, {}}));
        ErgebnisseController c;
        c.setProvider(app->provider.get());
        ErgebnisseListModel *model = c.model();
        QVERIFY(model->grouped());
        QCOMPARE(model->rowCount(), 1 + 3 + 1);
        QCOMPARE(c.selectedId(), -1);
        QCOMPARE(c.selectedRow(), -1);

        QSignalSpy selection(&c, &ErgebnisseController::selectionChanged);
        c.moveSelection(1); // from nothing: the first card, below the March header
        QCOMPARE(c.selectedRow(), 1);
        QCOMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 3);
        QCOMPARE(selection.size(), 1);
        c.moveSelection(-1); // nothing above the first card
        QCOMPARE(c.selectedRow(), 1);
        c.moveSelection(1);
        c.moveSelection(1);
        QCOMPARE(c.selectedRow(), 3);
        c.moveSelection(1); // over the collapsed February header, which opens
        QCOMPARE(model->rowCount(), 1 + 3 + 1 + 20);
        QCOMPARE(c.selectedRow(), 5);
        QCOMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 119); // 20.02., the newest of February

        // Closing March moves the selected row up; a reload keeps the result selected.
        model->toggleGroup(0);
        QCOMPARE(c.selectedRow(), 2);
        const qint64 id = c.selectedId();
        selection.clear();
        SyncWait::run(app->provider->loadData());
        QCOMPARE(c.selectedId(), id);
        QCOMPARE(selection.size(), 0);

        // Going up into the closed March selects its last card.
        c.moveSelection(-1);
        QCOMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 1);
        QCOMPARE(c.selectedRow(), 3);
        // A header row is no selection.
        c.selectRow(0);
        QCOMPARE(c.selectedRow(), 3);
    }

    void deletingTheSelectedResultSelectsTheNextOne()
    {
        ErgebnisseController c;
        c.setProvider(app->provider.get());
        c.selectRow(1); // the middle one of 3 (newest first: 3, 2, 1)
        QCOMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 2);
        c.deleteSelected();
        QTRY_COMPARE(app->provider->scheibenCount(), 2);
        QCOMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 1);
        QCOMPARE(c.selectedRow(), 1);
        c.deleteSelected();
        QTRY_COMPARE(app->provider->scheibenCount(), 1);
        QCOMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 3); // the last went: the one above
        QVERIFY(!c.nothingStored());
        c.deleteSelected();
        QTRY_COMPARE(app->provider->scheibenCount(), 0);
        QCOMPARE(c.selectedId(), -1);
        QCOMPARE(c.selectedRow(), -1);
        QVERIFY(c.nothingStored());
    }

    void autoSelectShowsTheFirstUntilTheUserClears()
    {
        ErgebnisseController c;
        c.setProvider(app->provider.get());
        QCOMPARE(c.selectedId(), -1);
        c.setAutoSelect(true);
        QCOMPARE(c.selectedRow(), 0);
        c.clearSelection();
        QCOMPARE(c.selectedId(), -1);
        SyncWait::run(app->provider->loadData());
        QCOMPARE(c.selectedId(), -1); // closed by the user: stays closed
        c.moveSelection(-1);
        QCOMPARE(c.selectedRow(), 2); // from nothing upwards: the last card

        // A filter that hides the selected result moves on to what is listed.
        c.chooseDiscipline(1); // LG: only result 1
        QTRY_COMPARE(c.selectedScheibe().value<Scheibe>().scheibenId, 1);
        c.chooseShooter(2); // bauer: nothing listed, though results are stored
        QTRY_COMPARE(c.model()->resultCount(), 0);
        QCOMPARE(c.selectedId(), -1);
        QVERIFY(!c.nothingStored());
    }
};

QTEST_MAIN(TestErgebnisseController)
#include "tst_ergebnisse_controller.moc"
