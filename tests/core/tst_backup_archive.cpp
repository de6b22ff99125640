// Backup files: the payload (JSON and ZIP), the round trip through an empty database, and restores
// of broken and hostile archives, which must leave the database and the attachments folder alone.

#include "services/backup_archive.h"
#include "services/backup_service.h"
#include "sync_wait.h"
#include "temp_app.h"
#include "record_builders.h"
#include "test_support.h"
#include "zip_fixture.h"
#include "database/database_helper.h"
#include "services/backup_document_writer.h"
#include "services/backup_rows.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>

using namespace TestSupport;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList names(const ZipFixture::Entries &entries)
{
    QStringList list;
    for (const auto &e : entries)
        list << e.first;
    return list;
}

// One valid backup row as JSON text with the given source id and attachment path.
QByteArray rowJson(qint64 scheibenId, const QString &pdfPath, const QString &extra = {})
{
    return QStringLiteral(R"({"scheibenId": %1, "shooterName": "Muster, Max", "discipline": "LG", "shooterClass": "",
        "date": "2024-03-01T14:30:00.000", "totalRing": 385.0, "totalRing01": 401.2, "innerZehner": 12,
        "bestTeiler": 23.5, "seriesCount": 0, "pdfPath": "%2", "targetType": "lg", "scoringFormat": "zehntel",
        "serien": []%3})")
        .arg(scheibenId)
        .arg(pdfPath, extra)
        .toUtf8();
}


// A small database with every kind of cell the backup writer must keep apart: texts that need
// escaping, non-ASCII and invalid UTF-8, a blob in a text column, integral and negative-zero and
// infinite reals, a large integer, text in a number column, nulls, a result without series, a
// series without shots, series stored out of number order, a series whose result is gone, and
// shots with and without the mark of an inner ten (which no backup carries).
void writeOddDatabase(DatabaseHelper &db)
{
    QSqlQuery q(db.database());
    const QStringList statements{
        QStringLiteral("PRAGMA foreign_keys = OFF"),
        QStringLiteral("INSERT INTO scheiben (id, scheibenId, shooterName, discipline, shooterClass, date, totalRing, "
                       "totalRing01, innerZehner, bestTeiler, seriesCount, pdfPath, targetType, scoringFormat) VALUES (1, 7, 'M\u00fcller, \"Max\" \\ Jr.' || char(9) || char(10) || char(1) "
                       "|| char(127) || char(128512), 'LG', '', '2024-03-01T14:30:00.000', 385.0, 401.2, 12, 23.5, 2, NULL, "
                       "'lg', 'zehntel')"),
        QStringLiteral("INSERT INTO scheiben (id, scheibenId, shooterName, discipline, shooterClass, date, totalRing, "
                       "totalRing01, innerZehner, bestTeiler, seriesCount, pdfPath, targetType, scoringFormat) VALUES (2, 9007199254740993, CAST(X'C328414280' AS TEXT), X'4C50', '', "
                       "'2023-01-01T00:00:00.000', -0.0, 1e300, 0, 24, 0, '/tmp/\u00e4.pdf', 'lp', 'ring')"),
        QStringLiteral("INSERT INTO serien VALUES (1, 1, 2, 96.0, 100.2)"),
        QStringLiteral("INSERT INTO serien VALUES (2, 1, 1, 95.5, 99.9)"),
        QStringLiteral("INSERT INTO serien VALUES (3, 99, 1, 1.0, 1.0)"),
        QStringLiteral("INSERT INTO serien VALUES (4, 1, 3, 0, 0)"),
        QStringLiteral("INSERT INTO treffer VALUES (1, 2, 1, 10.0, 10.4, -12.5, 3e-7, 1)"),
        QStringLiteral("INSERT INTO treffer VALUES (2, 2, 2, 9, 9.1, NULL, NULL, 0)"),
        QStringLiteral("INSERT INTO treffer VALUES (3, 1, 1, 1e16, 0.1, 1.0e-5, 123456789.125, NULL)"),
        QStringLiteral("INSERT INTO treffer VALUES (4, 3, 1, 5, 5.5, 1e999, 'x', NULL)"),
        QStringLiteral("PRAGMA foreign_keys = ON"),
    };
    for (const QString &sql : statements)
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(" in ") + sql));
}

} // namespace

