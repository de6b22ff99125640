// ringfolio-cli print as a child process with its own home folder: one result to a named file, or
// every result of the stored list filters into a folder; existing files are kept; errors and
// exit codes as the other commands have them.

#include "database/database_helper.h"
#include "pdf_pages.h"
#include "record_builders.h"
#include "tool_run.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

class TestCliPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_runtime; // the session's runtime folder a desktop login provides
    QList<qint64> m_ids;

    QString path(const QString &name) const { return m_home.filePath(name); }

    ToolRun cli(const QStringList &args)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        return runTool(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), path(QStringLiteral("r.db"))} + args,
                       m_home.path(), env);
    }

    void setFilter(const QString &discipline)
    {
        QSettings preferences(path(QStringLiteral("config/Ringfolio/Ringfolio.conf")), QSettings::IniFormat);
        if (discipline.isEmpty())
            preferences.remove(QStringLiteral("filterDiscipline"));
        else
            preferences.setValue(QStringLiteral("filterDiscipline"), discipline);
        preferences.sync();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DatabaseHelper db(path(QStringLiteral("r.db")));
        const struct
        {
            qint64 scheibenId;
            const char *shooter;
            const char *discipline;
        } results[] = {{1, "Ärmel, Jürgen", "LG"}, {2, "Muster/Max", "LG"}, {3, "Pistole, Paula", "LP"}};
        for (const auto &r : results) {
            ResultRecord record;
            record.scheibe = makeScheibe(r.scheibenId, QStringLiteral("2024-03-0%1T14:30:00.000").arg(r.scheibenId),
                                         QString::fromUtf8(r.shooter), QString::fromUtf8(r.discipline));
            record.serien = makeSerien(2);
            record.treffer = makeTreffer(2, 10, true);
            m_ids << db.insertResult(record, false).id;
        }
    }

    void init() { setFilter({}); }

    // One result to a named file: exit 0, a line on stdout, an A4 PDF with the shooter and total.
    // The same file again is refused with exit 1 and left as it was; --overwrite replaces it.
    void oneResult()
    {
        const QString target = path(QStringLiteral("blatt.pdf"));
        const ToolRun run = cli({QStringLiteral("print"), QString::number(m_ids[0]), target});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out), target + QStringLiteral(": gespeichert (1 Seite)\n"));
        const PdfPages pdf = readPdfFile(target);
        QCOMPARE(pdf.count(), 1);
        QCOMPARE(qRound(pdf.sizes[0].width()), 595);
        QCOMPARE(qRound(pdf.sizes[0].height()), 842);
        QVERIFY(pdf.texts[0].contains(QStringLiteral("Ärmel, Jürgen")));
        QVERIFY(pdf.texts[0].contains(QStringLiteral("401.2 (385)")));

        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        const ToolRun again = cli({QStringLiteral("print"), QString::number(m_ids[0]), target});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.err, QStringLiteral("Fehler: Die Datei %1 gibt es bereits (--overwrite ersetzt sie).\n").arg(target));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("mine"));
        file.close();

        const ToolRun replaced = cli({QStringLiteral("print"), QStringLiteral("--overwrite"), QString::number(m_ids[2]), target});
        QCOMPARE(replaced.exitCode, 0);
        QVERIFY(readPdfFile(target).allText().contains(QStringLiteral("Pistole, Paula")));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown id") << QStringList{"print", "999", "x.pdf"} << 1
                                    << "Fehler: Es gibt kein Ergebnis mit der ID 999.\n";
        QTest::newRow("no arguments") << QStringList{"print"} << 2 << "";
        QTest::newRow("id not a number") << QStringList{"print", "eins", "x.pdf"} << 2 << "";
        QTest::newRow("file missing") << QStringList{"print", "1"} << 2 << "";
    }

    // A failure says "Fehler: " and why, with exit code 1; a wrong call shows the usage (exit 2);
    // neither writes a file.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QDir::setCurrent(m_home.path());
        const ToolRun run = cli(args);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 2)
            QVERIFY2(run.err.startsWith(QStringLiteral("Aufruf: ringfolio-cli")), qPrintable(run.err));
        else
            QCOMPARE(run.err, err);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(!QFile::exists(path(QStringLiteral("x.pdf"))));
    }

    // --all-filtered writes one file per result of the stored list filters, under names without
    // separators, into a folder it creates; a second run keeps every file, reports each, exits 1.
    void allFiltered()
    {
        setFilter(QStringLiteral("LG"));
        const QString folder = path(QStringLiteral("blätter/lg"));
        const ToolRun run = cli({QStringLiteral("print"), QStringLiteral("--all-filtered"), folder});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names, QStringList({QStringLiteral("2024-03-01_1430_LG_Ärmel_Jürgen_%1.pdf").arg(m_ids[0]),
                                     QStringLiteral("2024-03-02_1430_LG_Muster_Max_%1.pdf").arg(m_ids[1])}));
        QVERIFY(run.out.endsWith("2 Ergebnisblätter gespeichert\n"));
        QVERIFY(readPdfFile(QDir(folder).filePath(names[1])).allText().contains(QStringLiteral("Muster/Max")));

        const ToolRun again = cli({QStringLiteral("print"), QStringLiteral("--all-filtered"), folder});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.err.count(QStringLiteral("gibt es bereits")), 2);
        QVERIFY(again.out.endsWith("0 Ergebnisblätter gespeichert, 2 fehlgeschlagen\n"));
    }
};

QTEST_MAIN(TestCliPrint)
#include "tst_cli_print.moc"
