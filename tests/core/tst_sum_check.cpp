// The cross-check of printed sums: a table of results as sources deliver them, the sample sheets,
// and the outcome kept in the database (computed when read for results stored without one).

#include "database/database_helper.h"
#include "services/meyton_import_service.h"
#include "services/meyton_pdf_parser.h"
#include "services/sum_check.h"
#include "record_builders.h"
#include "sync_wait.h"
#include "test_support.h"
#include "unwritable_file.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace TestSupport;

Q_DECLARE_METATYPE(ResultRecord)

namespace {

struct SeriesSpec
{
    double totalRing;
    double totalRing01;
    QList<double> shots; // tenth values; the whole value is the whole part
    // The sheet's marks of inner tens, one per shot ('*' marked, '.' not); empty: no marks given.
    const char *marks = "";
};

// A result with the given series (numbered from 1) and printed totals; seriesCount is the number
// of series unless given.
ResultRecord record(double totalRing, double totalRing01, qint64 innerZehner, const QList<SeriesSpec> &serien,
                    std::optional<qint64> seriesCount = std::nullopt)
{
    ResultRecord r;
    r.scheibe = makeScheibe(7);
    r.scheibe.totalRing = totalRing;
    r.scheibe.totalRing01 = totalRing01;
    r.scheibe.innerZehner = innerZehner;
    r.scheibe.seriesCount = seriesCount.value_or(serien.size());
    for (qsizetype i = 0; i < serien.size(); ++i) {
        Serie serie;
        serie.serieNumber = i + 1;
        serie.totalRing = serien[i].totalRing;
        serie.totalRing01 = serien[i].totalRing01;
        r.serien << serie;
        QList<Treffer> shots;
        const QByteArray marks(serien[i].marks);
        for (qsizetype k = 0; k < serien[i].shots.size(); ++k) {
            shots << shot(std::nullopt, std::nullopt, serien[i].shots[k], k + 1);
            if (k < marks.size())
                shots.last().innerZehner = marks[k] == '*';
        }
        r.treffer << shots;
    }
    return r;
}

// Two series of three shots in tenths: 9.9 + 10.3 + 10.1 = 30.3 (29), 10.5 + 9.8 + 10.2 = 30.5 (29).
const SeriesSpec first{29, 30.3, {9.9, 10.3, 10.1}};
const SeriesSpec second{29, 30.5, {10.5, 9.8, 10.2}};
// The same shots with the sheet's marks of their inner tens: 10.3, 10.5 and 10.2.
const SeriesSpec firstMarked{29, 30.3, {9.9, 10.3, 10.1}, ".*."};
const SeriesSpec secondMarked{29, 30.5, {10.5, 9.8, 10.2}, "*.*"};

qint64 store(DatabaseHelper &db, const ResultRecord &r)
{
    return db.insertResult(r, true).id;
}

QVariant keptOutcome(DatabaseHelper &db, qint64 id)
{
    QSqlQuery q(db.database());
    q.prepare(QStringLiteral("SELECT sumCheck FROM scheiben WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("no row");
    return q.value(0);
}

void rawExec(const QString &path, const QString &sql)
{
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

} // namespace

class TestSumCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void disagreements_data()
    {
        QTest::addColumn<ResultRecord>("result");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("consistent sheet") << record(58, 60.8, 4, {first, second}) << QStringList();
        // Stored doubles a hair beside the printed figure are the same figure.
        QTest::newRow("stored doubles") << record(58, 60.799999999, 4, {{29, 30.30000001, {9.9, 10.3, 10.1}}, second})
                                        << QStringList();
        QTest::newRow("series off by 0.1")
            << record(58, 60.9, 4, {first, {29, 30.6, {10.5, 9.8, 10.2}}})
            << QStringList{"Summen stimmen nicht: Serie 2 ergibt 30.5, gedruckt 30.6"};
        QTest::newRow("series off in whole rings")
            << record(59, 60.8, 4, {first, {30, 30.5, {10.5, 9.8, 10.2}}})
            << QStringList{"Summen stimmen nicht: Serie 2 ergibt 29, gedruckt 30"};
        QTest::newRow("total off") << record(58, 61.8, 4, {first, second})
                                   << QStringList{"Summen stimmen nicht: Serien ergeben 60.8, gedruckt 61.8"};
        QTest::newRow("missing series")
            << record(87, 90.9, 4, {first, second}, 3)
            << QStringList{"Summen stimmen nicht: Serien ergeben 60.8, gedruckt 90.9",
                           "Summen stimmen nicht: Serien ergeben 58, gedruckt 87",
                           "Serienzahl stimmt nicht: 2 Serien vorhanden, gedruckt 3"};
        QTest::newRow("wrong inner tens")
            << record(58, 60.8, 5, {first, second})
            << QStringList{"Innenzehner stimmen nicht: Schüsse ergeben höchstens 4, gedruckt 5"};
        // Fewer inner tens than tens is what every sheet shows.
        QTest::newRow("inner tens below the tens") << record(58, 60.8, 0, {first, second}) << QStringList();

        ResultRecord manual = record(295, 295.3, 0, {});
        manual.scheibe.seriesCount = 0;
        QTest::newRow("no shots: entered by hand") << manual << QStringList();
        QTest::newRow("no shots: header without series") << record(385, 401.2, 12, {}, 4) << QStringList();
        // A sheet whose shot values were not printed: its series totals still add up.
        QTest::newRow("series without shots") << record(58, 60.8, 4, {{29, 30.3, {}}, {29, 30.5, {}}})
                                              << QStringList();
        QTest::newRow("series without shots off")
            << record(58, 61.8, 4, {{29, 30.3, {}}, {29, 30.5, {}}})
            << QStringList{"Summen stimmen nicht: Serien ergeben 60.8, gedruckt 61.8"};

        // Whole rings only: every tenth figure is its whole figure, so one line says it all.
        QTest::newRow("whole rings only") << record(55, 55, 1, {{27, 27, {9, 10, 8}}, {28, 28, {10, 9, 9}}})
                                          << QStringList();
        // The sheet's own marks of its inner tens against the printed figure; where it marks
        // none, the tens bound it as before.
        QTest::newRow("marks agree") << record(58, 60.8, 3, {firstMarked, secondMarked}) << QStringList();
        // Four tens allow a printed 4: only the marks tell that one inner ten is not marked.
        QTest::newRow("one mark missing")
            << record(58, 60.8, 4, {firstMarked, secondMarked})
            << QStringList{"Innenzehner stimmen nicht: markiert 3, gedruckt 4"};
        QTest::newRow("one mark too many")
            << record(58, 60.8, 2, {firstMarked, secondMarked})
            << QStringList{"Innenzehner stimmen nicht: markiert 3, gedruckt 2"};
        QTest::newRow("marks absent: tens bound them")
            << record(58, 60.8, 4, {first, second}) << QStringList();
        QTest::newRow("no shot marked: tens bound them")
            << record(58, 60.8, 5, {{29, 30.3, {9.9, 10.3, 10.1}, "..."}, {29, 30.5, {10.5, 9.8, 10.2}, "..."}})
            << QStringList{"Innenzehner stimmen nicht: Schüsse ergeben höchstens 4, gedruckt 5"};
        // A series without its shots may hold the missing marks, never fewer than marked.
        QTest::newRow("marks, series without shots")
            << record(58, 60.8, 3, {firstMarked, {29, 30.5, {}}}) << QStringList();
        QTest::newRow("marks, series without shots, too many")
            << record(58, 60.8, 0, {firstMarked, {29, 30.5, {}}})
            << QStringList{"Innenzehner stimmen nicht: markiert 1, gedruckt 0"};

        QTest::newRow("whole rings only, series off")
            << record(56, 56, 1, {{27, 27, {9, 10, 8}}, {29, 29, {10, 9, 9}}})
            << QStringList{"Summen stimmen nicht: Serie 2 ergibt 28, gedruckt 29"};
    }

    void disagreements()
    {
        QFETCH(ResultRecord, result);
        QFETCH(QStringList, lines);
        QCOMPARE(SumCheck::disagreements(result), lines);
    }

    // Every sample sheet, read as the import reads it, adds up.
    void samplesPass_data()
    {
        QTest::addColumn<QString>("pdf");
        const QDir dir(samplesDir());
        const QStringList names = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }

    void samplesPass()
    {
        QFETCH(QString, pdf);
        const ResultRecord r = MeytonImportService::toRecord(SyncWait::run(MeytonPdfParser::parseFile(pdf)), pdf);
        QVERIFY(!r.treffer.isEmpty() && !r.treffer.first().isEmpty());
        QCOMPARE(SumCheck::disagreements(r), QStringList());
    }

    // The list's marks come from the kept outcomes; results stored without one (by an earlier
    // version, or through a write that does not check) are checked when read, and kept.
    void keptAndCheckedWhenRead()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        const qint64 good = store(db, record(58, 60.8, 4, {first, second}));
        const qint64 bad = store(db, record(58, 60.9, 4, {first, {29, 30.6, {10.5, 9.8, 10.2}}}));
        const qint64 manual = store(db, record(295, 295.3, 0, {}, 0));
        QVERIFY(keptOutcome(db, good).isNull());

        QCOMPARE(marked(db), QSet<qint64>{bad});
        QCOMPARE(keptOutcome(db, good).toInt(), 0);
        QCOMPARE(keptOutcome(db, bad).toInt(), 1);
        QCOMPARE(keptOutcome(db, manual).toInt(), 0);
        QCOMPARE(db.storedSumChecks().unchecked, 0);
        QCOMPARE(marked(db), QSet<qint64>{bad});

        // A figure changed in the database view is checked again.
        const auto serien = db.getSerienForScheibe(bad);
        db.updateField(QStringLiteral("serien"), *serien[1].id, QStringLiteral("totalRing01"), 30.5);
        QVERIFY(keptOutcome(db, bad).isNull());
        QCOMPARE(marked(db), QSet<qint64>{bad}); // the total still says 60.9
        db.updateField(QStringLiteral("scheiben"), bad, QStringLiteral("totalRing01"), 60.8);
        QCOMPARE(marked(db), QSet<qint64>());
        const QList<Treffer> shots = db.getTrefferForScheibe(good);
        db.updateField(QStringLiteral("treffer"), *shots[0].id, QStringLiteral("ring"), 8.0);
        QCOMPARE(marked(db), QSet<qint64>{good});
        db.updateField(QStringLiteral("scheiben"), good, QStringLiteral("totalRing"), 57.0);
        db.updateField(QStringLiteral("treffer"), *shots[0].id, QStringLiteral("ring"), 9.0);
        QCOMPARE(marked(db), QSet<qint64>{good});
        QCOMPARE(SumCheck::disagreements(*db.getResult(good)),
                 QStringList{"Summen stimmen nicht: Serien ergeben 58, gedruckt 57"});
    }

    // The marks reach the checks of stored results: the deferred check of results stored without
    // an outcome (read in one aggregate) and the check of a result as the detail reads it.
    void marksReachTheStoredChecks()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("t.db")));
        const qint64 agree = store(db, record(58, 60.8, 3, {firstMarked, secondMarked}));
        const qint64 missing = store(db, record(58, 60.8, 4, {firstMarked, secondMarked}));
        store(db, record(58, 60.8, 4, {first, second})); // no marks: four tens allow four
        QCOMPARE(marked(db), QSet<qint64>{missing});
        QCOMPARE(SumCheck::disagreements(*db.getResult(missing)),
                 QStringList{"Innenzehner stimmen nicht: markiert 3, gedruckt 4"});
        QCOMPARE(SumCheck::disagreements(*db.getResult(agree)), QStringList());

        // A mark set in the database view is checked again: the 10.1 of the first series.
        const QList<Treffer> shots = db.getTrefferForScheibe(missing);
        QCOMPARE(shots[2].ring01, 10.1);
        db.updateField(QStringLiteral("treffer"), *shots[2].id, QStringLiteral("innerZehner"), 1);
        QCOMPARE(marked(db), QSet<qint64>());
    }

    // A file of the previous version has no column for the outcome: it gets one when opened, and
    // its results are checked on the first read. A file that may only be read is checked on every
    // read and stays as it is.
    void fileWithoutTheColumn_data() { UnwritableFile::addKindRows(); }

    void fileWithoutTheColumn()
    {
        QFETCH(QString, kind);
        const bool readOnly = kind != QLatin1String("writable");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        qint64 bad = 0;
        {
            DatabaseHelper db(path);
            store(db, record(58, 60.8, 4, {first, second}));
            bad = store(db, record(58, 60.8, 5, {first, second}));
        }
        rawExec(path, QStringLiteral("ALTER TABLE scheiben DROP COLUMN sumCheck"));
        UnwritableFile unwritable(path, kind);
        if (unwritable.state() == UnwritableFile::State::PermissionsIgnored)
            QSKIP("running with rights that ignore file permissions");
        QVERIFY(unwritable.state() == UnwritableFile::State::Ready);
        if (readOnly)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sum check column not added")));
        {
            DatabaseHelper db(path);
            QCOMPARE(marked(db), QSet<qint64>{bad});
            QCOMPARE(marked(db), QSet<qint64>{bad});
            QCOMPARE(db.storedSumChecks().unchecked, readOnly ? 2 : 0);
            QCOMPARE(keptOutcome(db, bad), readOnly ? QVariant(QStringLiteral("no row")) : QVariant(1));
            QCOMPARE(scalarInt(db, QStringLiteral("PRAGMA user_version")), 4);
        }
    }

private:
    // The marks as the application reaches them: the kept outcomes, then those checked now.
    static QSet<qint64> marked(DatabaseHelper &db)
    {
        QSet<qint64> disagreeing = db.storedSumChecks().disagreeing;
        return disagreeing.unite(SumCheck::checkUnchecked(db));
    }
    static int scalarInt(DatabaseHelper &db, const QString &sql)
    {
        QSqlQuery q(db.database());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};

QTEST_GUILESS_MAIN(TestSumCheck)
#include "tst_sum_check.moc"
