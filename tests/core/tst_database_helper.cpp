#include "database/database_helper.h"
#include "services/backup_rows.h"
#include "services/sum_check.h"
#include "temp_app.h"
#include "unwritable_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace TestSupport;

namespace {

qint64 storeResult(DatabaseHelper &db, const Scheibe &s, int serien, int shots)
{
    // Through the application's one writer; duplicates allowed, so tests can store the same sheet twice.
    return db.insertResult({s, makeSerien(serien), makeTreffer(serien, shots)}, true).id;
}

// The backup form of the stored rows, and a restore of such rows: how the rows travel in a backup.
RecordMap exportRows(DatabaseHelper &db)
{
    return BackupRows::exportRows(db.exportAll());
}

void importRows(DatabaseHelper &db, const RecordMap &rows, bool allowDuplicates)
{
    db.importAll(BackupRows::readRows(rows), allowDuplicates);
}

QVariant scalar(DatabaseHelper &db, const QString &sql)
{
    QSqlQuery q(db.database());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// The columns of table treffer in the file, in table order.
QStringList trefferColumns(DatabaseHelper &db)
{
    QSqlQuery info(db.database());
    info.exec(QStringLiteral("PRAGMA table_info(treffer)"));
    QStringList columns;
    while (info.next())
        columns << info.value(1).toString();
    return columns;
}

// Runs SQL on a file through a connection of its own, past the checks of DatabaseHelper.
void rawExec(const QString &path, const QStringList &statements)
{
    const QString name = QStringLiteral("raw");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(" in ") + sql));
        q.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A file as the first version wrote it: no shooterClass, targetType, scoringFormat, no indexes.
void writeVersionOneFile(const QString &path)
{
    rawExec(path,
            {QStringLiteral("CREATE TABLE scheiben (id INTEGER PRIMARY KEY AUTOINCREMENT, scheibenId INTEGER NOT NULL, "
                            "shooterName TEXT NOT NULL, discipline TEXT NOT NULL, date TEXT NOT NULL, totalRing REAL NOT NULL, "
                            "totalRing01 REAL NOT NULL, innerZehner INTEGER NOT NULL DEFAULT 0, bestTeiler INTEGER, "
                            "seriesCount INTEGER NOT NULL DEFAULT 0, pdfPath TEXT)"),
             QStringLiteral("CREATE TABLE serien (id INTEGER PRIMARY KEY AUTOINCREMENT, scheibeId INTEGER NOT NULL, "
                            "serieNumber INTEGER NOT NULL, totalRing REAL NOT NULL, totalRing01 REAL NOT NULL, "
                            "FOREIGN KEY (scheibeId) REFERENCES scheiben(id) ON DELETE CASCADE)"),
             QStringLiteral("CREATE TABLE treffer (id INTEGER PRIMARY KEY AUTOINCREMENT, serieId INTEGER NOT NULL, "
                            "shotNumber INTEGER NOT NULL, ring REAL NOT NULL, ring01 REAL NOT NULL, posX REAL, posY REAL, "
                            "FOREIGN KEY (serieId) REFERENCES serien(id) ON DELETE CASCADE)"),
             QStringLiteral("INSERT INTO scheiben (scheibenId, shooterName, discipline, date, totalRing, totalRing01, "
                            "innerZehner, bestTeiler, seriesCount) VALUES (5, 'Alt, Anna', 'LP', "
                            "'2019-05-04T10:00:00.000', 360, 375.5, 4, 24, 4)"),
             QStringLiteral("PRAGMA user_version = 1")});
}

} // namespace

class TestDatabaseHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFileGetsSchemaOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/ringfolio.db"));
        {
            DatabaseHelper db(path);
            QCOMPARE(db.openedVersion(), 0);
            QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 4);
            QCOMPARE(scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
            QVERIFY(db.getAllScheiben().isEmpty());
        }
        DatabaseHelper again(path);
        QCOMPARE(again.openedVersion(), 4);
    }

    void versionOneFileIsUpgraded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        writeVersionOneFile(path);

        DatabaseHelper db(path);
        QCOMPARE(db.openedVersion(), 1);
        QSqlQuery info(db.database());
        QVERIFY(info.exec(QStringLiteral("PRAGMA table_info(scheiben)")));
        QStringList columns;
        while (info.next())
            columns << info.value(1).toString();
        // The three columns of the upgrades, then the kept outcome of the sum check (not versioned).
        QCOMPARE(columns.mid(columns.size() - 4), QStringList({"shooterClass", "targetType", "scoringFormat", "sumCheck"}));
        // The shots gain the sheet's mark of an inner ten, last (not versioned either).
        QCOMPARE(DatabaseHelper::columnsOf(QStringLiteral("treffer")).last(), QStringLiteral("innerZehner"));
        QCOMPARE(trefferColumns(db), DatabaseHelper::columnsOf(QStringLiteral("treffer")));
        const auto all = db.getAllScheiben();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].shooterClass, QString());
        QCOMPARE(all[0].targetType, QStringLiteral("unknown"));
        QCOMPARE(all[0].scoringFormat, QStringLiteral("ring"));
        QCOMPARE(*all[0].bestTeiler, 24.0);
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 4);
    }

    void newerVersionIsOpenedUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("future.db"));
        {
            DatabaseHelper db(path);
            QSqlQuery q(db.database());
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 9")));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("schema version 9")));
        DatabaseHelper db(path);
        QCOMPARE(db.openedVersion(), 9);
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 9);
    }

    // The indexes come with every open of a file this version can write, and they do not change
    // the schema version: a version-4 file stays version 4 for every program that reads it.
    void indexesOnEveryOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new file") << "new";
        QTest::newRow("version 1") << "v1";
        QTest::newRow("version 4 without indexes") << "v4";
    }

    void indexesOnEveryOpen()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        if (kind == QLatin1String("v1")) {
            writeVersionOneFile(path);
        } else if (kind == QLatin1String("v4")) {
            { DatabaseHelper db(path); storeResult(db, makeScheibe(1), 1, 1); }
            rawExec(path, {QStringLiteral("DROP INDEX idx_serien_scheibeId"), QStringLiteral("DROP INDEX idx_treffer_serieId"),
                           QStringLiteral("DROP INDEX idx_scheiben_scheibenId"), QStringLiteral("DROP INDEX idx_scheiben_date")});
        }
        DatabaseHelper db(path);
        QCOMPARE(db.openedVersion(), kind == QLatin1String("new") ? 0 : kind == QLatin1String("v1") ? 1 : 4);
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 4);
        QSqlQuery q(db.database());
        QVERIFY(q.exec(QStringLiteral("SELECT tbl_name || '(' || name || ')' FROM sqlite_master WHERE type = 'index' "
                                      "AND name NOT LIKE 'sqlite_%' ORDER BY name")));
        QStringList indexes;
        while (q.next())
            indexes << q.value(0).toString();
        QCOMPARE(indexes, QStringList({"scheiben(idx_scheiben_date)", "scheiben(idx_scheiben_scheibenId)",
                                       "serien(idx_serien_scheibeId)", "treffer(idx_treffer_serieId)",
                                       "watched_files(idx_watched_files_sha256)"}));
        // The queries that scale with the database use them.
        const auto plan = [&](const QString &sql) {
            QSqlQuery p(db.database());
            p.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            QStringList steps;
            while (p.next())
                steps << p.value(3).toString();
            return steps.join(QLatin1Char('\n'));
        };
        QVERIFY(plan(QStringLiteral("SELECT * FROM serien WHERE scheibeId = 1")).contains(QLatin1String("idx_serien_scheibeId")));
        QVERIFY(plan(QStringLiteral("SELECT * FROM treffer WHERE serieId = 1")).contains(QLatin1String("idx_treffer_serieId")));
        QVERIFY(plan(QStringLiteral("DELETE FROM scheiben WHERE scheibenId = 1")).contains(QLatin1String("idx_scheiben_scheibenId")));
    }

    // A version-4 file that may only be read, or that another program is writing, opens without
    // its indexes and reads as before.
    void fileThatCannotTakeIndexes_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only file") << true;
        QTest::newRow("another program writing") << false;
    }

    void fileThatCannotTakeIndexes()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        { DatabaseHelper db(path); storeResult(db, makeScheibe(1), 1, 1); }
        rawExec(path, {QStringLiteral("DROP INDEX idx_scheiben_date")});
        UnwritableFile unwritable(path, readOnly ? QStringLiteral("read-only") : QStringLiteral("busy"));
        if (unwritable.state() == UnwritableFile::State::PermissionsIgnored)
            QSKIP("running with rights that ignore file permissions");
        QVERIFY(unwritable.state() == UnwritableFile::State::Ready);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("indexes not created")));
        {
            DatabaseHelper db(path);
            QCOMPARE(db.getAllScheiben().size(), 1);
            QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 4);
        }
    }

    // A version-4 file written before the watched folder existed gets its memory on the next open
    // and stays version 4 (older programs read it as before); the memory finds a file by its path
    // and its content by the hash, and a failure counts as no import of that content.
    void watchedFilesComeWithAVersionFourFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        { DatabaseHelper db(path); storeResult(db, makeScheibe(1), 1, 1); }
        rawExec(path, {QStringLiteral("DROP TABLE watched_files")});
        DatabaseHelper db(path);
        QCOMPARE(db.openedVersion(), 4);
        QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 4);
        QCOMPARE(db.getAllScheiben().size(), 1);

        const WatchedFile imported{QStringLiteral("/in/a.pdf"), 100, QStringLiteral("aaaa"), std::nullopt};
        const WatchedFile failed{QStringLiteral("/in/b.pdf"), 50, QStringLiteral("bbbb"), QStringLiteral("Keine Ergebnisliste")};
        const WatchedFile unreadable{QStringLiteral("/in/c.pdf"), 7, QString(), QStringLiteral("Keine Berechtigung")};
        db.rememberWatchedFiles({imported, failed, unreadable});
        const QList<WatchedFileStatus> status = db.watchedStatus({{QStringLiteral("/in/a.pdf"), QStringLiteral("aaaa")},
                                                                  {QStringLiteral("/anderswo/a.pdf"), QStringLiteral("aaaa")},
                                                                  {QStringLiteral("/in/b.pdf"), QStringLiteral("bbbb")},
                                                                  {QStringLiteral("/in/c.pdf"), QString()},
                                                                  {QStringLiteral("/neu.pdf"), QStringLiteral("cccc")}});
        QCOMPARE(status.size(), 5);
        QCOMPARE(status[0].atPath, imported);
        QVERIFY(status[0].contentImported);
        QVERIFY(!status[1].atPath);
        QVERIFY(status[1].contentImported); // the same content under another name
        QCOMPARE(status[2].atPath, failed);
        QVERIFY(!status[2].contentImported);
        QCOMPARE(status[3].atPath->error, unreadable.error);
        QVERIFY(status[3].atPath->sha256.isEmpty());
        QVERIFY(!status[4].atPath);
        QVERIFY(!status[4].contentImported);

        // Remembered again under the same path: replaced.
        db.rememberWatchedFiles({{QStringLiteral("/in/b.pdf"), 60, QStringLiteral("dddd"), std::nullopt}});
        QCOMPARE(db.watchedStatus({{QStringLiteral("/in/b.pdf"), QStringLiteral("dddd")}}).at(0).atPath->error, std::nullopt);
    }

    void bestTeilerKeepsIntegerAffinity()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        Scheibe whole = makeScheibe(1);
        whole.bestTeiler = 24.0;
        Scheibe fraction = makeScheibe(2, QStringLiteral("2024-03-02T10:00:00.000"));
        const qint64 a = storeResult(db, whole, 0, 0);
        const qint64 b = storeResult(db, fraction, 0, 0);
        QVERIFY(db.getRow(QStringLiteral("scheiben"), a)["bestTeiler"].is_number_integer());
        QVERIFY(db.getRow(QStringLiteral("scheiben"), b)["bestTeiler"].is_number_float());
        const auto all = db.getAllScheiben();
        QCOMPARE(all[0].scheibenId, 2); // newest first
        QCOMPARE(*all[1].bestTeiler, 24.0);
    }

    void deleteCascadesAndByScheibenId()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        const qint64 first = storeResult(db, makeScheibe(7), 2, 5);
        storeResult(db, makeScheibe(7, QStringLiteral("2024-04-01T10:00:00.000")), 1, 1);
        storeResult(db, makeScheibe(7, QStringLiteral("2024-05-01T10:00:00.000")), 1, 1);
        const qint64 other = storeResult(db, makeScheibe(8), 1, 3);
        const std::optional<ResultRecord> stored = db.getResult(first);
        QVERIFY(stored);
        QCOMPARE(stored->serien.size(), 2);
        QCOMPARE(stored->treffer[1].size(), 5);

        // The series and shots go with their result.
        db.deleteScheibe(first);
        QVERIFY(!db.getResult(first));
        QVERIFY(db.getSerienForScheibe(first).isEmpty());
        QCOMPARE(db.counts().treffer, 2 + 3);

        db.deleteScheibeByScheibenId(7);
        QCOMPARE(db.counts().scheiben, 1);
        QCOMPARE(db.counts().treffer, 3);
        QCOMPARE(db.getAllScheiben().first().id.value(), other);
    }

    void updateFieldAcceptsOnlyReadableValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("clear position") << "treffer" << "posX" << QVariant() << true;
        QTest::newRow("number in real") << "treffer" << "ring01" << QVariant(10.4) << true;
        QTest::newRow("integer in real") << "serien" << "totalRing" << QVariant(qlonglong(97)) << true;
        QTest::newRow("whole float in integer") << "scheiben" << "innerZehner" << QVariant(12.0) << true;
        QTest::newRow("text") << "scheiben" << "shooterName" << QVariant(QStringLiteral("Neu, Nina")) << true;
        QTest::newRow("iso date") << "scheiben" << "date" << QVariant(QStringLiteral("2024-01-02T03:04:05.000")) << true;
        QTest::newRow("fraction in integer") << "scheiben" << "innerZehner" << QVariant(12.5) << false;
        QTest::newRow("text in integer") << "scheiben" << "seriesCount" << QVariant(QStringLiteral("vier")) << false;
        QTest::newRow("text in real") << "treffer" << "ring" << QVariant(QStringLiteral("zehn")) << false;
        QTest::newRow("null in not-null") << "scheiben" << "discipline" << QVariant() << false;
        QTest::newRow("not a date") << "scheiben" << "date" << QVariant(QStringLiteral("gestern")) << false;
        QTest::newRow("mark an inner ten") << "treffer" << "innerZehner" << QVariant(1) << true;
        QTest::newRow("clear the mark") << "treffer" << "innerZehner" << QVariant() << true;
        QTest::newRow("mark other than 0 or 1") << "treffer" << "innerZehner" << QVariant(2) << false;
        QTest::newRow("text as mark") << "treffer" << "innerZehner" << QVariant(QStringLiteral("ja")) << false;
        QTest::newRow("unknown column") << "scheiben" << "id = 1; DROP TABLE scheiben; --" << QVariant(1) << false;
        QTest::newRow("unknown table") << "sqlite_master" << "name" << QVariant(QStringLiteral("x")) << false;
    }

    void updateFieldAcceptsOnlyReadableValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(1), 1, 1);
        const bool knownTable = !DatabaseHelper::columnsOf(table).isEmpty();
        const RecordMap before = knownTable ? db.getRow(table, 1) : RecordMap();
        try {
            db.updateField(table, 1, column, value);
            QVERIFY(accepted);
        } catch (const DatabaseError &) {
            QVERIFY(!accepted);
            if (knownTable)
                QVERIFY(db.getRow(table, 1) == before);
        }
        // Whatever happened, every result still reads.
        QCOMPARE(db.getAllScheiben().size(), 1);
        QCOMPARE(db.getTrefferForScheibe(1).size(), 1);
        if (accepted && column == QLatin1String("posX"))
            QVERIFY(!db.getTrefferForScheibe(1).first().posX.has_value());
    }

    // Any accepted ISO form is stored as the one text toMap writes: text order is then date order,
    // and the duplicate match of results without id compares like with like.
    void datesAreStoredInCanonicalForm_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("viaImport");
        const QStringList forms{QStringLiteral("2024-03-01 14:30"), QStringLiteral("2024-03-01T14:30:00Z"),
                                QStringLiteral("2024-03-01T16:30:00+02:00"), QStringLiteral("2024-03-01")};
        for (const QString &form : forms) {
            QTest::addRow("updateField %s", qPrintable(form)) << form << false;
            QTest::addRow("importAll %s", qPrintable(form)) << form << true;
        }
    }

    void datesAreStoredInCanonicalForm()
    {
        QFETCH(QString, written);
        QFETCH(bool, viaImport);
        const QString canonical = DateTimeValue::parseIso(written)->toIsoString();
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        // A result one minute older than the written date, stored in canonical form.
        const QDateTime older = DateTimeValue::parseIso(written)->toQDateTime().addSecs(-60);
        const qint64 olderId = storeResult(db, makeScheibe(2, DateTimeValue::fromQDateTime(older).toIsoString()), 1, 1);

        if (viaImport) {
            // Stored canonical, and a second import of the same sheet without id replaces it.
            RecordMap rows = RecordMap::array({exportRows(db)[0]});
            rows[0]["scheibenId"] = 0;
            rows[0]["date"] = written.toStdString();
            importRows(db, rows, false);
            importRows(db, rows, false);
            QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM scheiben WHERE scheibenId = 0")).toInt(), 1);
        } else {
            const qint64 edited = storeResult(db, makeScheibe(1), 1, 1);
            db.updateField(QStringLiteral("scheiben"), edited, QStringLiteral("date"), written);
        }
        QCOMPARE(scalar(db, QStringLiteral("SELECT date FROM scheiben WHERE id <> %1").arg(olderId)).toString(), canonical);
        // Text order is date order: the older result lists last.
        QCOMPARE(db.getAllScheiben().size(), 2);
        QCOMPARE(db.getAllScheiben().last().id.value(), olderId);
    }

    // Both columns have the table default 0, so a backup that leaves them out still restores.
    void importTakesColumnDefaults()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(3), 2, 1);
        RecordMap rows = exportRows(db);
        rows[0].erase("innerZehner");
        rows[0].erase("seriesCount");
        rows[0]["scheibenId"] = 4;
        importRows(db, rows, false);
        const auto stored = db.getAllScheiben();
        QCOMPARE(stored.size(), 2);
        const Scheibe &imported = stored[0].scheibenId == 4 ? stored[0] : stored[1];
        QCOMPARE(imported.innerZehner, 0);
        QCOMPARE(imported.seriesCount, 0);
        QCOMPARE(db.counts().serien, 4);
    }

    void exportImportRoundTrip()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(2, QStringLiteral("2024-05-01T10:00:00.000")), 2, 3);
        storeResult(db, makeScheibe(1, QStringLiteral("2024-04-01T10:00:00.000")), 1, 2);
        const RecordMap rows = exportRows(db);
        QCOMPARE(rows.size(), 2u);
        QCOMPARE(rows[0]["scheibenId"].get<qint64>(), 1); // oldest first
        QCOMPARE(rows[1]["serien"].size(), 2u);
        QCOMPARE(rows[1]["serien"][1]["treffer"].size(), 3u);
        QVERIFY(rows[0].contains("id"));
        QCOMPARE(QString::fromStdString(rows[0].begin().key()), QStringLiteral("id"));

        importRows(db, rows, false);
        QCOMPARE(db.counts().scheiben, 2);
        const RecordMap again = exportRows(db);
        QVERIFY(again[0]["id"].get<qint64>() != rows[0]["id"].get<qint64>()); // new ids, same content
        QVERIFY(withoutIds(again) == withoutIds(rows));

        importRows(db, rows, true);
        QCOMPARE(db.counts().scheiben, 4);
        QCOMPARE(db.counts().treffer, 16);
    }

    // The sheet's mark of an inner ten is stored with each shot and read back with it (yes, no, or
    // none given); a backup row holds the key only where there is a mark, and a restore of the rows
    // brings the marks back.
    void innerZehnerMarksStoredAndRead()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        ResultRecord record{makeScheibe(1), makeSerien(2), makeTreffer(2, 2)};
        record.treffer[0][0].innerZehner = true;
        record.treffer[0][1].innerZehner = false;
        const qint64 id = db.insertResult(record, true).id;

        const auto marksOf = [](const ResultRecord &r) {
            QList<std::optional<bool>> marks;
            for (const QList<Treffer> &shots : r.treffer)
                for (const Treffer &t : shots)
                    marks << t.innerZehner;
            return marks;
        };
        const QList<std::optional<bool>> expected{true, false, std::nullopt, std::nullopt};
        QCOMPARE(marksOf(*db.getResult(id)), expected);
        const QList<Treffer> shots = db.getTrefferForScheibe(id);
        QVERIFY(db.getRow(QStringLiteral("treffer"), *shots[0].id)["innerZehner"] == RecordMap(1));
        QVERIFY(db.getRow(QStringLiteral("treffer"), *shots[1].id)["innerZehner"] == RecordMap(0));
        QVERIFY(db.getRow(QStringLiteral("treffer"), *shots[2].id)["innerZehner"].is_null());

        // Backup rows leave the mark out: other programs that restore them refuse a key that is not
        // one of their columns ...
        const RecordMap rows = exportRows(db);
        QVERIFY(!rows[0]["serien"][0]["treffer"][0].contains("innerZehner"));
        // ... while rows that carry it (from a later program, or written by hand) keep it.
        RecordMap marked = rows;
        marked[0]["serien"][0]["treffer"][0]["innerZehner"] = 1;
        marked[0]["serien"][0]["treffer"][1]["innerZehner"] = 0;
        DatabaseHelper other(dir.filePath(QStringLiteral("other.db")));
        importRows(other, marked, false);
        QCOMPARE(marksOf(*other.getResult(other.getAllScheiben().first().id.value())), expected);
        QVERIFY(withoutIds(exportRows(other)) == withoutIds(rows));
    }

    // A file of the previous release has shots without the column for the mark: it gets it on open
    // and stays version 4, its shots read as unmarked. A file that cannot take it now (may only be
    // read, or another program is writing) reads as before without marks, and a write stores its
    // shots without them rather than fail.
    void previousFileGetsTheMarkColumn_data() { UnwritableFile::addKindRows(); }

    void previousFileGetsTheMarkColumn()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        { DatabaseHelper db(path); db.insertResult(addingUp({makeScheibe(1), makeSerien(1), makeTreffer(1, 2)}), true); }
        rawExec(path, {QStringLiteral("ALTER TABLE treffer DROP COLUMN innerZehner")});
        UnwritableFile unwritable(path, kind);
        if (unwritable.state() == UnwritableFile::State::PermissionsIgnored)
            QSKIP("running with rights that ignore file permissions");
        QVERIFY(unwritable.state() == UnwritableFile::State::Ready);
        if (kind != QLatin1String("writable"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("inner ten column not added")));
        {
            DatabaseHelper db(path);
            QCOMPARE(db.openedVersion(), 4);
            QCOMPARE(scalar(db, QStringLiteral("PRAGMA user_version")).toInt(), 4);
            QCOMPARE(trefferColumns(db).contains(QStringLiteral("innerZehner")), kind == QLatin1String("writable"));
            const ResultRecord old = *db.getResult(1);
            QCOMPARE(old.treffer[0].size(), 2);
            QCOMPARE(old.treffer[0][0].innerZehner, std::nullopt);
            QVERIFY(!exportRows(db)[0]["serien"][0]["treffer"][0].contains("innerZehner"));
            QVERIFY(db.getRow(QStringLiteral("treffer"), *old.treffer[0][0].id)["innerZehner"].is_null());

            unwritable.release();
            QCOMPARE(SumCheck::checkUnchecked(db), QSet<qint64>()); // the aggregate read of the marks
            if (kind == QLatin1String("read-only"))
                return;
            ResultRecord marked{makeScheibe(2), makeSerien(1), makeTreffer(1, 1)};
            marked.treffer[0][0].innerZehner = true;
            const qint64 id = db.insertResult(marked, true).id;
            QCOMPARE(db.getResult(id)->treffer[0][0].innerZehner,
                     kind == QLatin1String("writable") ? std::optional<bool>(true) : std::nullopt);
        }
        DatabaseHelper again(path); // the column follows on the next open that may write
        QVERIFY(trefferColumns(again).contains(QStringLiteral("innerZehner")));
        QCOMPARE(again.getResult(1)->treffer[0][0].innerZehner, std::nullopt);
    }

    void importOfDuplicatesInListKeepsLater()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(5), 1, 1);
        RecordMap rows = exportRows(db);
        RecordMap second = rows[0];
        second["shooterName"] = "Später, Paul";
        rows.push_back(second);
        importRows(db, rows, false);
        const auto all = db.getAllScheiben();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].shooterName, QStringLiteral("Später, Paul"));
    }

    void resultsWithoutDocumentIdReplaceOnlyTheSameSheet()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(0, QStringLiteral("2024-01-01T10:00:00.000")), 1, 1);
        storeResult(db, makeScheibe(0, QStringLiteral("2024-02-01T10:00:00.000")), 1, 1);
        const RecordMap rows = exportRows(db);
        importRows(db, rows, false); // the same two sheets again: replaced, not doubled
        QCOMPARE(db.counts().scheiben, 2);
        RecordMap other = RecordMap::array({rows[0]});
        other[0]["date"] = "2024-03-01T10:00:00.000";
        importRows(db, other, false); // a different sheet without id: both earlier ones stay
        QCOMPARE(db.counts().scheiben, 3);
    }

    // The writer of a result prepares its inserts once per connection and binds each row anew:
    // values of one row never stay bound into the next (nulls after values, values after nulls), a
    // replacement and the duplicate rule work on the reused statements, a refused row in the
    // middle of a result stores nothing and leaves the statements usable, and a second connection
    // to the same file has statements of its own.
    void preparedInsertsBindEachRowAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        DatabaseHelper db(path);
        ResultRecord a{makeScheibe(1, QStringLiteral("2024-01-01T10:00:00.000")), makeSerien(2), makeTreffer(2, 3)};
        a.scheibe.pdfPath = QStringLiteral("/daten/ä.pdf");
        ResultRecord b{makeScheibe(2, QStringLiteral("2024-02-01T10:00:00.000"), QStringLiteral("Später, Paul"),
                                   QStringLiteral("LP")),
                       makeSerien(1), makeTreffer(1, 2, false)};
        b.scheibe.bestTeiler.reset();
        b.scheibe.totalRing01 = 390.5;
        const auto stored = [&](qint64 id) { return *db.getResult(id); };
        // What was given, as stored: ids set, parent ids pointing at the new rows.
        const auto check = [&](const ResultRecord &given, qint64 id) {
            const ResultRecord r = stored(id);
            Scheibe expected = given.scheibe;
            expected.id = id;
            QVERIFY(r.scheibe.toMap() == expected.toMap());
            QCOMPARE(r.serien.size(), given.serien.size());
            for (qsizetype i = 0; i < given.serien.size(); ++i) {
                QCOMPARE(r.serien[i].scheibeId, id);
                QCOMPARE(r.serien[i].serieNumber, given.serien[i].serieNumber);
                QCOMPARE(r.serien[i].totalRing01, given.serien[i].totalRing01);
                QCOMPARE(r.treffer[i].size(), given.treffer[i].size());
                for (qsizetype k = 0; k < given.treffer[i].size(); ++k) {
                    Treffer t = given.treffer[i][k];
                    t.id = r.treffer[i][k].id;
                    t.serieId = *r.serien[i].id;
                    QVERIFY(r.treffer[i][k].toMap() == t.toMap());
                }
            }
        };

        const qint64 idA = db.insertResult(a, false).id;
        const qint64 idB = db.insertResult(b, false).id;
        check(a, idA);
        check(b, idB);

        // a replacement (delete and insert in one transaction, as the state replaces a result)
        ResultRecord a2 = a;
        a2.scheibe.pdfPath.reset();
        a2.treffer[1][2].posX.reset();
        qint64 idA2 = 0;
        db.transaction([&] {
            db.deleteScheibe(idA);
            idA2 = db.insertResult(a2, false).id;
        });
        check(a2, idA2);
        QVERIFY(!db.getScheibe(idA));

        // the duplicate rule on the reused statements
        const auto again = db.insertResult(b, false);
        QCOMPARE(again.removedIds, QList<qint64>{idB});
        check(b, again.id);

        // a refused shot in the middle: nothing of that result is stored, the next one is
        ResultRecord bad{makeScheibe(3), makeSerien(2), makeTreffer(2, 3)};
        bad.treffer[1][1].ring01 = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(failureOf([&] { db.insertResult(bad, false); }),
                 QStringLiteral("Exception: Die Spalte „treffer.ring01“ braucht eine Zahl"));
        QCOMPARE(db.counts().scheiben, 2);
        const qint64 idC = db.insertResult(ResultRecord{makeScheibe(3), makeSerien(2), makeTreffer(2, 3)}, false).id;
        QCOMPARE(db.counts().serien, 2 + 1 + 2);
        QCOMPARE(db.counts().treffer, 6 + 2 + 6);

        // a second connection to the file stores through statements of its own
        DatabaseHelper other(path);
        const qint64 idD = other.insertResult(ResultRecord{makeScheibe(4), makeSerien(1), makeTreffer(1, 1)}, false).id;
        QVERIFY(idD > idC);
        check(a2, idA2);
        QCOMPARE(db.counts().scheiben, 4);
    }

    // The writer checks every value as updateField does: nothing unreadable is ever stored, and a
    // result with one bad value is not stored in part.
    // The list holds each repeated text once (the reader shares it between results), yet every
    // result reads as stored and stays a value of its own: changing one leaves the others and the
    // next read as they were.
    void listSharesRepeatedTextsAsValues()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        QList<Scheibe> given;
        for (int i = 0; i < 3; ++i) {
            Scheibe s = makeScheibe(i + 1, QStringLiteral("2024-03-0%1T10:00:00.000").arg(3 - i), QStringLiteral("Jäger, Jürgen"));
            s.shooterClass = QStringLiteral("Herren Ü");
            s.targetType = QStringLiteral("lg");
            s.scoringFormat = QStringLiteral("zehntel");
            s.pdfPath = QStringLiteral("/daten/ä%1.pdf").arg(i);
            s.id = storeResult(db, s, 1, 1);
            given.append(s);
        }
        QList<Scheibe> read = db.getAllScheiben().toList();
        QCOMPARE(read.size(), 3);
        for (qsizetype i = 0; i < 3; ++i)
            QVERIFY2(read[i].toMap() == given[i].toMap(), read[i].toMap().dump().c_str());
        // One copy of each repeated text: the results read point at the same characters.
        QCOMPARE(read[0].shooterName.constData(), read[2].shooterName.constData());
        QCOMPARE(read[0].shooterClass.constData(), read[1].shooterClass.constData());

        read[0].shooterName.append(QStringLiteral(" (geändert)"));
        read[0].shooterClass[0] = QLatin1Char('D');
        read[0].discipline.clear();
        read[0].targetType.replace(QStringLiteral("lg"), QStringLiteral("lp"));
        for (qsizetype i = 1; i < 3; ++i)
            QVERIFY(read[i].toMap() == given[i].toMap());
        const QList<Scheibe> again = db.getAllScheiben().toList();
        for (qsizetype i = 0; i < 3; ++i)
            QVERIFY(again[i].toMap() == given[i].toMap());
    }

    // The list keeps a path as its shared folder and its own file name: every kind of path comes
    // back from the list read as it was stored.
    void listKeepsFilePaths()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        const QList<std::optional<QString>> paths = {
            std::nullopt,
            QStringLiteral(""),
            QStringLiteral("blatt.pdf"),
            QStringLiteral("/home/schuetze/Ergebnisse/Ergebnis_1001.pdf"),
            QStringLiteral("/home/schuetze/Ergebnisse/Ergebnis_1002.pdf"),
            QStringLiteral("/Dokumente/Schützen/Übung März – Jürgen Größer.pdf"),
            QStringLiteral("/daten/Kreismeisterschaft_Luftgewehr_Auflage_2024.pdf"),
            QStringLiteral("/daten/"),
        };
        for (qsizetype i = 0; i < paths.size(); ++i) {
            Scheibe s = makeScheibe(100 + i, QStringLiteral("2024-03-01T10:%1:00.000").arg(10 + i));
            s.pdfPath = paths[i];
            storeResult(db, s, 1, 1);
        }
        const BlockList<Scheibe> read = db.getAllScheiben();
        QCOMPARE(read.size(), paths.size());
        for (const Scheibe &s : read)
            QCOMPARE(s.pdfPath, paths[s.scheibenId - 100]);
    }

    void insertRefusesUnreadableValues()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        const qint64 kept = storeResult(db, makeScheibe(9), 1, 1);

        ResultRecord badDate{makeScheibe(1), makeSerien(1), makeTreffer(1, 1)};
        badDate.scheibe.date = DateTimeValue::fromQDateTime(QDateTime(QDate(-2, 11, 30), QTime(0, 0), Qt::LocalTime));
        QVERIFY_THROWS_EXCEPTION(RingfolioError, db.insertResult(badDate, false));

        ResultRecord badSerie{makeScheibe(2), makeSerien(1), makeTreffer(1, 1)};
        badSerie.serien[0].totalRing = std::numeric_limits<double>::quiet_NaN();
        QCOMPARE(failureOf([&] { db.insertResult(badSerie, false); }),
                 QStringLiteral("Exception: Die Spalte „serien.totalRing“ braucht eine Zahl"));

        // The bad shot comes last and its result replaces a stored one: the old one stays.
        ResultRecord badShot{makeScheibe(9), makeSerien(2), makeTreffer(2, 3)};
        badShot.treffer[1][2].posX = std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(RingfolioError, db.insertResult(badShot, false));

        QCOMPARE(db.counts().scheiben, 1);
        QCOMPARE(db.counts().serien, 1);
        QCOMPARE(db.counts().treffer, 1);
        QVERIFY(db.getScheibe(kept));
    }

    // A total or ring value no sheet can hold (1.797e308 showed as "(inf)", 1e300 as 301 digits) is
    // refused by every writer, as a value that is no number is; a real total is stored.
    void ringValuesNoSheetHoldsAreRefused()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        ResultRecord huge{makeScheibe(1), makeSerien(1), makeTreffer(1, 2)};
        huge.scheibe.totalRing01 = 1.797e308;
        QCOMPARE(failureOf([&] { db.insertResult(huge, false); }),
                 QStringLiteral("Exception: Die Spalte „scheiben.totalRing01“ braucht eine Ringzahl zwischen -1000000 und 1000000"));
        huge.scheibe.totalRing01 = 401.2;
        huge.treffer[0][1].ring = -1e300;
        QCOMPARE(failureOf([&] { db.importAll({huge}, false); }),
                 QStringLiteral("Exception: Die Spalte „treffer.ring“ braucht eine Ringzahl zwischen -1000000 und 1000000"));
        QCOMPARE(db.counts().scheiben, 0);

        huge.treffer[0][1].ring = 10;
        huge.scheibe.totalRing = 10900; // a thousand shots of 10.9
        const qint64 id = db.insertResult(huge, false).id;
        QCOMPARE(failureOf([&] { db.updateField(QStringLiteral("scheiben"), id, QStringLiteral("totalRing"), 1e300); }),
                 QStringLiteral("Exception: Die Spalte „scheiben.totalRing“ braucht eine Ringzahl zwischen -1000000 und 1000000"));
        QCOMPARE(db.getScheibe(id)->totalRing, 10900.0);
        db.updateField(QStringLiteral("serien"), db.getSerienForScheibe(id)[0].id.value(), QStringLiteral("totalRing01"),
                       qlonglong(1000000));
    }

    // A row that cannot be read (written by another program) is left out and counted, and no
    // longer hides every other result.
    void unreadableRowIsSkipped()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(1), 1, 2);
        const qint64 bad = storeResult(db, makeScheibe(2), 1, 2);
        storeResult(db, makeScheibe(3), 1, 2);
        QSqlQuery q(db.database());
        QVERIFY(q.exec(QStringLiteral("UPDATE scheiben SET date = '-002-11-30T00:00:00.000' WHERE id = %1").arg(bad)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable row left out")));
        const QList<Scheibe> all = db.getAllScheiben().toList();
        QCOMPARE(all.size(), 2);
        QCOMPARE(db.skippedRows(), 1);
        QCOMPARE(db.getAllScheiben().size(), 2); // still readable, still counted
        storeResult(db, makeScheibe(4), 1, 2);  // and new results are stored and listed
        QCOMPARE(db.getAllScheiben().size(), 3);
    }

    // The results list is read by column index; every row must read as the generic reader
    // (Scheibe::fromMap on the row's map) reads it, and a row that one cannot read the other
    // leaves out too. The file's scheiben table has no declared types, so that every storage
    // class can reach every column, as in a file written by another program.
    void typedReaderAgreesWithGeneric_data()
    {
        QTest::addColumn<QStringList>("cells"); // column=SQL literal, over a usual row
        QTest::addColumn<bool>("readable");
        QTest::newRow("usual row") << QStringList() << true;
        QTest::newRow("six fraction digits") << QStringList{"date='2024-03-01T14:30:00.123456'"} << true;
        QTest::newRow("UTC") << QStringList{"date='2024-03-01T14:30:00.123Z'"} << true;
        QTest::newRow("UTC, six fraction digits") << QStringList{"date='2024-03-01T23:59:59.000001Z'"} << true;
        QTest::newRow("zone offset") << QStringList{"date='2024-03-01T01:30:00+02:00'"} << true;
        QTest::newRow("date only") << QStringList{"date='2024-03-01'"} << true;
        QTest::newRow("bestTeiler integer") << QStringList{"bestTeiler=24"} << true;
        QTest::newRow("bestTeiler null") << QStringList{"bestTeiler=NULL"} << true;
        QTest::newRow("totals as integers") << QStringList{"totalRing=380", "totalRing01=400"} << true;
        QTest::newRow("nulls that read as defaults")
            << QStringList{"shooterClass=NULL", "pdfPath=NULL", "targetType=NULL", "scoringFormat=NULL"} << true;
        QTest::newRow("umlauts") << QStringList{"shooterName='Müller, Jörg'", "pdfPath='/home/jörg/Ergebnis 1.pdf'"} << true;
        QTest::newRow("name as blob") << QStringList{"shooterName=X'4DC3BC6C6C6572'"} << true;
        QTest::newRow("empty texts") << QStringList{"shooterName=''", "discipline=''", "pdfPath=''"} << true;
        QTest::newRow("text in an integer column") << QStringList{"innerZehner='zwölf'"} << false;
        QTest::newRow("fraction in an integer column") << QStringList{"seriesCount=4.5"} << false;
        QTest::newRow("scheibenId null") << QStringList{"scheibenId=NULL"} << false;
        QTest::newRow("name null") << QStringList{"shooterName=NULL"} << false;
        QTest::newRow("number as name") << QStringList{"shooterName=42"} << false;
        QTest::newRow("number as class") << QStringList{"shooterClass=3"} << false;
        QTest::newRow("text as total") << QStringList{"totalRing='viel'"} << false;
        QTest::newRow("text as bestTeiler") << QStringList{"bestTeiler='gut'"} << false;
        QTest::newRow("not a date") << QStringList{"date='gestern'"} << false;
        QTest::newRow("date as number") << QStringList{"date=20240301"} << false;
        QTest::newRow("year out of range") << QStringList{"date='-002-11-30T00:00:00.000'"} << false;
    }

    void typedReaderAgreesWithGeneric()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.db"));
        QStringList columns = DatabaseHelper::columnsOf(QStringLiteral("scheiben")).mid(1);
        QMap<QString, QString> row{{"scheibenId", "7"}, {"shooterName", "'Muster, Max'"}, {"discipline", "'LG'"},
                                   {"shooterClass", "'Herren I'"}, {"date", "'2024-03-01T14:30:00.000'"},
                                   {"totalRing", "380.0"}, {"totalRing01", "400.1"}, {"innerZehner", "12"},
                                   {"bestTeiler", "23.5"}, {"seriesCount", "4"}, {"pdfPath", "'/tmp/a.pdf'"},
                                   {"targetType", "'lg'"}, {"scoringFormat", "'zehntel'"}};
        const auto insert = [&](const QMap<QString, QString> &values) {
            QStringList literals;
            for (const QString &c : columns)
                literals << values[c];
            return QStringLiteral("INSERT INTO scheiben (%1) VALUES (%2)").arg(columns.join(u','), literals.join(u','));
        };
        const QString usual = insert(row);
        for (const QString &cell : cells)
            row[cell.section(u'=', 0, 0)] = cell.section(u'=', 1);
        rawExec(path, {QStringLiteral("CREATE TABLE scheiben (id INTEGER PRIMARY KEY AUTOINCREMENT, %1)").arg(columns.join(u',')),
                       QStringLiteral("CREATE TABLE serien (id INTEGER PRIMARY KEY AUTOINCREMENT, scheibeId INTEGER NOT NULL, "
                                      "serieNumber INTEGER NOT NULL, totalRing REAL NOT NULL, totalRing01 REAL NOT NULL)"),
                       QStringLiteral("CREATE TABLE treffer (id INTEGER PRIMARY KEY AUTOINCREMENT, serieId INTEGER NOT NULL, "
                                      "shotNumber INTEGER NOT NULL, ring REAL NOT NULL, ring01 REAL NOT NULL, posX REAL, posY REAL)"),
                       usual, insert(row), usual, QStringLiteral("PRAGMA user_version = 4")});

        DatabaseHelper db(path);
        // The generic reader, row by row in the list's order.
        QStringList generic;
        int genericSkipped = 0;
        QSqlQuery ids(db.database());
        QVERIFY(ids.exec(QStringLiteral("SELECT id FROM scheiben ORDER BY date DESC, id DESC")));
        while (ids.next()) {
            try {
                generic << QString::fromStdString(
                    Scheibe::fromMap(db.getRow(QStringLiteral("scheiben"), ids.value(0).toLongLong())).toMap().dump());
            } catch (const RecordFormatError &) {
                ++genericSkipped;
            }
        }
        QCOMPARE(genericSkipped, readable ? 0 : 1);

        if (!readable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable row left out")));
        QStringList typed;
        for (const Scheibe &s : db.getAllScheiben())
            typed << QString::fromStdString(s.toMap().dump());
        QCOMPARE(typed, generic);
        QCOMPARE(db.skippedRows(), genericSkipped);
        // One result by id reads the same way.
        if (!readable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable row left out")));
        const auto second = db.getScheibe(2);
        QCOMPARE(second.has_value(), readable);
        if (second)
            QVERIFY(generic.contains(QString::fromStdString(second->toMap().dump())));
    }

    // Files that are not our database, or that cannot be used, each get their own message and are
    // left as they were; Qt's "connection still in use" warning never appears.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // "%1" is the path
        QTest::newRow("text file") << "text" << "Exception: Die Datei „%1“ ist keine SQLite-Datenbank.";
        QTest::newRow("truncated") << "truncated" << "Exception: Die Datenbank „%1“ ist beschädigt oder unvollständig.";
        QTest::newRow("foreign SQLite file")
            << "foreign" << "Exception: Die Datei „%1“ ist keine Ringfolio-Datenbank (sie enthält andere Tabellen) und bleibt unverändert.";
        QTest::newRow("a folder") << "folder" << "Exception: „%1“ ist ein Ordner, keine Datenbankdatei.";
        QTest::newRow("newer Ringfolio")
            << "newer" << "Exception: Die Datenbank „%1“ stammt von einer neueren Ringfolio-Version (Schemaversion 9, "
                          "diese Version kennt 4) und kann hier nicht gelesen werden. Sie bleibt unverändert.";
        QTest::newRow("foreign SQLite file with a version")
            << "foreign versioned" << "Exception: Die Datei „%1“ ist keine Ringfolio-Datenbank (ihr fehlen Tabellen oder "
                                      "Spalten) und bleibt unverändert.";
        QTest::newRow("locked by another program")
            << "locked" << "Exception: Die Datenbank „%1“ ist gesperrt: ein anderes Programm benutzt sie gerade. Bitte später noch einmal versuchen.";
    }

    void damagedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ringfolio.db"));
        std::optional<QSqlDatabase> other;
        const QString otherName = QStringLiteral("other-") + kind;
        if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("truncated")) {
            {
                DatabaseHelper db(path);
                db.transaction([&] {
                    for (int i = 0; i < 100; ++i)
                        storeResult(db, makeScheibe(i + 1), 2, 10);
                });
            }
            // Two pages are left: the tables' first pages point to pages that are gone.
            QFile file(path);
            QVERIFY(file.size() > 16 * 4096);
            QVERIFY(file.resize(2 * 4096));
        } else if (kind == QLatin1String("foreign")) {
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
            other->setDatabaseName(path);
            QVERIFY(other->open());
            QSqlQuery q(*other);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE kunden (name TEXT)")));
            other->close();
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("newer") || kind == QLatin1String("foreign versioned")) {
            if (kind == QLatin1String("newer")) {
                DatabaseHelper db(path);
                storeResult(db, makeScheibe(1), 1, 1);
            }
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
            other->setDatabaseName(path);
            QVERIFY(other->open());
            QSqlQuery q(*other);
            if (kind == QLatin1String("newer"))
                QVERIFY(q.exec(QStringLiteral("ALTER TABLE scheiben RENAME COLUMN shooterName TO schuetze")));
            else
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE kunden (name TEXT)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 9")));
            q.finish();
            other->close();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("schema version 9")));
        } else if (kind == QLatin1String("locked")) {
            { DatabaseHelper db(path); storeResult(db, makeScheibe(1), 1, 1); }
            other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
            other->setDatabaseName(path);
            QVERIFY(other->open());
            QSqlQuery q(*other);
            // Readers of the write-ahead log wait only for a program that holds the whole file.
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM treffer")));
        }
        const QByteArray before = QFileInfo(path).isFile() ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
        {
            DatabaseHelper db(path);
            QCOMPARE(failureOf([&] { db.getAllScheiben(); }), message.arg(path));
        }
        if (other) {
            if (other->isOpen())
                QSqlQuery(*other).exec(QStringLiteral("ROLLBACK"));
            other->close();
            other.reset();
            QSqlDatabase::removeDatabase(otherName);
        }
        if (QFileInfo(path).isFile()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == before);
        }
    }

    // The file keeps a write-ahead log: a reader (ringfolio-cli beside the running application)
    // goes on while another connection writes, and sees what was committed before.
    void readerDoesNotWaitForAWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ringfolio.db"));
        { DatabaseHelper db(path); storeResult(db, makeScheibe(1), 1, 1); }
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(path);
            QVERIFY(writer.open());
            QSqlQuery q(writer);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM scheiben")));
            DatabaseHelper reader(path); // would wait for the lock, then fail, with a rollback journal
            QCOMPARE(reader.getAllScheiben().size(), 1);
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    // A full disk says so, and the write leaves nothing behind.
    void fullDisk()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(1), 1, 1);
        // The file may not grow beyond its present size (SQLite keeps the limit at the file size).
        QSqlQuery q(db.database());
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = 1")));
        const QString failure = failureOf([&] {
            db.transaction([&] {
                for (int i = 0; i < 200; ++i)
                    storeResult(db, makeScheibe(100 + i), 4, 10);
            });
        });
        QCOMPARE(failure, QStringLiteral("Exception: Der Datenträger ist voll: die Änderung wurde nicht gespeichert."));
        QCOMPARE(db.counts().scheiben, 1);
    }

    void failedImportChangesNothing_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("second row without serien") << "noSerien";
        QTest::newRow("unknown column") << "unknownColumn";
        QTest::newRow("column that tries SQL") << "sqlKey";
        QTest::newRow("text scheibenId") << "textId";
        QTest::newRow("bad date") << "badDate";
        QTest::newRow("year 0") << "yearZero";
        QTest::newRow("negative year as once written") << "negativeYear";
        QTest::newRow("fraction in shotNumber") << "fractionShot";
        QTest::newRow("treffer not a list") << "trefferNotList";
        QTest::newRow("row not an object") << "notObject";
    }

    void failedImportChangesNothing()
    {
        QFETCH(QString, breakage);
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        storeResult(db, makeScheibe(1), 1, 2);
        storeResult(db, makeScheibe(2, QStringLiteral("2024-03-02T10:00:00.000")), 1, 2);
        const RecordMap before = exportRows(db);
        RecordMap rows = before; // same scheibenIds: a working import would delete and re-add them
        RecordMap &second = rows[1];
        if (breakage == QLatin1String("noSerien"))
            second.erase("serien");
        else if (breakage == QLatin1String("unknownColumn"))
            second["comment"] = "x";
        else if (breakage == QLatin1String("sqlKey"))
            second["shooterName) VALUES ('x'); DROP TABLE treffer; --"] = "x";
        else if (breakage == QLatin1String("textId"))
            second["scheibenId"] = "2";
        else if (breakage == QLatin1String("badDate"))
            second["date"] = "02.03.2024";
        else if (breakage == QLatin1String("yearZero"))
            second["date"] = "0000-01-01T00:00:00.000";
        else if (breakage == QLatin1String("negativeYear"))
            second["date"] = "-002-11-30T00:00:00.000";
        else if (breakage == QLatin1String("fractionShot"))
            second["serien"][0]["treffer"][1]["shotNumber"] = 1.5;
        else if (breakage == QLatin1String("trefferNotList"))
            second["serien"][0]["treffer"] = "none";
        else
            rows[1] = 42;
        QVERIFY_THROWS_EXCEPTION(RingfolioError, importRows(db, rows, false));
        QVERIFY(exportRows(db) == before);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseHelper)
#include "tst_database_helper.moc"
