// ringfolio-cli parse and import as a child process with its own home folder (preferences, no
// keyring), on the sample sheets and on sheets written by the fixture writer.

#include "database/database_helper.h"
#include "record_builders.h"
#include "sheet_pdf_writer.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCliSheet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString dbPath() const { return m_home.filePath(QStringLiteral("ringfolio.db")); }
    QString sample(const QString &name) const { return QDir(TestSupport::samplesDir()).filePath(name); }

    Run cli(const QStringList &args, const QString &workingDirectory = {})
    {
        return cliOn(dbPath(), args, workingDirectory);
    }

    // On the database at path, with the same home folder.
    Run cliOn(const QString &path, const QStringList &args, const QString &workingDirectory = {})
    {
        QProcess process;
        process.setWorkingDirectory(workingDirectory);
        process.setProcessEnvironment(TestSupport::isolatedEnvironment(m_home.path()));
        process.start(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), path} + args);
        if (!process.waitForFinished(60'000))
            qFatal("ringfolio-cli did not finish");
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QStringList listed()
    {
        const Run run = cli({QStringLiteral("list")});
        return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    // parse prints the result with its keys in a fixed order and stores nothing.
    void parse()
    {
        const Run run = cli({QStringLiteral("parse"), sample(QStringLiteral("lg_bezier_zehntel.pdf"))});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(json.keys().size(), 12);
        QStringList order;
        static const QRegularExpression topKey(QStringLiteral(R"re(^  "(\w+)":)re"), QRegularExpression::MultilineOption);
        for (auto it = topKey.globalMatch(run.out); it.hasNext();)
            order.append(it.next().captured(1));
        QCOMPARE(order, QStringList({"scheibenId", "discipline", "shooterClass", "shooterName", "date", "totalRing",
                                     "totalRing01", "innerZehner", "bestTeiler", "targetType", "scoringFormat", "serien"}));
        QCOMPARE(json.value("scheibenId").toInteger(), 3712981274);
        QCOMPARE(json.value("date").toString(), QStringLiteral("2024-03-01T14:30:00.000"));
        QCOMPARE(json.value("scoringFormat").toString(), QStringLiteral("zehntel"));
        const QJsonObject shot = json.value("serien").toArray().at(0).toObject().value("shots").toArray().at(0).toObject();
        QCOMPARE(shot.keys(), QStringList({"ring", "ring01", "x", "y"}));
        QVERIFY(shot.value("x").isDouble());
        QVERIFY(!QFile::exists(dbPath()));

        const Run missing = cli({QStringLiteral("parse"), m_home.filePath(QStringLiteral("fehlt.pdf"))});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.out.isEmpty());
        QVERIFY(missing.err.startsWith(QLatin1String("Fehler: Die Datei gibt es nicht: ")));
    }

    // import stores each file as the application does: a sheet imported again replaces the first
    // import, two different sheets without document id both stay, and a failing file is reported
    // without stopping the others; with devModeAllowDuplicates on, a second import adds a result.
    void import()
    {
        const QString lg = sample(QStringLiteral("lg_matrix_ring.pdf"));
        const QString missing = m_home.filePath(QStringLiteral("fehlt.pdf"));
        Run run = cli({QStringLiteral("import"), lg, missing, sample(QStringLiteral("lp_matrix_zehntel.pdf"))});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.count(QStringLiteral(": gespeichert als Eintrag ")), 2);
        QVERIFY(run.err.startsWith(missing + QStringLiteral(": Fehler: Die Datei gibt es nicht: ")));
        QCOMPARE(listed().size(), 2);

        run = cli({QStringLiteral("import"), lg});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listed().size(), 2);
        QVERIFY(listed().contains(QStringLiteral("01.03.2024 14:30\tLG 40 Schuss\tMustermann, Max\t376 (395.9)")));

        for (const auto &[name, values] : {std::pair{QStringLiteral("a.pdf"), QList<double>{9.5, 10.1}},
                                           std::pair{QStringLiteral("b.pdf"), QList<double>{8.5, 10.4}}}) {
            QStringList text = TestSupport::SheetPdfWriter::sheetText({values}, true, QStringLiteral("LG Auflage"));
            text.removeIf([](const QString &line) { return line.startsWith(QLatin1String("ID:")); });
            QVERIFY(TestSupport::SheetPdfWriter().textLines(text).save(m_home.filePath(name)));
        }
        // Relative paths are stored as full paths, so that a later re-import finds the files.
        run = cli({QStringLiteral("import"), QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(listed().size(), 4);
        {
            DatabaseHelper db(dbPath());
            QStringList paths;
            for (const Scheibe &s : db.getAllScheiben())
                paths.append(s.pdfPath.value_or(QString()));
            QVERIFY(paths.contains(m_home.filePath(QStringLiteral("a.pdf"))));
            QVERIFY(paths.contains(m_home.filePath(QStringLiteral("b.pdf"))));
        }

        QSettings preferences(m_home.filePath(QStringLiteral("config/Ringfolio/Ringfolio.conf")), QSettings::IniFormat);
        preferences.setValue(QStringLiteral("devModeAllowDuplicates"), true);
        preferences.sync();
        QCOMPARE(cli({QStringLiteral("import"), lg}).exitCode, 0);
        QCOMPARE(listed().size(), 5);
    }
    // info counts in SQL, and import does not read the stored list before it stores: a row that
    // the list cannot read shows no warning there, while list still reports it.
    void infoAndImportLeaveTheListUnread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("counted.db"));
        const auto run = [&](const QStringList &args) { return cliOn(path, args); };
        Run imported = run({QStringLiteral("import"), sample(QStringLiteral("lg_matrix_ring.pdf"))});
        QCOMPARE(imported.exitCode, 0);
        {
            DatabaseHelper db(path);
            QSqlQuery q(db.database());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO scheiben (scheibenId, shooterName, discipline, date, totalRing, "
                                          "totalRing01) VALUES (9, 'Alt, Anna', 'LP', 'gestern', 360, 370)")));
        }
        const Run info = run({QStringLiteral("info")});
        QCOMPARE(info.exitCode, 0);
        QCOMPARE(info.out, QStringLiteral("Datenbank:\t%1\nSchemaversion:\t4\nErgebnisse:\t2\nSerien:\t4\nSchüsse:\t40\n")
                               .arg(path));
        QVERIFY2(info.err.isEmpty(), qPrintable(info.err));

        const QString missing = dir.filePath(QStringLiteral("fehlt.pdf"));
        imported = run({QStringLiteral("import"), missing});
        QCOMPARE(imported.exitCode, 1);
        QVERIFY2(imported.err.startsWith(missing + QStringLiteral(": Fehler: ")) && imported.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(imported.err));
        const Run list = run({QStringLiteral("list")});
        QCOMPARE(list.out.count(QLatin1Char('\n')), 1);
        QVERIFY(list.err.contains(QStringLiteral("1 Eintrag konnte nicht gelesen werden")));
    }

    // check lists the stored results whose printed sums disagree, one line each with its lines,
    // and exits 1 when any does: the sample sheets add up; a result stored without a kept outcome
    // (as an earlier version stored it) is checked when read.
    void check()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("check.db"));
        const auto run = [&](const QStringList &args) { return cliOn(path, args); };
        const Run imported = run({QStringLiteral("import"), sample(QStringLiteral("lg_bezier_zehntel.pdf")),
                                  sample(QStringLiteral("lg_matrix_ring.pdf")), sample(QStringLiteral("lp_matrix_zehntel.pdf"))});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        Run checked = run({QStringLiteral("check")});
        QCOMPARE(checked.out, QString());
        QCOMPARE(checked.exitCode, 0);

        qint64 id = 0;
        {
            ResultRecord r = TestSupport::oneSeriesResult(99, 20.1, QStringLiteral("2024-03-02T09:15:00.000"),
                                                          QStringLiteral("LP 0.1"));
            r.scheibe.shooterName = QStringLiteral("Alt, Anna");
            r.scheibe.seriesCount = 2;
            DatabaseHelper db(path);
            id = db.insertResult(r, false).id;
        }
        checked = run({QStringLiteral("check")});
        QCOMPARE(checked.out, QStringLiteral("%1\t02.03.2024 09:15\tAlt, Anna\tLP 0.1"
                                             "\tSummen stimmen nicht: Serie 1 ergibt 20.0, gedruckt 20.1"
                                             "\tSerienzahl stimmt nicht: 1 Serie vorhanden, gedruckt 2\n")
                                  .arg(id));
        QCOMPARE(checked.exitCode, 1);
        QVERIFY2(checked.err.isEmpty(), qPrintable(checked.err));
    }

    // A sheet whose drawing cannot be read is stored without positions, and the line says so.
    void importWithoutPositions()
    {
        const QString path = m_home.filePath(QStringLiteral("plain.pdf"));
        const QList<ShotCoordinate> positions{{100, 100}, {-50, 20}, {0, 300}, {40, -40}, {-200, -5}, {77, 66}};
        QVERIFY(TestSupport::SheetPdfWriter()
                    .textLines(TestSupport::SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG"),
                                                                      QStringLiteral("77aa")))
                    .drawing(TestSupport::SheetDrawing::matrixSheet(positions).text(), false)
                    .save(path));
        const Run run = cli({QStringLiteral("import"), path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.trimmed().endsWith(
                     QStringLiteral(" (ohne Trefferlagen: die Zeichnung der Scheibe ist nicht lesbar)")),
                 qPrintable(run.out));
    }

    // A sheet whose name is not UTF-8 (Latin-1 "Ergebnis_ä.pdf"), given on the command line as
    // the shell passes it: parse reads it, import stores it and keeps a copy under a UTF-8 name in
    // the attachments folder, the stored result reads back with that copy; a missing such file is
    // named in the error; other commands refuse an argument that is not UTF-8.
    void nativeFileNames()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QFile sample(this->sample(QStringLiteral("lg_matrix_ring.pdf")));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        QVERIFY(TestSupport::writeNativeFile(folder + '/' + TestSupport::latin1SheetName(), sample.readAll()));
        const QString db = dir.filePath(QStringLiteral("native.db"));
        // QProcess passes arguments as UTF-8 text; the shell's printf writes the byte 0xE4 itself.
        const auto run = [&](const QString &command, const QString &fileName) {
            QProcess process;
            process.setProcessEnvironment(TestSupport::isolatedEnvironment(m_home.path()));
            process.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral(R"sh(exec "$0" --db "$1" "$2" "$(printf '%s/' "$3"; printf "$4")")sh"),
                           QStringLiteral(RINGFOLIO_CLI_PATH), db, command, dir.path(), fileName});
            if (!process.waitForFinished(60'000))
                qFatal("ringfolio-cli did not finish");
            return Run{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
        };
        const QString shown = dir.filePath(QStringLiteral("Ergebnis_\uFFFD.pdf"));

        Run parsed = run(QStringLiteral("parse"), QStringLiteral("Ergebnis_\\344.pdf"));
        QVERIFY2(parsed.exitCode == 0, qPrintable(parsed.err));
        QCOMPARE(QJsonDocument::fromJson(parsed.out.toUtf8()).object().value("totalRing").toInt(), 376);

        const Run imported = run(QStringLiteral("import"), QStringLiteral("Ergebnis_\\344.pdf"));
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        const QString copy = QDir(m_home.path()).filePath(QStringLiteral("Documents/Ringfolio/attachments/Ergebnis__.pdf"));
        QCOMPARE(imported.out.trimmed(),
                 shown + QStringLiteral(": gespeichert als Eintrag 1 (Dateiname nicht UTF-8, gespeichert als Kopie: ")
                     + copy + QStringLiteral(")"));
        QVERIFY(QFileInfo(copy).isFile());
        {
            DatabaseHelper helper(db);
            const QList<Scheibe> stored = helper.getAllScheiben().toList();
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored.first().pdfPath, std::optional<QString>(copy));
        }
        QVERIFY(QFile::remove(copy));

        const Run missing = run(QStringLiteral("parse"), QStringLiteral("fehlt_\\344.pdf"));
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.err.trimmed(), QStringLiteral("Fehler: Die Datei gibt es nicht: ")
                                            + dir.filePath(QStringLiteral("fehlt_\uFFFD.pdf")));

        const Run refused = run(QStringLiteral("export"), QStringLiteral("Sicherung_\\344.json"));
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(refused.err.trimmed(), QStringLiteral("Das Argument ist kein gültiger UTF-8-Text: ")
                                            + dir.filePath(QStringLiteral("Sicherung_\uFFFD.json")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Sicherung_\uFFFD.json"))));
        QVERIFY(::access((folder + "/Sicherung_\xe4.json").constData(), F_OK) != 0);
        // QTemporaryDir cannot name the sheet either.
        QCOMPARE(::unlink((folder + '/' + TestSupport::latin1SheetName()).constData()), 0);
    }

    // kill -9 in the middle of a batch import, at several points: every result in the database is
    // whole (all its series, all their shots) or absent, and the file is sound.
    void killedBatchImport_data()
    {
        QTest::addColumn<int>("linesBeforeKill");
        QTest::newRow("at once") << 0;
        QTest::newRow("after the first result") << 1;
        QTest::newRow("after four") << 4;
        QTest::newRow("after nine") << 9;
    }

    void killedBatchImport()
    {
        QFETCH(int, linesBeforeKill);
        QTemporaryDir dir;
        QList<QList<double>> series(4, QList<double>{9.5, 10.1, 9.9, 10.0, 8.7, 9.3, 10.4, 9.8, 9.6, 10.2});
        QList<ShotCoordinate> positions;
        for (int i = 0; i < 40; ++i)
            positions.append({double(i * 37 % 900 - 450), double(i * 53 % 900 - 450)});
        QStringList files;
        for (int i = 0; i < 12; ++i) {
            const QString path = dir.filePath(QStringLiteral("sheet%1.pdf").arg(i));
            QVERIFY(TestSupport::SheetPdfWriter()
                        .textLines(TestSupport::SheetPdfWriter::sheetText(series, true, QStringLiteral("LG 40"),
                                                                          QString::number(0x5000 + i, 16)))
                        .drawing(TestSupport::SheetDrawing::matrixSheet(positions))
                        .save(path));
            files << path;
        }
        const QString db = dir.filePath(QStringLiteral("killed.db"));
        QProcess process;
        process.setProcessEnvironment(TestSupport::isolatedEnvironment(m_home.path()));
        process.start(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), db, QStringLiteral("import")} + files);
        QVERIFY(process.waitForStarted());
        QByteArray out;
        while (out.count('\n') < linesBeforeKill && process.state() == QProcess::Running) {
            process.waitForReadyRead(10'000);
            out += process.readAllStandardOutput();
        }
        process.kill();
        QVERIFY(process.waitForFinished());

        if (!QFile::exists(db))
            return; // killed before the database was created
        DatabaseHelper helper(db);
        QSqlQuery check(helper.database());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        const QList<Scheibe> stored = helper.getAllScheiben().toList();
        QVERIFY(stored.size() >= linesBeforeKill);
        for (const Scheibe &s : stored) {
            QCOMPARE(s.seriesCount, 4);
            const std::optional<ResultRecord> record = helper.getResult(*s.id);
            QVERIFY(record);
            QCOMPARE(record->serien.size(), 4);
            for (const QList<Treffer> &shots : record->treffer)
                QCOMPARE(shots.size(), 10);
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSheet)
#include "tst_cli_sheet.moc"
