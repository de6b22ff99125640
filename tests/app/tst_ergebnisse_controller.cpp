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
            SyncWait::run(app->provider->addScheibe(makeScheibe(id, date, shooter, discipline), {}, {}));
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
        QCOMPARE(c.model()->resultCount(), 2);
        c.chooseShooter(1);
        QCOMPARE(c.shooterIndex(), 1);
        QCOMPARE(c.model()->resultCount(), 1);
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
        QCOMPARE(c.model()->resultCount(), 1);
        SyncWait::run(app->provider->deleteScheibe(*app->provider->filteredScheiben().first().id));

        // The filter stays in force and stays visible in its drop-down.
        QCOMPARE(c.model()->resultCount(), 0);
        QCOMPARE(c.shooterEntries(), QStringList({"Alle", "Zander", "bauer"}));
        QCOMPARE(c.shooterIndex(), 2);
        QCOMPARE(app->provider->shooterNames(), QStringList({"Zander"}));

        c.chooseShooter(0);
        QCOMPARE(c.model()->resultCount(), 2);
        QCOMPARE(c.shooterEntries(), QStringList({"Alle", "Zander"}));
    }
};

QTEST_MAIN(TestErgebnisseController)
#include "tst_ergebnisse_controller.moc"
