// ringfolio-cli export, restore and csv as a child process with its own home folder.

#include "database/database_helper.h"
#include "services/backup_rows.h"
#include "record_builders.h"
#include "test_support.h"
#include "tool_run.h"
#include "zip_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// All slots share one temporary home folder and run in declaration order. initTestCase fills
// quelle.db, which roundTrip, csv and failures read, so the slots depend on it having run first.
class TestCliBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Resolves a name against the temporary home, so "orig/Scheibe.pdf" becomes that file under
    // the home folder.
    QString path(const QString &name) const { return m_home.filePath(name); }

    ToolRun cli(const QString &db, const QStringList &args)
    {
        // Every call puts --db and the named database in the home folder ahead of the given
        // arguments. It also passes the home folder path to runTool.
        return runTool(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), path(db)} + args,
                       m_home.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The orig folder must exist before the sheet is created, or the open below fails.
        QDir().mkpath(path(QStringLiteral("orig")));
        QFile sheet(path(QStringLiteral("orig/Scheibe.pdf")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        // roundTrip compares these exact bytes with the restored attachment.
        sheet.write("%PDF-1.4 sheet");
        sheet.close();
        // The first row has one series with one shot, a null posY, and a pdfPath pointing at the
        // sheet. The second row has no series, a null bestTeiler and pdfPath, and the shooter name
        // "=1+1", which csv expects to come out with a leading apostrophe.
        const std::string rows = QStringLiteral(R"([
          {"scheibenId": 42, "shooterName": "Ärmel, Jürgen", "discipline": "LG", "shooterClass": "",
           "date": "2024-03-01T14:30:00.123456", "totalRing": 385.0, "totalRing01": 401.2, "innerZehner": 12,
           "bestTeiler": 24, "seriesCount": 1, "pdfPath": "%1", "targetType": "lg", "scoringFormat": "zehntel",
           "serien": [{"serieNumber": 1, "totalRing": 96.0, "totalRing01": 100.1, "treffer": [
             {"shotNumber": 1, "ring": 10.0, "ring01": 10.4, "posX": -12.5, "posY": null}]}]},
          {"scheibenId": 43, "shooterName": "=1+1", "discipline": "LP", "shooterClass": "Herren",
           "date": "2024-04-01T10:00:00.000", "totalRing": 370.0, "totalRing01": 380.0, "innerZehner": 3,
           "bestTeiler": null, "seriesCount": 0, "pdfPath": null, "targetType": "lp", "scoringFormat": "ring",
           "serien": []}])")
                                     .arg(path(QStringLiteral("orig/Scheibe.pdf")))
                                     .toStdString();
        DatabaseHelper db(path(QStringLiteral("quelle.db")));
        // readRows turns the parsed JSON into rows, and importAll stores them in quelle.db for the
        // later slots.
        db.importAll(BackupRows::readRows(RecordMap::parse(rows)), false);
    }

    // Export with attachments, restore into an empty database: the rows, the shot and the sheet
    // come back; the JSON export of both databases agrees apart from ids and the restored path.
    void roundTrip()
    {
        const ToolRun exported = cli(QStringLiteral("quelle.db"), {QStringLiteral("export"), QStringLiteral("--attachments"), path(QStringLiteral("s.zip"))});
        QCOMPARE(exported.err, QString());
        QCOMPARE(exported.exitCode, 0);
        // The count of 2 on stdout matches the two rows stored in initTestCase.
        QCOMPARE(exported.out, QByteArray("2 Ergebnisse exportiert\n"));

        const ToolRun restored = cli(QStringLiteral("ziel.db"), {QStringLiteral("restore"), path(QStringLiteral("s.zip"))});
        QCOMPARE(restored.err, QString());
        QCOMPARE(restored.out, QByteArray("2 Ergebnisse importiert\n"));
        // The restored sheet lands under Documents/Ringfolio/attachments in the home folder. Its
        // name is the scheibenId 42, an underscore, and the original file name.
        const QString sheet = path(QStringLiteral("Documents/Ringfolio/attachments/42_Scheibe.pdf"));
        QFile file(sheet);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4 sheet"));

        // "-" as the target sends the JSON export to stdout, which both databases are then parsed
        // from.
        const ToolRun a = cli(QStringLiteral("quelle.db"), {QStringLiteral("export"), QStringLiteral("-")});
        const ToolRun b = cli(QStringLiteral("ziel.db"), {QStringLiteral("export"), QStringLiteral("-")});
        QCOMPARE(a.exitCode, 0);
        RecordMap left = RecordMap::parse(a.out.toStdString());
        RecordMap right = RecordMap::parse(b.out.toStdString());
        // This check runs before the paths are erased: the restored row must point at the restored
        // copy, not at the orig folder.
        QCOMPARE(QString::fromStdString(right[0]["pdfPath"].get<std::string>()), sheet);
        // With ids and pdfPath removed, every remaining field must agree. The dumps are compared
        // as text, so field and row order count too.
        for (RecordMap *rows : {&left, &right}) {
            *rows = withoutIds(*rows);
            for (RecordMap &row : *rows)
                row.erase("pdfPath");
        }
        QCOMPARE(QString::fromStdString(right.dump()), QString::fromStdString(left.dump()));
        // The export is indented by two spaces per level and starts each row with its id; the
        // first row gets id 1.
        QVERIFY(a.out.startsWith("[\n  {\n    \"id\": 1,\n"));
    }

    // A foreign backup cannot point a result at a file of this machine that is no attachment:
    // restore stores the path as absent and says so, and the next export with attachments ships
    // nothing of it.
    void foreignPathsNeverReachAnExport()
    {
        // This file sits in the home folder but is not part of any backup, so restore must not
        // accept it as an attachment.
        QFile secret(path(QStringLiteral("geheim.txt")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("host and keys");
        secret.close();
        const QString row = QStringLiteral(R"({"scheibenId": %1, "shooterName": "X", "discipline": "LG", "shooterClass": "",
           "date": "2024-03-01T14:30:00.000", "totalRing": 385.0, "totalRing01": 401.2, "innerZehner": 12,
           "bestTeiler": 24, "seriesCount": 0, "pdfPath": "%2", "targetType": "lg", "scoringFormat": "zehntel",
           "serien": []})");
        QFile backup(path(QStringLiteral("fremd.json")));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        // The three rows point at the home-folder text file, at /proc/self/environ, and at the PDF
        // in orig.
        backup.write(("[" + row.arg(1).arg(path(QStringLiteral("geheim.txt"))) + ", "
                      + row.arg(2).arg(QStringLiteral("/proc/self/environ")) + ", "
                      + row.arg(3).arg(path(QStringLiteral("orig/Scheibe.pdf"))) + "]")
                         .toUtf8());
        backup.close();
        const ToolRun restored = cli(QStringLiteral("fremd.db"), {QStringLiteral("restore"), backup.fileName()});
        QCOMPARE(restored.err, QString());
        // The two dropped paths are counted in the message, yet all three results are still
        // imported.
        QCOMPARE(restored.out, QByteArray("3 Ergebnisse importiert (2 Anhänge nicht übernommen: keine Datei der "
                                          "Sicherung und kein PDF oder Bild)\n"));
        const ToolRun exported = cli(QStringLiteral("fremd.db"), {QStringLiteral("export"), QStringLiteral("--attachments"),
                                                              path(QStringLiteral("fremd.zip"))});
        QCOMPARE(exported.exitCode, 0);
        QFile zip(path(QStringLiteral("fremd.zip")));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        QStringList names;
        for (const auto &entry : ZipFixture::read(zip.readAll()))
            names << entry.first;
        // Only result 3's PDF is shipped, prefixed with its scheibenId, followed by data.json.
        QCOMPARE(names, QStringList({QStringLiteral("attachments/3_Scheibe.pdf"), QStringLiteral("data.json")}));
    }

    void csv()
    {
        const ToolRun results = cli(QStringLiteral("quelle.db"), {QStringLiteral("csv"), QStringLiteral("-")});
        QCOMPARE(results.exitCode, 0);
        // The CSV starts with a UTF-8 byte order mark and uses semicolons as separators.
        QVERIFY(results.out.startsWith("\xEF\xBB\xBF" "Datum;Schütze;"));
        // Dates are written as dd.MM.yyyy HH:mm and decimals use a comma. 385.0 prints as 385, and
        // the row with one series ends with that series' 100,1.
        QVERIFY(results.out.contains("\r\n01.03.2024 14:30;Ärmel, Jürgen;;LG;zehntel;385;401,2;12;24;1;100,1\r\n"));
        // The apostrophe before =1+1 comes from the exporter. The null bestTeiler is an empty
        // field, and the row ends at the series count 0 because there is no series.
        QVERIFY(results.out.contains("\r\n01.04.2024 10:00;'=1+1;Herren;LP;ring;370;380;3;;0\r\n"));

        const ToolRun shots = cli(QStringLiteral("quelle.db"), {QStringLiteral("csv"), QStringLiteral("--shots"), path(QStringLiteral("s.csv"))});
        QCOMPARE(shots.exitCode, 0);
        QFile file(path(QStringLiteral("s.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // --shots writes one line per shot. The null posY leaves the last field empty, and -12.5
        // becomes -12,5.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF" "Datum;Schütze;Disziplin;Serie;Schuss;Ring;Zehntel;X;Y\r\n"
                                            "01.03.2024 14:30;Ärmel, Jürgen;LG;1;1;10;10,4;-12,5;\r\n"));
    }

    // Failures: the screen's texts on stderr and exit 1; usage errors exit 2.
    void failures()
    {
        // This zip holds an attachment but no data.json, so restore must fail.
        ZipFixture::write(path(QStringLiteral("leer.zip")), {{"attachments/x.pdf", "x"}});
        const ToolRun broken = cli(QStringLiteral("ziel2.db"), {QStringLiteral("restore"), path(QStringLiteral("leer.zip"))});
        QCOMPARE(broken.exitCode, 1);
        QCOMPARE(broken.err, QStringLiteral("Import fehlgeschlagen: data.json fehlt im ZIP\n"));
        // The failed restore must leave no attachment extracted into the home folder.
        QVERIFY(!QFile::exists(path(QStringLiteral("Documents/Ringfolio/attachments/x.pdf"))));

        // The parent folders do not exist, so saving fails with exit 1 instead of creating them.
        const ToolRun unwritable = cli(QStringLiteral("quelle.db"), {QStringLiteral("export"), path(QStringLiteral("fehlt/ordner/s.json"))});
        QCOMPARE(unwritable.exitCode, 1);
        QVERIFY2(unwritable.err.startsWith(QStringLiteral("Speichern fehlgeschlagen: Die Datei ")), qPrintable(unwritable.err));

        // --attachments with stdout as the target, and restore without a file, are usage errors
        // and exit with 2.
        QCOMPARE(cli(QStringLiteral("quelle.db"), {QStringLiteral("export"), QStringLiteral("--attachments"), QStringLiteral("-")}).exitCode, 2);
        QCOMPARE(cli(QStringLiteral("quelle.db"), {QStringLiteral("restore")}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
