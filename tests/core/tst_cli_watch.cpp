// ringfolio-cli watch as a child process with its own home folder: one line per file while it runs,
// a clean end on SIGTERM and SIGINT with what was stored kept, and nothing taken twice after a
// restart.

#include "sheet_pdf_writer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QByteArray sheet(const QString &documentId)
{
    return TestSupport::SheetPdfWriter()
        .textLines(TestSupport::SheetPdfWriter::sheetText({{9.5, 10.1}}, true, QStringLiteral("LG"), documentId))
        .build();
}

} // namespace

// Every child process gets m_home as its isolated environment and database folder, so all runs in
// one test share one database file.
class TestCliWatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString dbPath() const { return m_home.filePath(QStringLiteral("ringfolio.db")); }
    QString folder() const { return m_home.filePath(QStringLiteral("eingang")); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }

    // On failure QVERIFY and QCOMPARE return only from this helper; the test is still marked as
    // failed.
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // The watcher running, with everything it has printed so far.
    struct Watch
    {
        QProcess process;
        QString out;
        QString err;
    };
    // The Watch lives on the heap so that the pointer captured by the lambdas stays valid after
    // the unique_ptr is returned and moved. Output is collected only while an event loop runs, as
    // QTRY does.
    std::unique_ptr<Watch> start(const QStringList &args)
    {
        auto watch = std::make_unique<Watch>();
        Watch *w = watch.get();
        connect(&w->process, &QProcess::readyReadStandardOutput, this,
                [w] { w->out += QString::fromUtf8(w->process.readAllStandardOutput()); });
        connect(&w->process, &QProcess::readyReadStandardError, this,
                [w] { w->err += QString::fromUtf8(w->process.readAllStandardError()); });
        w->process.setProcessEnvironment(TestSupport::isolatedEnvironment(m_home.path()));
        // --db always comes before the subcommand arguments, so every run uses the same file under
        // m_home.
        w->process.start(QStringLiteral(RINGFOLIO_CLI_PATH), QStringList{QStringLiteral("--db"), dbPath()} + args);
        return watch;
    }
    // Sends the signal with kill rather than QProcess::terminate, so SIGTERM and SIGINT can each
    // be tested.
    static void stop(Watch &watch, int signal)
    {
        ::kill(pid_t(watch.process.processId()), signal);
        QVERIFY(watch.process.waitForFinished(30000));
        // Output that arrived after the last readyRead signal is read here; without it the
        // endsWith and line-count checks could see only part of the output.
        watch.out += QString::fromUtf8(watch.process.readAllStandardOutput());
        watch.err += QString::fromUtf8(watch.process.readAllStandardError());
    }
    // Runs the list subcommand on the same database and returns its non-empty lines. The tests
    // read the number of lines as the number of stored entries.
    QStringList listed()
    {
        QProcess list;
        list.setProcessEnvironment(TestSupport::isolatedEnvironment(m_home.path()));
        list.start(QStringLiteral(RINGFOLIO_CLI_PATH), {QStringLiteral("--db"), dbPath(), QStringLiteral("list")});
        list.waitForFinished(60000);
        return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void watchesUntilStopped()
    {
        QVERIFY(QDir().mkpath(folder()));
        write(inFolder(QStringLiteral("a.pdf")), sheet(QStringLiteral("a1")));
        // Starts with a PDF header but holds no sheet, so the watcher reports an error for it on
        // stderr instead of storing it.
        write(inFolder(QStringLiteral("kaputt.pdf")), "%PDF-1.4\nkein Blatt\n");

        std::unique_ptr<Watch> watch = start({QStringLiteral("watch"), folder()});
        QTRY_VERIFY_WITH_TIMEOUT(watch->out.contains(inFolder("a.pdf") + QStringLiteral(": gespeichert als Eintrag 1")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(watch->err.contains(inFolder("kaputt.pdf") + QStringLiteral(": Fehler: ")), 20000);
        // Written only after both earlier files were handled, so this checks a file that appears
        // while the watcher runs; it becomes entry 2.
        write(inFolder(QStringLiteral("b.pdf")), sheet(QStringLiteral("b2")));
        QTRY_VERIFY_WITH_TIMEOUT(watch->out.contains(inFolder("b.pdf") + QStringLiteral(": gespeichert als Eintrag 2")), 20000);
        stop(*watch, SIGTERM);
        QCOMPARE(watch->process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(watch->process.exitCode(), 0);
        // After SIGTERM, stderr ends with the closing message, and the exit code is 0.
        QVERIFY2(watch->err.endsWith(QStringLiteral("Beendet.\n")), qPrintable(watch->err));
        // Two lines, one each for a.pdf and b.pdf; the error for kaputt.pdf went to stderr.
        QCOMPARE(watch->out.count(QLatin1Char('\n')), 2); // one line per file (the failure on stderr)
        QCOMPARE(listed().size(), 2);

        // Started again: every file is known (the failed one unchanged), nothing is stored twice.
        watch = start({QStringLiteral("watch"), folder()});
        // Exactly three lines, one per file, each reporting that the file is already known; none
        // is imported again.
        QTRY_VERIFY_WITH_TIMEOUT(watch->out.count(QLatin1Char('\n')) == 3, 20000);
        QVERIFY(watch->out.contains(inFolder("a.pdf") + QStringLiteral(": bereits importiert\n")));
        QVERIFY(watch->out.contains(inFolder("b.pdf") + QStringLiteral(": bereits importiert\n")));
        // The failed file is remembered by its path along with the error, and is skipped because
        // it has not changed since then.
        QVERIFY(watch->out.contains(inFolder("kaputt.pdf") + QStringLiteral(": übersprungen, unverändert seit dem Fehler: ")));
        stop(*watch, SIGINT);
        QCOMPARE(watch->process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(watch->process.exitCode(), 0);
        // Still two entries: the restart stored nothing twice.
        QCOMPARE(listed().size(), 2);
    }

    void missingFolderIsRefused()
    {
        std::unique_ptr<Watch> watch = start({QStringLiteral("watch"), m_home.filePath(QStringLiteral("gibtsnicht"))});
        QVERIFY(watch->process.waitForFinished(30000));
        QCOMPARE(watch->process.exitCode(), 1);
        // Adds whatever stderr held after the process ended, so the comparison sees the complete
        // message.
        watch->err += QString::fromUtf8(watch->process.readAllStandardError());
        QCOMPARE(watch->err,
                 QStringLiteral("Fehler: Den Ordner gibt es nicht: ") + m_home.filePath(QStringLiteral("gibtsnicht")) + "\n");
    }
};

// A guiless main still runs the event loop that the QProcess signals and the QTRY polling need.
QTEST_GUILESS_MAIN(TestCliWatch)
#include "tst_cli_watch.moc"