class TestBackupArchive : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> app;
    std::unique_ptr<QTemporaryDir> files;

    QString attachmentsDir() const { return files->filePath(QStringLiteral("docs/attachments")); }
    QString file(const QString &name) const { return files->filePath(name); }

    qint64 store(qint64 scheibenId, const std::optional<QString> &pdfPath, int serien = 2, int shots = 10)
    {
        Scheibe s = makeScheibe(scheibenId);
        s.pdfPath = pdfPath;
        s.seriesCount = serien;
        return SyncWait::run(app->provider->addScheibe(ResultRecord{s, makeSerien(serien), makeTreffer(serien, shots)}));
    }

    int restore(AppProvider &provider, const QString &path)
    {
        return SyncWait::run(BackupService::restoreFile(provider, path, attachmentsDir())).results;
    }

    // The application's own export of everything stored, JSON or ZIP.
    BackupArchive::Payload exported(bool zip)
    {
        return SyncWait::run(BackupService::buildExport(*app->provider, zip));
    }

    // What the restore failure shows; the database must still hold exactly `before`.
    QString failedRestore(const QString &path)
    {
        const RecordMap before = storedRows(*app->db);
        const QString failure = failureOf([&] { restore(*app->provider, path); });
        if (storedRows(*app->db) != before)
            return QStringLiteral("database changed");
        return failure;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TempApp>();
        files = std::make_unique<QTemporaryDir>();
        SyncWait::run(app->provider->loadData());
    }

    // JSON payload: name, two-blank indent, column order, 385.0 against 12, nested lists.
    void jsonPayload()
    {
        QCOMPARE(exported(false).bytes, QByteArray("[]"));
        store(7, std::nullopt, 1, 1);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto payload = exported(false);
        const qint64 stamp = payload.fileName.mid(17, payload.fileName.size() - 22).toLongLong();
        QCOMPARE(payload.fileName, QStringLiteral("ringfolio_export_%1.json").arg(stamp));
        QVERIFY2(stamp >= before && stamp <= QDateTime::currentMSecsSinceEpoch(), qPrintable(payload.fileName));
        QCOMPARE(BackupArchive::documentPayload("[]", 1700000000123).fileName,
                 QStringLiteral("ringfolio_export_1700000000123.json"));
        const QString text = QString::fromUtf8(payload.bytes);
        QVERIFY2(text.startsWith(QStringLiteral("[\n  {\n    \"id\": 1,\n    \"scheibenId\": 7,\n    \"shooterName\": ")), qPrintable(text.left(80)));
        QVERIFY(text.contains(QStringLiteral("\n    \"totalRing\": 385.0,\n    \"totalRing01\": 401.2,\n    \"innerZehner\": 12,")));
        QVERIFY(text.contains(QStringLiteral("\"pdfPath\": null,\n    \"targetType\": \"lg\",\n    \"scoringFormat\": \"zehntel\",\n    \"serien\": [\n      {\n        \"id\": 1,\n        \"scheibeId\": 1,")));
        QVERIFY(text.contains(QStringLiteral("\"treffer\": [\n          {\n            \"id\": 1,\n            \"serieId\": 1,\n            \"shotNumber\": 1,")));
        QVERIFY(text.endsWith(QStringLiteral("\n]")));
    }

    // The backup document of a given database, byte for byte: a later reader of the file relies on
    // every character, and the writer is tuned for speed.
    void documentBytesArePinned()
    {
        QTemporaryDir dir;
        DatabaseHelper db(dir.filePath(QStringLiteral("odd.db")));
        writeOddDatabase(db);
        const QByteArray expected(
            "[\n"
            "  {\n"
            "    \"id\": 2,\n"
            "    \"scheibenId\": 9007199254740993,\n"
            "    \"shooterName\": \"\xef\xbf\xbd(AB\xc2\x80\",\n"
            "    \"discipline\": \"LP\",\n"
            "    \"shooterClass\": \"\",\n"
            "    \"date\": \"2023-01-01T00:00:00.000\",\n"
            "    \"totalRing\": 0.0,\n"
            "    \"totalRing01\": 1e+300,\n"
            "    \"innerZehner\": 0,\n"
            "    \"bestTeiler\": 24,\n"
            "    \"seriesCount\": 0,\n"
            "    \"pdfPath\": \"/tmp/\xc3\xa4.pdf\",\n"
            "    \"targetType\": \"lp\",\n"
            "    \"scoringFormat\": \"ring\",\n"
            "    \"serien\": []\n"
            "  },\n"
            "  {\n"
            "    \"id\": 1,\n"
            "    \"scheibenId\": 7,\n"
            "    \"shooterName\": \"M\xc3\xbcller, \\\"Max\\\" \\\\ Jr.\\t\\n\\u0001\x7f\xf0\x9f\x98\x80\",\n"
            "    \"discipline\": \"LG\",\n"
            "    \"shooterClass\": \"\",\n"
            "    \"date\": \"2024-03-01T14:30:00.000\",\n"
            "    \"totalRing\": 385.0,\n"
            "    \"totalRing01\": 401.2,\n"
            "    \"innerZehner\": 12,\n"
            "    \"bestTeiler\": 23.5,\n"
            "    \"seriesCount\": 2,\n"
            "    \"pdfPath\": null,\n"
            "    \"targetType\": \"lg\",\n"
            "    \"scoringFormat\": \"zehntel\",\n"
            "    \"serien\": [\n"
            "      {\n"
            "        \"id\": 2,\n"
            "        \"scheibeId\": 1,\n"
            "        \"serieNumber\": 1,\n"
            "        \"totalRing\": 95.5,\n"
            "        \"totalRing01\": 99.9,\n"
            "        \"treffer\": [\n"
            "          {\n"
            "            \"id\": 1,\n"
            "            \"serieId\": 2,\n"
            "            \"shotNumber\": 1,\n"
            "            \"ring\": 10.0,\n"
            "            \"ring01\": 10.4,\n"
            "            \"posX\": -12.5,\n"
            "            \"posY\": 3e-07\n"
            "          },\n"
            "          {\n"
            "            \"id\": 2,\n"
            "            \"serieId\": 2,\n"
            "            \"shotNumber\": 2,\n"
            "            \"ring\": 9.0,\n"
            "            \"ring01\": 9.1,\n"
            "            \"posX\": null,\n"
            "            \"posY\": null\n"
            "          }\n"
            "        ]\n"
            "      },\n"
            "      {\n"
            "        \"id\": 1,\n"
            "        \"scheibeId\": 1,\n"
            "        \"serieNumber\": 2,\n"
            "        \"totalRing\": 96.0,\n"
            "        \"totalRing01\": 100.2,\n"
            "        \"treffer\": [\n"
            "          {\n"
            "            \"id\": 3,\n"
            "            \"serieId\": 1,\n"
            "            \"shotNumber\": 1,\n"
            "            \"ring\": 1e+16,\n"
            "            \"ring01\": 0.1,\n"
            "            \"posX\": 1e-05,\n"
            "            \"posY\": 123456789.125\n"
            "          }\n"
            "        ]\n"
            "      },\n"
            "      {\n"
            "        \"id\": 4,\n"
            "        \"scheibeId\": 1,\n"
            "        \"serieNumber\": 3,\n"
            "        \"totalRing\": 0.0,\n"
            "        \"totalRing01\": 0.0,\n"
            "        \"treffer\": []\n"
            "      }\n"
            "    ]\n"
            "  }\n"
            "]");
        const QByteArray fromRows = documentOf(storedRows(db));
        if (fromRows != expected)
            qWarning().noquote() << "actual:" << fromRows.toHex();
        QCOMPARE(fromRows, expected);
        QCOMPARE(BackupDocumentWriter::bytes(db), expected);
        // written in pieces, and for a database without results
        QByteArray pieces;
        QCOMPARE(BackupDocumentWriter::write(db, [&](const char *data, qsizetype size) { pieces.append(data, size); }), 2);
        QCOMPARE(pieces, expected);
        QSqlQuery(db.database()).exec(QStringLiteral("DELETE FROM scheiben"));
        QCOMPARE(BackupDocumentWriter::bytes(db), QByteArray("[]"));
    }

    // ZIP payload: entries in result order, data.json last, rewritten paths; a missing file keeps its
    // path and gets no entry; two attachments with the same entry name get distinct ones.
    void zipPayload()
    {
        writeFile(file(QStringLiteral("a/Scheibe.pdf")), "%PDF first");
        writeFile(file(QStringLiteral("b/Scheibe.pdf")), "%PDF second");
        writeFile(file(QStringLiteral("c/scheibe.PDF")), "%PDF third");
        writeFile(file(QStringLiteral("Foto.jpg")), "\xFF\xD8\xFF picture");
        SyncWait::run(app->provider->setDevModeAllowDuplicates(true));
        store(42, file(QStringLiteral("a/Scheibe.pdf")));
        store(42, file(QStringLiteral("b/Scheibe.pdf")));
        store(42, file(QStringLiteral("c/scheibe.PDF")));
        store(43, file(QStringLiteral("fehlt.pdf")));
        store(44, QString());
        store(45, file(QStringLiteral("Foto.jpg")));

        const auto payload = exported(true);
        QVERIFY2(payload.fileName.startsWith(QStringLiteral("ringfolio_export_")) && payload.fileName.endsWith(QStringLiteral(".zip")),
                 qPrintable(payload.fileName));
        const auto entries = ZipFixture::read(payload.bytes);
        QCOMPARE(names(entries), QStringList({"attachments/42_Scheibe.pdf", "attachments/42_Scheibe_2.pdf",
                                              "attachments/42_scheibe_3.PDF", "attachments/45_Foto.jpg", "data.json"}));
        QCOMPARE(entries[0].second, QByteArray("%PDF first"));
        QCOMPARE(entries[1].second, QByteArray("%PDF second"));
        QCOMPARE(entries[2].second, QByteArray("%PDF third"));
        QCOMPARE(entries[3].second, QByteArray("\xFF\xD8\xFF picture"));
        const RecordMap rows = RecordMap::parse(entries.last().second.toStdString());
        QStringList paths;
        for (const RecordMap &row : rows)
            paths << (row["pdfPath"].is_null() ? QStringLiteral("null") : RecordFields::toQString(row["pdfPath"]));
        QCOMPARE(paths, QStringList({"attachments/42_Scheibe.pdf", "attachments/42_Scheibe_2.pdf",
                                     "attachments/42_scheibe_3.PDF", file(QStringLiteral("fehlt.pdf")), "",
                                     "attachments/45_Foto.jpg"}));
        // data.json is, byte for byte, the stored rows with those paths, written as the plain
        // document is (the export streams it from the rows; this oracle dumps the tree).
        RecordMap expected = storedRows(*app->db);
        for (size_t i = 0; i < expected.size(); ++i) {
            if (!paths[i].startsWith(QStringLiteral("attachments/")))
                continue;
            expected[i]["pdfPath"] = paths[i].toStdString();
        }
        QCOMPARE(entries.last().second, documentOf(expected));
        QVERIFY(entries.last().second.startsWith("[\n  {\n    \"id\": "));
    }

    // An attachment that exists but cannot be read fails the whole export.
    void unreadableAttachmentFails()
    {
        QString path = file(QStringLiteral("gesperrt.pdf"));
        writeFile(path, "x");
        QFile::setPermissions(path, QFileDevice::Permissions());
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly)) {
            // With rights that read any file: a file that opens but fails on reading.
            path = QStringLiteral("/proc/self/mem");
            if (!QFileInfo(path).isFile())
                QSKIP("no unreadable file available");
        }
        store(1, path);
        const QString failure = failureOf([&] { exported(true); });
        QVERIFY2(failure.startsWith(QStringLiteral("Exception: Der Anhang ")), qPrintable(failure));
    }

    // Export, then import into an empty database: every value comes back, including a date with six
    // fraction digits, whole Teiler 24 (integer) against 23.5, null positions and a series without shots.
    void roundTrip()
    {
        Scheibe a = makeScheibe(1, QStringLiteral("2024-03-01T14:30:00.123456"));
        a.bestTeiler = 24;
        a.totalRing = 385;
        // The sheet's marks of inner tens on the first series (yes, no, then none given).
        QList<Treffer> marked = makeTreffer(1, 10, false)[0];
        marked[0].innerZehner = true;
        marked[1].innerZehner = false;
        SyncWait::run(app->provider->addScheibe(ResultRecord{a, makeSerien(3), {marked, makeTreffer(1, 10)[0], {}}}));
        Scheibe b = makeScheibe(0, QStringLiteral("2023-12-31T23:59:59.000Z"), QStringLiteral("Ärmel, Jürgen"),
                                QStringLiteral("LP"));
        b.bestTeiler.reset();
        b.shooterClass = QStringLiteral("Herren \"A\"; 1");
        SyncWait::run(app->provider->addScheibe(ResultRecord{b, {}, {}}));
        // Adds up but for its mark: one inner ten marked where none is printed.
        ResultRecord c = oneSeriesResult(3, 20.0, QStringLiteral("2024-06-01T10:00:00.000"));
        c.treffer[0][0].innerZehner = true;
        SyncWait::run(app->provider->addScheibe(c));
        const RecordMap stored = storedRows(*app->db);

        for (bool zip : {false, true}) {
            const auto payload = exported(zip);
            const QString path = file(payload.fileName);
            writeFile(path, payload.bytes);
            TempApp empty;
            SyncWait::run(empty.provider->loadData());
            QCOMPARE(restore(*empty.provider, path), 3);
            const RecordMap back = storedRows(*empty.db);
            QCOMPARE(QString::fromStdString(withoutIds(back).dump()), QString::fromStdString(withoutIds(stored).dump()));
            // The marks stay in this file: a backup carries only the columns every program that
            // restores it knows (others refuse an unknown key), so the restored result without
            // them is checked as one stored before the marks were kept, and passes.
            if (!zip) // the key of the three results only
                QCOMPARE(payload.bytes.count("\"innerZehner\""), 3);
            QVERIFY(back[2]["scheibenId"] == RecordMap(3));
            const std::optional<ResultRecord> restored = empty.db->getResult(back[2]["id"].get<qint64>());
            QVERIFY(restored && !restored->treffer.isEmpty() && !restored->treffer[0].isEmpty());
            QVERIFY(!restored->treffer[0][0].innerZehner);
            QVERIFY(!empty.provider->sumsDisagree(back[2]["id"].get<qint64>()));
            QVERIFY(back[0]["bestTeiler"].is_null());
            QVERIFY(back[1]["bestTeiler"].is_number_integer());
            QVERIFY(back[1]["totalRing"].is_number_float());
            QCOMPARE(back[1]["date"].get<std::string>(), std::string("2024-03-01T14:30:00.123456"));
            QVERIFY(back[1]["serien"][0]["treffer"][0]["posX"].is_null());
            QCOMPARE(back[1]["serien"][2]["treffer"].size(), size_t(0));
        }
    }

    // The attachment comes back into the attachments folder under its entry name; ".ZIP" in
    // capitals is read as a ZIP; a second import replaces instead of doubling, unless duplicates
    // are allowed.
    void zipRestoreAndDuplicates()
    {
        writeFile(file(QStringLiteral("orig/Scheibe.pdf")), "%PDF sheet");
        store(42, file(QStringLiteral("orig/Scheibe.pdf")));
        const auto payload = exported(true);
        const QString path = file(QStringLiteral("Sicherung.ZIP"));
        writeFile(path, payload.bytes);

        TempApp other;
        SyncWait::run(other.provider->loadData());
        QCOMPARE(restore(*other.provider, path), 1);
        const QString restored = QDir(attachmentsDir()).filePath(QStringLiteral("42_Scheibe.pdf"));
        QCOMPARE(readAll(restored), QByteArray("%PDF sheet"));
        QCOMPARE(other.provider->scheiben().first().pdfPath.value_or(QString()), restored);
        QCOMPARE(QDir(files->filePath(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("attachments")}); // no staging folder left behind

        restore(*other.provider, path);
        QCOMPARE(other.provider->scheibenCount(), 1);
        SyncWait::run(other.provider->setDevModeAllowDuplicates(true));
        restore(*other.provider, path);
        QCOMPARE(other.provider->scheibenCount(), 2);
    }

    // Archives that must fail before anything is stored or written: the database keeps its rows and
    // a file of the user's with the same name as an entry keeps its bytes.
    void brokenArchives_data()
    {
        QTest::addColumn<ZipFixture::Entries>("entries");
        QTest::addColumn<QString>("failure");
        const QByteArray evil("overwritten");
        QTest::newRow("no data.json") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil}}
                                      << "FormatException: data.json fehlt im ZIP";
        QTest::newRow("data.json in a folder") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil}, {"x/data.json", "[]"}}
                                               << "FormatException: data.json fehlt im ZIP";
        QTest::newRow("not JSON") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil}, {"data.json", "[{"}}
                                  << "FormatException: Die Sicherung ist kein gültiges JSON.";
        QTest::newRow("object") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil}, {"data.json", "{}"}}
                                << "FormatException: Die Sicherung enthält keine Liste von Ergebnissen";
        QTest::newRow("element not an object") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil}, {"data.json", "[" + rowJson(1, "x") + ", 3]"}}
                                               << "FormatException: Ergebnis 2: Eintrag ist kein Objekt";
        QTest::newRow("pdfPath a number") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil},
                                                                  {"data.json", "[" + rowJson(1, "x").replace("\"x\"", "5") + "]"}}
                                          << "FormatException: Ergebnis 1: Feld „pdfPath“: Text erwartet, Ganzzahl gefunden";
        QTest::newRow("unknown column") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil},
                                                                {"data.json", "[" + rowJson(1, "attachments/1_Scheibe.pdf", ", \"x; DROP\": 1") + "]"}}
                                        << "FormatException: Ergebnis 1: „x; DROP“ ist keine Spalte der Tabelle scheiben";
        QTest::newRow("second row broken") << ZipFixture::Entries{{"attachments/1_Scheibe.pdf", evil},
                                                                   {"data.json", "[" + rowJson(1, "attachments/1_Scheibe.pdf") + ", " + rowJson(2, "y").replace("\"serien\": []", "\"serien\": 1") + "]"}}
                                           << "FormatException: Ergebnis 2: „serien“ fehlt oder ist keine Liste";
        QTest::newRow("too deep") << ZipFixture::Entries{{"data.json", QByteArray(100, '[') + QByteArray(100, ']')}}
                                  << "FormatException: Die Sicherung ist zu tief verschachtelt (mehr als 64 Ebenen).";
    }

    void brokenArchives()
    {
        QFETCH(ZipFixture::Entries, entries);
        QFETCH(QString, failure);
        store(1, std::nullopt);
        const QString mine = QDir(attachmentsDir()).filePath(QStringLiteral("1_Scheibe.pdf"));
        writeFile(mine, "mine");
        const QString path = file(QStringLiteral("kaputt.zip"));
        ZipFixture::write(path, entries);
        QCOMPARE(failedRestore(path), failure);
        QCOMPARE(readAll(mine), QByteArray("mine"));
        QCOMPARE(QDir(attachmentsDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("1_Scheibe.pdf")});
        QCOMPARE(QDir(files->filePath(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("attachments")});
    }

    // Files that are no backup at all.
    void notABackup()
    {
        const QString fake = file(QStringLiteral("fake.zip"));
        writeFile(fake, "no zip here");
        QCOMPARE(failedRestore(fake), QStringLiteral("FormatException: Die Datei ist kein gültiges ZIP-Archiv."));
        const QString json = file(QStringLiteral("export.txt")); // any other extension is read as JSON
        writeFile(json, "{\"a\": 1}");
        QCOMPARE(failedRestore(json), QStringLiteral("FormatException: Die Sicherung enthält keine Liste von Ergebnissen"));
        QVERIFY(failedRestore(file(QStringLiteral("fehlt.json"))).startsWith(QStringLiteral("Exception: Die Datei ")));
    }

    // Entry names: only the last component counts, "." and ".." and folders are skipped, so nothing
    // lands outside the attachments folder.
    void entryNames()
    {
        const QString path = file(QStringLiteral("namen.zip"));
        ZipFixture::write(path, {{"attachments/../../ausbruch.txt", "a"},
                                 {"attachments/sub\\..\\win.txt", "b"},
                                 {"attachments/..", "c"},
                                 {"attachments/.", "d"},
                                 {"attachments/ordner/", ""},
                                 {"anderswo/x.txt", "e"},
                                 {"attachments/x/doppelt.pdf", "first"},
                                 {"attachments/y/doppelt.pdf", "second"},
                                 {"data.json", "[" + rowJson(5, "attachments/../../ausbruch.txt") + "]"}});
        QCOMPARE(restore(*app->provider, path), 1);
        QCOMPARE(QDir(attachmentsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"ausbruch.txt", "doppelt.pdf", "win.txt"}));
        QCOMPARE(readAll(QDir(attachmentsDir()).filePath(QStringLiteral("doppelt.pdf"))), QByteArray("second"));
        QCOMPARE(app->provider->scheiben().first().pdfPath.value_or(QString()),
                 QDir(attachmentsDir()).filePath(QStringLiteral("ausbruch.txt")));
        QVERIFY(!QFile::exists(files->filePath(QStringLiteral("ausbruch.txt"))));
        QVERIFY(!QFile::exists(files->filePath(QStringLiteral("docs/ausbruch.txt"))));
    }

    // A restore keeps a path only for an attachment of the archive or a PDF or picture on this
    // machine; a foreign backup cannot point a result at a key file, a device or the process
    // environment, and a missing entry is no path either. Each dropped path is counted.
    void foreignPathsAreDropped_data()
    {
        QTest::addColumn<bool>("zip");
        QTest::newRow("json") << false;
        QTest::newRow("zip") << true;
    }

    void foreignPathsAreDropped()
    {
        QFETCH(bool, zip);
        const QString pdf = file(QStringLiteral("eigen/Blatt.pdf"));
        const QString png = file(QStringLiteral("eigen/Foto.png"));
        const QString text = file(QStringLiteral("eigen/id_ed25519"));
        writeFile(pdf, "%PDF-1.4 sheet");
        writeFile(png, "\x89PNG\r\n\x1A\n picture");
        writeFile(text, "-----BEGIN OPENSSH PRIVATE KEY-----");
        const QString fifo = file(QStringLiteral("eigen/fifo.pdf"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // path in the backup -> path stored (empty: none)
        const QList<std::pair<QString, QString>> cases{
            {pdf, pdf},
            {png, png},
            {text, {}},
            {fifo, {}},
            {QStringLiteral("/dev/zero"), {}},
            {QStringLiteral("/proc/self/environ"), {}},
            {QStringLiteral("/etc/hostname"), {}},
            {file(QStringLiteral("fehlt.pdf")), {}},
            {QStringLiteral("eigen/Blatt.pdf"), {}}, // relative: depends on where the restore runs
            {QStringLiteral("attachments/nicht_im_archiv.pdf"), {}},
        };
        QByteArray document = "[";
        for (int i = 0; i < cases.size(); ++i)
            document += (i ? ", " : "") + rowJson(i + 1, cases[i].first);
        document += ", " + rowJson(99, QString()) + "]";
        QString path = file(QStringLiteral("fremd.json"));
        if (zip) {
            path = file(QStringLiteral("fremd.zip"));
            ZipFixture::write(path, {{"data.json", document}});
        } else {
            writeFile(path, document);
        }

        const auto summary = SyncWait::run(BackupService::restoreFile(*app->provider, path, attachmentsDir()));
        QCOMPARE(summary.results, int(cases.size()) + 1);
        QCOMPARE(summary.droppedPaths, int(cases.size()) - 2);
        QMap<qint64, QString> stored;
        for (const Scheibe &s : app->provider->scheiben())
            stored.insert(s.scheibenId, s.pdfPath.value_or(QString()));
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY2(stored.value(i + 1) == cases[i].second, qPrintable(cases[i].first + " -> " + stored.value(i + 1)));
        QCOMPARE(stored.value(99), QString()); // an empty path stays empty and is not counted
        QVERIFY(BackupService::droppedPathsNote(summary.droppedPaths).startsWith(QStringLiteral(" (8 Anhänge nicht übernommen")));

        // Nor does the next export ship what such a path named before.
        const auto entries = ZipFixture::read(exported(true).bytes);
        QCOMPARE(names(entries), QStringList({"attachments/1_Blatt.pdf", "attachments/2_Foto.png", "data.json"}));
    }

    // A ZIP export reads only PDFs and pictures: a stored path at a key file or the process
    // environment is left out like a missing file (its path stays, no entry).
    void exportLeavesOutWhatIsNoAttachment()
    {
        const QString text = file(QStringLiteral("id_ed25519"));
        writeFile(text, "-----BEGIN OPENSSH PRIVATE KEY-----");
        store(1, text);
        store(2, QStringLiteral("/proc/self/environ"));
        store(3, QStringLiteral("/dev/zero"));
        const auto entries = ZipFixture::read(exported(true).bytes);
        QCOMPARE(names(entries), QStringList{"data.json"});
        const RecordMap rows = RecordMap::parse(entries.last().second.toStdString());
        QCOMPARE(RecordFields::toQString(rows[0]["pdfPath"]) + RecordFields::toQString(rows[1]["pdfPath"])
                     + RecordFields::toQString(rows[2]["pdfPath"]),
                 text + QStringLiteral("/proc/self/environ/dev/zero"));
    }

    // An attachment of the archive never replaces a file in the attachments folder that another
    // result may show: it takes a free name and its row points there; a byte-identical file is
    // reused instead of copied twice.
    void restoreNeverReplacesAFile()
    {
        const QDir target(attachmentsDir());
        writeFile(target.filePath(QStringLiteral("42_Scheibe.pdf")), "%PDF mine");
        writeFile(target.filePath(QStringLiteral("42_Scheibe_2.pdf")), "%PDF mine too");
        writeFile(target.filePath(QStringLiteral("43_Gleich.pdf")), "%PDF same");
        const QString path = file(QStringLiteral("fremd.zip"));
        ZipFixture::write(path, {{"attachments/42_Scheibe.pdf", "%PDF foreign"},
                                 {"attachments/43_Gleich.pdf", "%PDF same"},
                                 {"data.json", "[" + rowJson(42, "attachments/42_Scheibe.pdf") + ", "
                                                   + rowJson(43, "attachments/43_Gleich.pdf") + "]"}});
        QCOMPARE(restore(*app->provider, path), 2);
        QCOMPARE(readAll(target.filePath(QStringLiteral("42_Scheibe.pdf"))), QByteArray("%PDF mine"));
        QCOMPARE(readAll(target.filePath(QStringLiteral("42_Scheibe_2.pdf"))), QByteArray("%PDF mine too"));
        QCOMPARE(readAll(target.filePath(QStringLiteral("42_Scheibe_3.pdf"))), QByteArray("%PDF foreign"));
        QCOMPARE(target.entryList(QDir::Files | QDir::Hidden).size(), 4);
        QMap<qint64, QString> stored;
        for (const Scheibe &s : app->provider->scheiben())
            stored.insert(s.scheibenId, s.pdfPath.value_or(QString()));
        QCOMPARE(stored.value(42), target.filePath(QStringLiteral("42_Scheibe_3.pdf")));
        QCOMPARE(stored.value(43), target.filePath(QStringLiteral("43_Gleich.pdf")));
    }

    // A file that appears under the chosen name between reading and committing keeps its bytes:
    // the move never replaces.
    void commitNeverReplaces()
    {
        const QString path = file(QStringLiteral("spaet.zip"));
        ZipFixture::write(path, {{"attachments/1_Scheibe.pdf", "%PDF foreign"},
                                 {"data.json", "[" + rowJson(1, "attachments/1_Scheibe.pdf") + "]"}});
        BackupArchive archive = BackupArchive::read(path, attachmentsDir());
        const QString late = QDir(attachmentsDir()).filePath(QStringLiteral("1_Scheibe.pdf"));
        writeFile(late, "%PDF late");
        QVERIFY(failureOf([&] { archive.commitAttachments(); }).startsWith(QStringLiteral("Exception: Der Anhang 1_Scheibe.pdf ")));
        QCOMPARE(readAll(late), QByteArray("%PDF late"));
    }

    // The depth check looks at the structure only: brackets inside texts (also after escaped
    // quotes) do not count, and a document just within the depth parses.
    void depthCountsStructureOnly()
    {
        const QByteArray brackets = "\\\"" + QByteArray(200, '[') + "\\\\";
        const QByteArray document = "[" + rowJson(1, QString()).replace("\"Muster, Max\"", "\"" + brackets + "\"") + "]";
        const RecordMap rows = BackupArchive::parseDocument(document);
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(RecordFields::toQString(rows[0]["shooterName"]), QStringLiteral("\"") + QString(200, '[') + QStringLiteral("\\"));
        QCOMPARE(BackupArchive::parseDocument("[{\"x\": " + QByteArray(62, '[') + QByteArray(62, ']') + "}]").size(), size_t(1));
        QCOMPARE(failureOf([] { BackupArchive::parseDocument(QByteArray(65, '[') + QByteArray(65, ']')); }),
                 QStringLiteral("FormatException: Die Sicherung ist zu tief verschachtelt (mehr als 64 Ebenen)."));
    }

    // Limits are checked on the bytes really extracted, with a clear message, before anything is kept.
    void limits_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("failure");
        QTest::newRow("entries") << 0 << "FormatException: Das ZIP-Archiv hat zu viele Einträge (mehr als 4).";
        QTest::newRow("entry size") << 1 << "FormatException: Der Eintrag „attachments/gross.bin“ im ZIP-Archiv ist zu groß (mehr als 1 MiB).";
        QTest::newRow("total size") << 2 << "FormatException: Das ZIP-Archiv ist entpackt zu groß (mehr als 2 MiB).";
        QTest::newRow("data.json size") << 3 << "FormatException: Die Sicherung ist zu groß (mehr als 1 MiB).";
        QTest::newRow("json file size") << 4 << "FormatException: Die Sicherung ist zu groß (mehr als 1 MiB).";
    }

    void limits()
    {
        QFETCH(int, which);
        QFETCH(QString, failure);
        BackupArchive::Limits limits;
        limits.maxEntries = 4;
        limits.maxEntryBytes = 1 << 20;
        limits.maxTotalBytes = 2 << 20;
        limits.maxDocumentBytes = 1 << 20;
        const QByteArray data = "[" + rowJson(1, "attachments/a.bin") + "]";
        QByteArray bigDocument = "[" + rowJson(1, "attachments/a.bin");
        while (bigDocument.size() <= (1 << 20))
            bigDocument += ", " + rowJson(1, "attachments/a.bin");
        bigDocument += "]";
        ZipFixture::Entries entries;
        if (which == 0)
            entries = {{"attachments/a.bin", "a"}, {"attachments/b.bin", "b"}, {"attachments/c.bin", "c"},
                       {"attachments/d.bin", "d"}, {"data.json", data}};
        else if (which == 1)
            entries = {{"data.json", data}, {"attachments/gross.bin", QByteArray((1 << 20) + 1, 'z')}};
        else if (which == 2)
            entries = {{"data.json", data}, {"attachments/a.bin", QByteArray(900 << 10, 'a')},
                       {"attachments/b.bin", QByteArray(900 << 10, 'b')}, {"attachments/c.bin", QByteArray(900 << 10, 'c')}};
        else if (which == 3) {
            limits.maxEntryBytes = 2 << 20; // the document's own cap is the smaller one
            entries = {{"attachments/a.bin", "a"}, {"data.json", bigDocument}};
        }
        QString path = file(QStringLiteral("bombe.zip"));
        if (which == 4) {
            path = file(QStringLiteral("gross.json"));
            writeFile(path, bigDocument);
        } else {
            ZipFixture::write(path, entries);
        }
        QCOMPARE(failureOf([&] { BackupArchive::read(path, attachmentsDir(), limits); }), failure);
        QVERIFY(!QFileInfo::exists(attachmentsDir()));
        QCOMPARE(QDir(files->filePath(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
    // The application's own backup of 10,000 results, each with its sheet, comes back: the bound on
    // entries leaves room for the document beside the attachments.
    void tenThousandAttachmentsAndTheDocument()
    {
        ZipFixture::Entries entries;
        for (int i = 0; i < 10000; ++i)
            entries.append({QStringLiteral("attachments/%1.pdf").arg(i), "%PDF"});
        entries.append({QStringLiteral("data.json"), "[]"});
        const QString path = file(QStringLiteral("Sicherung.zip"));
        ZipFixture::write(path, entries);
        QCOMPARE(failureOf([&] { BackupArchive::read(path, attachmentsDir()); }), QStringLiteral("(no failure)"));
        entries.append({QStringLiteral("attachments/zu-viel.pdf"), "%PDF"});
        ZipFixture::write(path, entries);
        QCOMPARE(failureOf([&] { BackupArchive::read(path, attachmentsDir()); }),
                 QStringLiteral("FormatException: Das ZIP-Archiv hat zu viele Einträge (mehr als 10001)."));
    }

    // Every export form and the restore report how far they have come, from the thread doing the
    // work: the share only grows, is seen between the ends, and ends at the whole.
    void progressGrowsToTheWhole()
    {
        QList<ResultRecord> records;
        for (int i = 0; i < 300; ++i) {
            const QString pdf = file(QStringLiteral("orig/%1.pdf").arg(i));
            writeFile(pdf, "%PDF " + QByteArray::number(i));
            Scheibe s = makeScheibe(1000 + i);
            s.pdfPath = pdf;
            s.seriesCount = 4;
            records.append({s, makeSerien(4), makeTreffer(4, 10)});
        }
        SyncWait::run(app->provider->addResults(records, {}));

        std::mutex mutex;
        QList<double> shares;
        const WorkProgress::Report report = [&](qint64 done, qint64 total) {
            const std::lock_guard lock(mutex);
            shares.append(double(done) / double(total));
        };
        const auto check = [&](const char *what) {
            const std::lock_guard lock(mutex);
            QVERIFY2(!shares.isEmpty(), what);
            QVERIFY2(std::is_sorted(shares.cbegin(), shares.cend()), what);
            QVERIFY2(std::any_of(shares.cbegin(), shares.cend(), [](double x) { return x > 0 && x < 1; }), what);
            QVERIFY2(shares.last() == 1.0, what);
            shares.clear();
        };

        const auto zip = SyncWait::run(BackupService::buildExport(*app->provider, true, report));
        check("ZIP");
        SyncWait::run(BackupService::buildExport(*app->provider, false, report));
        check("JSON");
        SyncWait::run(BackupService::buildCsv(*app->provider, true, report));
        check("CSV");
        const QString path = file(QStringLiteral("Sicherung.zip"));
        SyncWait::run(BackupService::writeFile(path, zip.bytes, report));
        QCOMPARE(readAll(path), zip.bytes);
        {
            const std::lock_guard lock(mutex);
            QCOMPARE(shares.last(), 1.0); // one piece: no share between the ends
            shares.clear();
        }

        TempApp other;
        SyncWait::run(other.provider->loadData());
        const auto summary =
            SyncWait::run(BackupService::restoreFile(*other.provider, path, attachmentsDir(), report));
        QCOMPARE(summary.results, 300);
        QCOMPARE(other.provider->scheibenCount(), 300);
        check("restore");
    }
};

QTEST_GUILESS_MAIN(TestBackupArchive)
#include "tst_backup_archive.moc"
