#include "temp_app.h"

#include "sync_wait.h"
#include "test_support.h"
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace TestSupport;

Q_DECLARE_METATYPE(Scheibe)

namespace {

QList<qint64> idsOf(const BlockList<Scheibe> &scheiben)
{
    QList<qint64> ids;
    for (const Scheibe &s : scheiben)
        ids << *s.id;
    return ids;
}

} // namespace

class TestAppProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Berlin's clock, so that a UTC date lies on another local day than its text says.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void filtersAndSortedNames()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(1, QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("bauer"), QStringLiteral("LG")), {}, {}}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(2, QStringLiteral("2024-01-02T10:00:00.000"), QStringLiteral("Zander"), QStringLiteral("LG 0.1")), {}, {}}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(3, QStringLiteral("2024-01-03T10:00:00.000"), QStringLiteral("Ärmel"), QStringLiteral("LG")), {}, {}}));
        QCOMPARE(p.shooterNames(), QStringList({"Zander", "bauer", "Ärmel"}));
        QCOMPARE(p.disciplines(), QStringList({"LG", "LG 0.1"}));

        QSignalSpy spy(&p, &AppProvider::filtersChanged);
        QSignalSpy others[]{{&p, &AppProvider::listChanged}, {&p, &AppProvider::settingsChanged},
                            {&p, &AppProvider::switchesChanged}};
        p.setFilterDiscipline(QStringLiteral("LG"));
        QCOMPARE(spy.count(), 1);
        for (const QSignalSpy &other : others)
            QCOMPARE(other.count(), 0); // the list itself, the settings and switches stay
        QCOMPARE(p.filteredScheiben().size(), 2);
        QCOMPARE(p.filteredScheiben().first().scheibenId, 3); // newest first
        p.setFilterName(QStringLiteral("bauer"));
        QCOMPARE(p.filteredScheiben().size(), 1);

        // Filters survive a restart; a filter no result carries any more stays in force.
        auto reopened = app.reopen();
        SyncWait::run(reopened->loadData());
        QCOMPARE(reopened->filterName(), std::optional<QString>(QStringLiteral("bauer")));
        SyncWait::run(reopened->deleteScheibe(reopened->filteredScheiben().first().id.value()));
        QVERIFY(reopened->filteredScheiben().isEmpty());
        reopened->setFilterName(std::nullopt);
        QCOMPARE(reopened->filteredScheiben().size(), 1);
        QVERIFY(!QSettings(app.preferencesPath(), QSettings::IniFormat).contains(QStringLiteral("filterName")));
    }

    // A stored filter that is not a text (a list or a number in a hand-edited file) is no filter.
    void storedFilterNotTextIsNoFilter_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("text") << QVariant(QStringLiteral("bauer")) << true;
        QTest::newRow("list") << QVariant(QStringList{"bauer", "Zander"}) << false;
        QTest::newRow("number") << QVariant(42) << false;
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << false;
    }

    void storedFilterNotTextIsNoFilter()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, filtered);
        TempApp app;
        SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(1, QStringLiteral("2024-01-01T10:00:00.000"), QStringLiteral("bauer")), {}, {}}));
        SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(2, QStringLiteral("2024-01-02T10:00:00.000"), QStringLiteral("Zander")), {}, {}}));
        QSettings(app.preferencesPath(), QSettings::IniFormat).setValue(QStringLiteral("filterName"), stored);
        auto reopened = app.reopen();
        if (!filtered)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a text")));
        SyncWait::run(reopened->loadData());
        QCOMPARE(reopened->filterName().has_value(), filtered);
        QCOMPARE(reopened->filteredScheiben().size(), filtered ? 1 : 2);
    }

    // One unreadable row no longer hides every result or fails every later import: it is left
    // out, and the state says so.
    void unreadableRowIsLeftOutAndCounted()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        const qint64 bad = SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(1), makeSerien(1), makeTreffer(1, 3)}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(2), makeSerien(1), makeTreffer(1, 3)}));
        QCOMPARE(p.unreadableNotice(), QString());
        {
            QSqlQuery q(app.db->database());
            QVERIFY(q.exec(QStringLiteral("UPDATE scheiben SET date = '0000-00-00T00:00:00.000' WHERE id = %1").arg(bad)));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable row left out")));
        SyncWait::run(p.loadData());
        QCOMPARE(p.scheiben().size(), 1);
        QCOMPARE(p.unreadableNotice(), QStringLiteral("1 Eintrag konnte nicht gelesen werden"));
        // A later store works and leaves the count as it was (it reads back only the new result).
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(3), makeSerien(1), makeTreffer(1, 3)}));
        QCOMPARE(p.scheiben().size(), 2);
        QCOMPARE(p.unreadableNotice(), QStringLiteral("1 Eintrag konnte nicht gelesen werden"));
    }

    void addScheibeStoresSeriesAndShots()
    {
        TempApp app;
        QSignalSpy spy(app.provider.get(), &AppProvider::listChanged);
        QSignalSpy others[]{{app.provider.get(), &AppProvider::settingsChanged},
                            {app.provider.get(), &AppProvider::filtersChanged},
                            {app.provider.get(), &AppProvider::switchesChanged}};
        Scheibe s = makeScheibe(42);
        s.id = 999; // ids of the arguments are ignored
        auto treffer = makeTreffer(2, 10);
        treffer[1].clear();
        const qint64 id = SyncWait::run(app.provider->addScheibe(ResultRecord{s, makeSerien(2), treffer}));
        QCOMPARE(spy.count(), 1);
        for (const QSignalSpy &other : others)
            QCOMPARE(other.count(), 0);
        QCOMPARE(app.provider->scheiben().size(), 1);
        QCOMPARE(app.provider->scheiben().first().id.value(), id);
        QVERIFY(id != 999);
        const std::optional<ResultRecord> record = app.db->getResult(id);
        QVERIFY(record);
        QCOMPARE(record->serien.size(), 2);
        QCOMPARE(record->treffer[0].size(), 10);
        QCOMPARE(app.db->counts().treffer, 10);
    }

    // A write updates the list in place (no reload of every stored result): after each one the
    // list, its names and disciplines are what a fresh load of the file yields, and the screens
    // hear of it once.
    void writesKeepTheListAsAFreshLoadWould()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData());
        QSignalSpy spy(&p, &AppProvider::listChanged);
        int writes = 0;
        auto check = [&] {
            ++writes;
            QCOMPARE(spy.count(), writes);
            auto fresh = app.reopen();
            SyncWait::run(fresh->loadData());
            const QList<qint64> expected = idsOf(fresh->scheiben());
            const QList<qint64> actual = idsOf(p.scheiben());
            QCOMPARE(actual, expected);
            for (qsizetype i = 0; i < actual.size(); ++i)
                QVERIFY(p.scheiben()[i].toMap() == fresh->scheiben()[i].toMap());
            QCOMPARE(p.shooterNames(), fresh->shooterNames());
            QCOMPARE(p.disciplines(), fresh->disciplines());
            QCOMPARE(p.sumsDisagree(), fresh->sumsDisagree());
        };
        auto add = [&](qint64 scheibenId, const char *date, const QString &shooter = QStringLiteral("Muster, Max"),
                       const QString &discipline = QStringLiteral("LG")) {
            const qint64 id = SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(scheibenId, QLatin1String(date), shooter, discipline), makeSerien(1), makeTreffer(1, 2)}));
            check();
            return id;
        };
        add(1, "2024-03-01T10:00:00.000");
        add(2, "2024-05-01T10:00:00.000");                        // newest: first
        add(3, "2024-01-01T10:00:00.000");                        // oldest: last
        const qint64 sameTime = add(4, "2024-03-01T10:00:00.000", QStringLiteral("Anna"), QStringLiteral("LP")); // same date: the higher id first
        add(0, "2024-04-01T10:00:00.000");
        add(2, "2023-12-31T23:59:59.999");                        // replaces the newest by document id
        add(0, "2024-04-01T10:00:00.000");                        // replaces the same sheet without id
        QCOMPARE(p.scheiben().size(), 5);
        const qint64 replaced = SyncWait::run(p.replaceScheibe(sameTime, ResultRecord{makeScheibe(5, QStringLiteral("2025-01-01T00:00:00.000")), {}, {}}));
        check();
        QCOMPARE(p.scheiben().first().id.value(), replaced);
        QCOMPARE(p.shooterNames(), QStringList{"Muster, Max"}); // Anna's only result was replaced
        // UTC among local dates goes by the instant: 23:15Z on New Year's Eve is 00:15 in Berlin,
        // above 00:00 local; 22:59Z is 23:59, below it.
        const qint64 afterMidnight = add(7, "2024-12-31T23:15:00.000Z");
        QCOMPARE(p.scheiben().first().id.value(), afterMidnight);
        QCOMPARE(p.scheiben().at(1).id.value(), replaced);
        const qint64 beforeMidnight = add(8, "2024-12-31T22:59:00.000Z");
        QCOMPARE(p.scheiben().at(2).id.value(), beforeMidnight);
        SyncWait::run(p.deleteScheibe(afterMidnight));
        check();
        SyncWait::run(p.deleteScheibe(beforeMidnight));
        check();
        const qint64 other = add(6, "2022-01-01T10:00:00.000", QStringLiteral("Zoe"), QStringLiteral("LP"));
        SyncWait::run(p.deleteScheibe(other));
        check();
        QCOMPARE(p.disciplines(), QStringList{"LG"});
        SyncWait::run(p.deleteScheibe(replaced));
        check();
        QCOMPARE(p.scheiben().size(), 4);
    }

    // Every way of storing marks a result whose printed sums disagree, without reading the list
    // again where the write keeps it in place; a result stored as read stays as read.
    void sumsDisagreeMarkedOnEveryWrite()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData());
        const auto result = [](qint64 scheibenId, double printedTenths) { return oneSeriesResult(scheibenId, printedTenths); };
        const qint64 clean = SyncWait::run(p.addScheibe(result(1, 20.0)));
        const qint64 off = SyncWait::run(p.addScheibe(result(2, 20.1)));
        QCOMPARE(p.sumsDisagree(), QSet<qint64>{off});
        const qint64 fixed = SyncWait::run(p.replaceScheibe(off, result(2, 20.0)));
        const qint64 broken = SyncWait::run(p.replaceScheibe(clean, result(1, 19.9)));
        QCOMPARE(p.sumsDisagree(), QSet<qint64>{broken});
        {
            // Kept with each result as it was stored: no later read checks them again.
            DatabaseHelper db(app.databasePath());
            const DatabaseHelper::StoredSumChecks kept = db.storedSumChecks();
            QCOMPARE(kept.unchecked, 0);
            QCOMPARE(kept.disagreeing, QSet<qint64>{broken});
        }
        SyncWait::run(p.addResults({result(3, 20.2), result(4, 20.0)}, {})); // a backup restore
        QCOMPARE(p.sumsDisagree().size(), 2);
        QVERIFY(p.sumsDisagree().contains(broken));
        SyncWait::run(p.deleteScheibe(broken));
        QCOMPARE(p.sumsDisagree().size(), 1);
        QVERIFY(!p.sumsDisagree().contains(fixed));
        const std::optional<ResultRecord> stored = SyncWait::run(p.getResult(*p.sumsDisagree().begin()));
        QCOMPARE(stored->serien.first().totalRing01, 20.2);
        QCOMPARE(stored->scheibe.scheibenId, 3);
    }

    // Results stored without a kept sum check (by an earlier version, or changed in the database
    // view) do not hold the list: it is shown with the kept marks, and theirs follow once checked,
    // then are kept in the file.
    void uncheckedSumsMarkedAfterTheList()
    {
        TempApp app;
        qint64 off = 0;
        qint64 keptOff = 0;
        {
            AppProvider &p = *app.provider;
            SyncWait::run(p.loadData());
            SyncWait::run(p.addScheibe(oneSeriesResult(1, 20.0)));
            off = SyncWait::run(p.addScheibe(oneSeriesResult(2, 20.1)));
            keptOff = SyncWait::run(p.addScheibe(oneSeriesResult(3, 19.8)));
        }
        {
            DatabaseHelper db(app.databasePath());
            QSqlQuery forget(db.database());
            QVERIFY(forget.exec(QStringLiteral("UPDATE scheiben SET sumCheck = NULL WHERE id <> %1").arg(keptOff)));
        }
        auto reopened = app.reopen();
        QList<QSet<qint64>> shown; // the marks at each notification
        connect(reopened.get(), &AppProvider::listChanged, this, [&] {
            QCOMPARE(reopened->scheibenCount(), 3);
            shown.append(reopened->sumsDisagree());
        });
        SyncWait::run(reopened->loadData());
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), QSet<qint64>{keptOff});
        QCOMPARE(shown.last(), (QSet<qint64>{off, keptOff}));
        DatabaseHelper db(app.databasePath());
        QCOMPARE(db.storedSumChecks().unchecked, 0);
    }

    // After a store the list entry is built from what was written and the new id, without reading
    // the row back; it is exactly what a fresh read of the file gives. Where a read would not give
    // the written value back (a text that is not valid UTF-16, a negative zero), the row is read.
    void storedEntryIsWhatAFreshReadGives_data()
    {
        QTest::addColumn<Scheibe>("scheibe");
        QTest::addColumn<bool>("known"); // built without reading
        const Scheibe usual = makeScheibe(11);
        QTest::newRow("usual") << usual << true;
        Scheibe precise = makeScheibe(12, QStringLiteral("2024-12-31T23:15:00.123456Z"));
        precise.bestTeiler = 12.345678;
        precise.totalRing01 = 104.7;
        precise.pdfPath = QStringLiteral("/tmp/Übung ß.pdf");
        QTest::newRow("UTC with microseconds, fractions, umlauts") << precise << true;
        Scheibe bare = makeScheibe(0);
        bare.bestTeiler.reset();
        bare.pdfPath.reset();
        bare.shooterClass.clear();
        bare.targetType.clear();
        QTest::newRow("nulls and empty texts") << bare << true;
        Scheibe emptyPath = makeScheibe(13);
        emptyPath.pdfPath = QString();
        QTest::newRow("empty path") << emptyPath << true;
        Scheibe surrogate = makeScheibe(14);
        surrogate.shooterName = QStringLiteral("Muster") + QChar(0xD800);
        QTest::newRow("lone surrogate: read back") << surrogate << false;
        Scheibe negativeZero = makeScheibe(15);
        negativeZero.totalRing = -0.0;
        QTest::newRow("negative zero: read back") << negativeZero << false;
    }

    void storedEntryIsWhatAFreshReadGives()
    {
        QFETCH(Scheibe, scheibe);
        QFETCH(bool, known);
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData());
        const qint64 id = SyncWait::run(p.addScheibe(ResultRecord{scheibe, makeSerien(1), makeTreffer(1, 3)}));
        QCOMPARE(DatabaseHelper::asRead(scheibe, id).has_value(), known);
        DatabaseHelper fresh(app.databasePath());
        const std::optional<Scheibe> read = fresh.getScheibe(id);
        QVERIFY(read);
        QCOMPARE(p.scheiben().size(), 1);
        QCOMPARE(QString::fromStdString(p.scheiben().first().toMap().dump()), QString::fromStdString(read->toMap().dump()));
        if (known)
            QCOMPARE(QString::fromStdString(DatabaseHelper::asRead(scheibe, id)->toMap().dump()),
                     QString::fromStdString(read->toMap().dump()));
    }

    void duplicateRule()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData());
        SyncWait::run(p.setDevModeAllowDuplicates(true));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(9), makeSerien(1), makeTreffer(1, 3)}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(9), makeSerien(1), makeTreffer(1, 3)}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(9), makeSerien(1), makeTreffer(1, 3)}));
        QCOMPARE(p.scheiben().size(), 3);
        SyncWait::run(p.setDevModeAllowDuplicates(false));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(9, QStringLiteral("2024-06-01T08:00:00.000")), makeSerien(1), makeTreffer(1, 3)}));
        QCOMPARE(p.scheiben().size(), 1);
        QCOMPARE(app.db->counts().treffer, 3);
    }

    void resultsWithoutDocumentIdStayApart()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(0, QStringLiteral("2024-01-01T10:00:00.000")), {}, {}}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(0, QStringLiteral("2024-02-01T10:00:00.000")), {}, {}}));
        QCOMPARE(p.scheiben().size(), 2);
        // The same sheet stored again replaces its earlier copy.
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(0, QStringLiteral("2024-02-01T10:00:00.000")), {}, {}}));
        QCOMPARE(p.scheiben().size(), 2);
    }

    void failedAddStoresAndRemovesNothing()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(5), makeSerien(1), makeTreffer(1, 2)}));
        QSignalSpy spy(&p, &AppProvider::listChanged);
        auto broken = makeTreffer(1, 2);
        broken[0][1].ring01 = std::numeric_limits<double>::quiet_NaN(); // not a number: the writer refuses it
        QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(5), makeSerien(1), broken})));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(app.db->counts().scheiben, 1);
        QCOMPARE(app.db->counts().treffer, 2);
    }

    void replaceKeepsOldResultOnFailure()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        const qint64 id = SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(5), makeSerien(1), makeTreffer(1, 2)}));
        Scheibe bad = makeScheibe(5);
        bad.totalRing = std::numeric_limits<double>::quiet_NaN(); // not a number: the writer refuses it
        QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(p.replaceScheibe(id, ResultRecord{bad, {}, {}})));
        QVERIFY(app.db->getScheibe(id).has_value());
        const qint64 newId = SyncWait::run(p.replaceScheibe(id, ResultRecord{makeScheibe(6), makeSerien(2), makeTreffer(2, 1)}));
        QVERIFY(!app.db->getScheibe(id).has_value());
        QCOMPARE(p.scheiben().size(), 1);
        QCOMPARE(p.scheiben().first().id.value(), newId);
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("integer") << "12" << QVariant(qlonglong(12));
        QTest::newRow("spaces around integer") << " -7 " << QVariant(qlonglong(-7));
        QTest::newRow("float with point") << "12.0" << QVariant(12.0);
        QTest::newRow("exponent") << "1e3" << QVariant(1000.0);
        QTest::newRow("hex") << "0x1F" << QVariant(qlonglong(31));
        QTest::newRow("NULL") << "NULL" << QVariant();
        QTest::newRow("null") << "null" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("text") << "abc" << QVariant(QStringLiteral("abc"));
        QTest::newRow("text keeps spaces") << " abc " << QVariant(QStringLiteral(" abc "));
        QTest::newRow("hex with point is text") << "0x1.F" << QVariant(QStringLiteral("0x1.F"));
    }

    void typedValues()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const QVariant value = AppProvider::parseTypedValue(text);
        QCOMPARE(value.isNull(), expected.isNull());
        if (!expected.isNull()) {
            QCOMPARE(value.typeId(), expected.typeId());
            QCOMPARE(value, expected);
        }
    }

    void updateDbFieldStoresTypedValue()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        const qint64 id = SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(5), makeSerien(1), makeTreffer(1, 1)}));
        SyncWait::run(p.updateDbField(QStringLiteral("scheiben"), id, QStringLiteral("innerZehner"), QStringLiteral("0x1F")));
        QCOMPARE(p.scheiben().first().innerZehner, 31);
        SyncWait::run(p.updateDbField(QStringLiteral("treffer"), 1, QStringLiteral("posX"), QStringLiteral("null")));
        QVERIFY(!app.db->getTrefferForScheibe(id).first().posX.has_value());
        QVERIFY_THROWS_EXCEPTION(RingfolioError, SyncWait::run(p.updateDbField(QStringLiteral("scheiben"), id, QStringLiteral("innerZehner"), QStringLiteral("viele"))));
        QCOMPARE(p.scheiben().first().innerZehner, 31);
    }

    void switchesAndSettingsPersist()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        QSignalSpy switches(&p, &AppProvider::switchesChanged);
        QSignalSpy settings(&p, &AppProvider::settingsChanged);
        QSignalSpy list(&p, &AppProvider::listChanged);
        SyncWait::run(p.setDevMode(true));
        QCOMPARE(switches.count(), 1);
        QCOMPARE(settings.count(), 0);
        SyncWait::run(p.updateSettings(p.settings().copyWith({.fontSize = 21.0, .apiLogin = QStringLiteral("ADMIN")})));
        QCOMPARE(settings.count(), 1);
        QCOMPARE(switches.count(), 1);
        QCOMPARE(list.count(), 0);
        QVERIFY(p.isAdmin());
        auto reopened = app.reopen();
        SyncWait::run(reopened->loadData());
        QVERIFY(reopened->devMode());
        QVERIFY(!reopened->devModeEdit());
        QCOMPARE(reopened->fontSize(), 21.0);
    }

    void settingsWithoutKeyringStillApply()
    {
        TempApp app;
        app.keyring->available = false;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData()); // loading works without a keyring
        QSignalSpy spy(&p, &AppProvider::settingsChanged);
        QVERIFY_THROWS_EXCEPTION(CredentialStoreUnavailable,
                                 SyncWait::run(p.updateSettings(p.settings().copyWith({.apiPassword = QStringLiteral("pw")}))));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(p.settings().apiPassword, QStringLiteral("pw"));
        SyncWait::run(p.loadData());
        QCOMPARE(p.settings().apiPassword, QStringLiteral("pw"));
    }

    // The reproduction of a lost password: stored, then one load while the keyring cannot be
    // read, then a font size saved with the keyring back. The entry must still be there.
    void keyringReadFailureKeepsStoredPassword()
    {
        TempApp app;
        SyncWait::run(app.provider->updateSettings(AppSettings().copyWith({.apiPassword = QStringLiteral("geheim")})));
        auto reopened = app.reopen();
        app.keyring->available = false;
        SyncWait::run(reopened->loadData());
        app.keyring->available = true;
        SyncWait::run(reopened->updateSettings(reopened->settings().copyWith({.fontSize = 18.0})));
        QCOMPARE(app.keyring->secrets.value(QStringLiteral("apiPassword")), QStringLiteral("geheim"));
        auto restarted = app.reopen();
        SyncWait::run(restarted->loadData());
        QCOMPARE(restarted->settings().apiPassword, QStringLiteral("geheim"));
        QCOMPARE(restarted->fontSize(), 18.0);
    }

    // Two loads overlap while the keyring answers slowly; the one started later finishes first.
    // The older load must not put its older list or settings back.
    void latestLoadWins()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        app.keyring->holdReads = true;
        QCoro::Task<void> older = p.loadData();
        QCOMPARE(app.keyring->heldReads.size(), 1);
        {
            DatabaseHelper other(app.databasePath());
            other.insertResult({makeScheibe(7), {}, {}}, false);
        }
        QCoro::Task<void> newer = p.loadData();
        QCOMPARE(app.keyring->heldReads.size(), 2);
        app.keyring->holdReads = false;
        app.keyring->heldReads.takeLast()->release();
        SyncWait::run(std::move(newer));
        QCOMPARE(p.scheiben().size(), 1);
        // Settings saved while the older load still waits are newer than what that load read.
        SyncWait::run(p.updateSettings(p.settings().copyWith({.fontSize = 20.0})));
        app.keyring->heldReads.takeLast()->release();
        SyncWait::run(std::move(older));
        QCOMPARE(p.scheiben().size(), 1);
        QCOMPARE(p.fontSize(), 20.0);
    }

    // Writes and loads started while an earlier load still reads: each ends in the order it was
    // started, with one notification (the load overtaken by a later one keeps quiet), and the list
    // ends as a fresh load of the file shows it.
    void operationsDuringALoadKeepTheirOrder()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        const qint64 first = SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(1, QStringLiteral("2024-01-01T10:00:00.000")), makeSerien(1), makeTreffer(1, 2)}));
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(2, QStringLiteral("2024-02-01T10:00:00.000")), makeSerien(1), makeTreffer(1, 2)}));
        SyncWait::run(p.loadData());
        QSignalSpy spy(&p, &AppProvider::listChanged);

        QStringList finished;
        QList<qint64> storedIds;
        const auto stored = [&](qint64 id) { storedIds << id; finished << QStringLiteral("add"); };
        QCoro::Task<void> load = p.loadData().then([&finished] { finished << QStringLiteral("load"); });
        Scheibe third = makeScheibe(3, QStringLiteral("2024-03-01T10:00:00.000"));
        QCoro::Task<void> add = p.addScheibe(ResultRecord{third, makeSerien(1), makeTreffer(1, 2)}).then(stored);
        QCoro::Task<void> remove = p.deleteScheibe(first).then([&finished] { finished << QStringLiteral("delete"); });
        QCoro::Task<void> reload = p.loadData().then([&finished] { finished << QStringLiteral("load"); });
        // Same document id as the second result: the duplicate rule replaces it.
        Scheibe again = makeScheibe(2, QStringLiteral("2024-04-01T10:00:00.000"));
        QCoro::Task<void> replace = p.addScheibe(ResultRecord{again, makeSerien(1), makeTreffer(1, 2)}).then(stored);
        QCOMPARE(finished, QStringList()); // nothing ends before the event loop runs

        QTRY_COMPARE(finished.size(), 5);
        QCOMPARE(finished, QStringList({"load", "add", "delete", "load", "add"}));
        QCOMPARE(spy.count(), 4);
        QVERIFY(storedIds[0] < storedIds[1]);
        auto fresh = app.reopen();
        SyncWait::run(fresh->loadData());
        const QList<qint64> actual = idsOf(p.scheiben());
        QCOMPARE(actual, idsOf(fresh->scheiben()));
        QCOMPARE(actual, QList<qint64>({storedIds[1], storedIds[0]}));
    }

    // The results of a batch are shown together, not one by one: while the last showing is younger
    // than the batch's interval (made long here) a stored result waits, and the end of the batch
    // shows them. Every other change shows the list as it is when that change is made, batch
    // results included, in the order the changes were given; the list always ends as a fresh load
    // of the file shows it.
    void batchResultsAreShownTogether()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        p.setBatchInterval(std::chrono::hours(1));
        const auto record = [](qint64 scheibenId, int month) {
            const QString date = QStringLiteral("2024-%1-01T10:00:00.000").arg(month, 2, 10, QLatin1Char('0'));
            return ResultRecord{makeScheibe(scheibenId, date), makeSerien(1), makeTreffer(1, 2)};
        };
        const qint64 old = SyncWait::run(p.addScheibe(record(1, 1)));
        SyncWait::run(p.loadData());
        QSignalSpy spy(&p, &AppProvider::listChanged);
        const auto showsWhatAFreshLoadShows = [&] {
            auto fresh = app.reopen();
            SyncWait::run(fresh->loadData());
            QCOMPARE(idsOf(p.scheiben()), idsOf(fresh->scheiben()));
            QCOMPARE(p.monthRuns(), fresh->monthRuns());
            QCOMPARE(p.shooterNames(), fresh->shooterNames());
        };

        // Three results of a batch: stored (each yields its id), shown together at its end.
        QList<qint64> batch;
        for (int i = 0; i < 3; ++i)
            batch << SyncWait::run(p.addScheibeInBatch(record(10 + i, i + 2)));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(idsOf(p.scheiben()), QList<qint64>{old});
        SyncWait::run(p.showStoredBatch());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(idsOf(p.scheiben()), QList<qint64>({batch[2], batch[1], batch[0], old}));
        showsWhatAFreshLoadShows();
        SyncWait::run(p.showStoredBatch()); // nothing left to show
        QCOMPARE(spy.count(), 1);

        // A delete given while a batch result waits shows both. A load, a batch result, the end of
        // the batch (given before that result is stored) and a delete end in their order, and the
        // list ends as stored.
        const qint64 waiting = SyncWait::run(p.addScheibeInBatch(record(20, 6)));
        SyncWait::run(p.deleteScheibe(old));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(idsOf(p.scheiben()).first(), waiting);
        QVERIFY(!idsOf(p.scheiben()).contains(old));
        QStringList finished;
        QCoro::Task<void> load = p.loadData().then([&finished] { finished << QStringLiteral("load"); });
        qint64 last = 0;
        QCoro::Task<void> add = p.addScheibeInBatch(record(21, 7)).then([&](qint64 id) {
            last = id;
            finished << QStringLiteral("add");
        });
        QCoro::Task<void> end = p.showStoredBatch().then([&] {
            QCOMPARE(idsOf(p.scheiben()).first(), last); // shown by the end it was given before
            finished << QStringLiteral("end");
        });
        QCoro::Task<void> removal = p.deleteScheibe(waiting).then([&finished] { finished << QStringLiteral("delete"); });
        QTRY_COMPARE(finished.size(), 4);
        QCOMPARE(finished, QStringList({"load", "add", "end", "delete"}));
        QVERIFY(!idsOf(p.scheiben()).contains(waiting));
        showsWhatAFreshLoadShows();
    }

    // A batch that ends without saying so (stopped, say) is shown all the same, shortly after.
    void batchResultIsShownWithoutTheEnd()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData());
        for (int i = 0; i < 5; ++i)
            SyncWait::run(p.addScheibeInBatch(ResultRecord{makeScheibe(30 + i), makeSerien(1), makeTreffer(1, 2)}));
        QTRY_COMPARE(p.scheibenCount(), 5);
    }

    // Reading ahead at start-up serves the first load only, and only when nothing came between: a
    // field edited after the reading is in the first list, and a change by another program is in
    // the next.
    void readAheadGivesWayToLaterChanges()
    {
        TempApp app;
        const qint64 id = SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(1), {}, {}}));
        auto fresh = app.reopen();
        fresh->readAhead();
        SyncWait::run(fresh->updateDbField(QStringLiteral("scheiben"), id, QStringLiteral("shooterName"),
                                           QStringLiteral("Neu, Name")));
        QCOMPARE(fresh->scheiben().first().shooterName, QStringLiteral("Neu, Name"));
        QCOMPARE(fresh->shooterNames(), QStringList{"Neu, Name"});
        {
            DatabaseHelper other(app.databasePath());
            other.insertResult({makeScheibe(3), {}, {}}, false);
        }
        SyncWait::run(fresh->loadData());
        QCOMPARE(fresh->scheibenCount(), 2);
    }

    // A reading ahead that fails is not taken for an empty list: the first load reads again and
    // reports the failure.
    void failedReadAheadIsReportedByTheFirstLoad()
    {
        TempApp app;
        app.provider.reset();
        {
            QFile file(app.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x')); // not a database
        }
        auto broken = app.reopen();
        broken->readAhead();
        QVERIFY_THROWS_EXCEPTION(std::exception, SyncWait::run(broken->loadData()));
        QCOMPARE(broken->scheibenCount(), 0);
        QVERIFY(!broken->loading());
    }

    // The list is "loading" from the start until the first load ends, also when that load fails;
    // the change arrives before the end of loading is announced.
    void loadingUntilTheFirstLoadEnds()
    {
        TempApp app;
        SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(1), {}, {}}));
        auto fresh = app.reopen();
        QVERIFY(fresh->loading());
        QSignalSpy loading(fresh.get(), &AppProvider::loadingChanged);
        int resultsWhenAnnounced = -1;
        connect(fresh.get(), &AppProvider::loadingChanged, this, [&] { resultsWhenAnnounced = fresh->scheibenCount(); });
        SyncWait::run(fresh->loadData());
        QVERIFY(!fresh->loading());
        QCOMPARE(loading.count(), 1);
        QCOMPARE(resultsWhenAnnounced, 1);
        SyncWait::run(fresh->loadData());
        QCOMPARE(loading.count(), 1);

        // A database that cannot be opened: the load fails and the waiting ends.
        QTemporaryDir dir;
        AppProvider broken(dir.path(), app.makeSettingsService());
        QVERIFY(broken.loading());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, SyncWait::run(broken.loadData()));
        QVERIFY(!broken.loading());
    }

    // A database file cut to half its size: the load says why, naming the file; every write is
    // refused with the same message, and the file keeps every byte; once it can be read again,
    // loading again clears the message.
    void damagedDatabaseIsReportedAndLeftAlone()
    {
        TempApp app;
        for (int i = 0; i < 60; ++i)
            SyncWait::run(app.provider->addScheibe(ResultRecord{makeScheibe(100 + i), makeSerien(4), makeTreffer(4, 10)}));
        app.provider.reset();
        QFile file(app.databasePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        QVERIFY(whole.size() > 8 * 4096);
        QVERIFY(file.resize(whole.size() / 2));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        file.close();

        auto broken = app.reopen();
        QSignalSpy errorChanged(broken.get(), &AppProvider::loadErrorChanged);
        QVERIFY_THROWS_EXCEPTION(std::exception, SyncWait::run(broken->loadData()));
        QCOMPARE(errorChanged.count(), 1);
        const QString message = broken->loadError();
        QVERIFY2(message.contains(app.databasePath()), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("beschädigt")), qPrintable(message));

        auto refusal = [&](auto &&write) { return failureOf([&] { SyncWait::run(write()); }); };
        const QString expected = QStringLiteral("Exception: ") + message;
        QCOMPARE(refusal([&] { return broken->addScheibe(ResultRecord{makeScheibe(7), makeSerien(1), makeTreffer(1, 10)}); }), expected);
        QCOMPARE(refusal([&] { return broken->addResults({}, {}); }), expected);
        QCOMPARE(refusal([&] { return broken->deleteScheibe(1); }), expected);
        QCOMPARE(refusal([&] { return broken->updateDbField(QStringLiteral("scheiben"), 1, QStringLiteral("shooterName"), QStringLiteral("X")); }), expected);
        broken.reset();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == damaged);
        file.close();

        // The file mended (here: put back), "Erneut versuchen" reads it.
        auto mended = app.reopen();
        QVERIFY_THROWS_EXCEPTION(std::exception, SyncWait::run(mended->loadData()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole);
        file.close();
        SyncWait::run(mended->loadData());
        QVERIFY(mended->loadError().isEmpty());
        QCOMPARE(mended->scheibenCount(), 60);
        SyncWait::run(mended->addScheibe(ResultRecord{makeScheibe(7), makeSerien(1), makeTreffer(1, 10)}));
    }

    // A write still under way when the state ends (the window closed) is stored all the same.
    void writeUnderWayWhenTheStateEndsIsStored()
    {
        TempApp app;
        {
            auto state = app.reopen();
            QCoro::Task<qint64> add = state->addScheibe(ResultRecord{makeScheibe(5), makeSerien(2), makeTreffer(2, 3)});
        }
        QCOMPARE(app.db->counts().scheiben, 1);
        QCOMPARE(app.db->counts().treffer, 6);
    }

    // Reloading after a change does not ask the keyring again while the settings are unchanged.
    void reloadDoesNotReadKeyringAgain()
    {
        TempApp app;
        AppProvider &p = *app.provider;
        SyncWait::run(p.loadData());
        SyncWait::run(p.addScheibe(ResultRecord{makeScheibe(1), makeSerien(1), makeTreffer(1, 2)}));
        SyncWait::run(p.loadData());
        QCOMPARE(app.keyring->reads, 1);
    }
};

QTEST_GUILESS_MAIN(TestAppProvider)
#include "tst_app_provider.moc"
