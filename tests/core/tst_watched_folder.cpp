// The watched folder against a real folder and a real database: sheets that arrive are imported
// once they are written, once only (also after a restart and a rename), and the hostile cases (a
// file still growing, a thousand at once, a folder that goes and comes back, a link loop, a file
// that may not be read, a full disk) neither hang, loop nor mark anything imported that was not
// stored.

#include "database/database_helper.h"
#include "ringfolio_error.h"
#include "services/watched_folder.h"
#include "sheet_pdf_writer.h"
#include "sync_wait.h"
#include "temp_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace TestSupport;
using namespace std::chrono_literals;
using Outcome = WatchedFolder::Outcome;

namespace {

// Short intervals, so that the tests wait little; the behaviour is the same as with the defaults.
WatchedFolder::Timing quick()
{
    WatchedFolder::Timing timing;
    timing.settle = 300ms;
    timing.poll = 50ms;
    timing.missing = 100ms;
    return timing;
}

// A complete one-series sheet with its own document id (so each is a result of its own).
QByteArray sheet(int id)
{
    return SheetPdfWriter()
        .textLines(SheetPdfWriter::sheetText({{9.5, 10.1, 10.4}}, true, QStringLiteral("LG"),
                                             QString::number(0x10000 + id, 16)))
        .build();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Stands for the application state on a full disk: storing a result fails as SQLite's would (the
// watcher's own small memory still fits). Can be given room again.
class FullDiskStore : public ResultStore, public WatchedFileStore
{
public:
    explicit FullDiskStore(AppProvider &provider) : m_provider(provider) {}
    bool full = true;

    QCoro::Task<qint64> addScheibe(ResultRecord record) override
    {
        if (full)
            throw DatabaseError(QStringLiteral("Der Datenträger ist voll: die Änderung wurde nicht gespeichert."),
                                QStringLiteral("database or disk is full"));
        co_return co_await m_provider.addScheibe(std::move(record));
    }
    QCoro::Task<qint64> replaceScheibe(qint64 oldId, ResultRecord record) override
    {
        co_return co_await m_provider.replaceScheibe(oldId, std::move(record));
    }
    QCoro::Task<void> addResults(QList<ResultRecord> records, std::function<void(qint64, qint64)> progress) override
    {
        co_await m_provider.addResults(std::move(records), std::move(progress));
    }
    QCoro::Task<QList<WatchedFileStatus>> watchedStatus(QList<std::pair<QString, QString>> keys) override
    {
        co_return co_await m_provider.watchedStatus(std::move(keys));
    }
    QCoro::Task<void> rememberWatchedFiles(QList<WatchedFile> files) override
    {
        co_await m_provider.rememberWatchedFiles(std::move(files));
    }

private:
    AppProvider &m_provider;
};

} // namespace

class TestWatchedFolder : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempApp> m_app;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<WatchedFolder> m_watcher;
    QList<WatchedFolder::FileOutcome> m_outcomes;
    QList<WatchedFolder::Burst> m_bursts;
    QList<std::pair<qint64, qint64>> m_progress;

    QString folder() const { return m_files->filePath(QStringLiteral("eingang")); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }

    void watch(ResultStore &results, WatchedFileStore &files, WatchedFolder::Timing timing = quick())
    {
        m_watcher = std::make_unique<WatchedFolder>(results, files, m_app->dir.filePath(QStringLiteral("copies")), timing);
        connect(m_watcher.get(), &WatchedFolder::fileDone, this,
                [this](const WatchedFolder::FileOutcome &outcome) { m_outcomes.append(outcome); });
        connect(m_watcher.get(), &WatchedFolder::burstFinished, this,
                [this](const WatchedFolder::Burst &burst) { m_bursts.append(burst); });
        connect(m_watcher.get(), &WatchedFolder::progress, this,
                [this](qint64 done, qint64 total) { m_progress.append({done, total}); });
        m_watcher->setFolder(folder());
    }
    void watch() { watch(*m_app->provider, *m_app->provider); }

    QList<Outcome> outcomesOf(const QString &path) const
    {
        QList<Outcome> found;
        for (const auto &outcome : m_outcomes)
            if (outcome.path == path)
                found.append(outcome.outcome);
        return found;
    }
    qint64 storedCount() { return m_app->db->counts().scheiben; }
    // The watched folder's memory of a path: error text ("" for imported), or none.
    std::optional<QString> remembered(const QString &path)
    {
        QSqlQuery query(m_app->db->database());
        query.prepare(QStringLiteral("SELECT error FROM watched_files WHERE path = ?"));
        query.addBindValue(path);
        if (!query.exec() || !query.next())
            return std::nullopt;
        return query.value(0).isNull() ? QString() : query.value(0).toString();
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TempApp>();
        SyncWait::run(m_app->provider->loadData());
        m_files = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        m_outcomes.clear();
        m_bursts.clear();
        m_progress.clear();
    }

    void cleanup()
    {
        if (m_watcher)
            QTRY_VERIFY_WITH_TIMEOUT(m_watcher->idle(), 30000);
        m_watcher.reset();
        m_app.reset();
        m_files.reset();
    }

    // A sheet there at the start and one copied in later are each imported once, with one summary
    // each; after a restart both are known and a third one still arrives. A renamed sheet is known
    // by its content and not imported again.
    void sheetsArriveOnceAlsoAfterRestartAndRename()
    {
        write(inFolder(QStringLiteral("a.pdf")), sheet(1));
        write(inFolder(QStringLiteral("notiz.txt")), "keine Ergebnisliste");
        watch();
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("a.pdf")), QList<Outcome>{Outcome::Imported}, 10000);
        QTRY_COMPARE(m_bursts.size(), 1);
        QCOMPARE(m_bursts.at(0).imported, 1);
        QCOMPARE(WatchedFolder::summaryText(1), QStringLiteral("1 Ergebnis aus dem überwachten Ordner importiert"));
        QCOMPARE(WatchedFolder::summaryText(5), QStringLiteral("5 Ergebnisse aus dem überwachten Ordner importiert"));

        write(inFolder(QStringLiteral("b.pdf")), sheet(2));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("b.pdf")), QList<Outcome>{Outcome::Imported}, 10000);
        QTRY_COMPARE(m_bursts.size(), 2);
        QCOMPARE(m_app->provider->scheibenCount(), 2);
        QCOMPARE(remembered(inFolder("a.pdf")), QString());
        QCOMPARE(m_outcomes.size(), 2); // the text file is not a sheet and not looked at

        // Restart: a new state over the same files, a new watcher.
        QTRY_VERIFY(m_watcher->idle());
        m_watcher.reset();
        m_app->provider = m_app->reopen();
        SyncWait::run(m_app->provider->loadData());
        m_outcomes.clear();
        watch();
        QTRY_COMPARE_WITH_TIMEOUT(m_outcomes.size(), 2, 10000);
        QCOMPARE(outcomesOf(inFolder("a.pdf")), QList<Outcome>{Outcome::Known});
        QCOMPARE(outcomesOf(inFolder("b.pdf")), QList<Outcome>{Outcome::Known});
        write(inFolder(QStringLiteral("c.pdf")), sheet(3));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("c.pdf")), QList<Outcome>{Outcome::Imported}, 10000);
        QTRY_COMPARE(m_bursts.size(), 3);

        // Renamed: known by its content.
        QVERIFY(QFile::rename(inFolder("c.pdf"), inFolder("umbenannt.pdf")));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("umbenannt.pdf")), QList<Outcome>{Outcome::Known}, 10000);
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(m_bursts.size(), 3);
        QCOMPARE(storedCount(), 3);
    }

    // A file written in pieces with pauses shorter than the settle interval is not taken while it
    // grows (taken early, the half sheet would fail); once it stops it is imported.
    void fileStillBeingWrittenWaitsUntilComplete()
    {
        // Pieces every 100 ms, a settle interval ten times that: a busy machine that delays a piece
        // does not make the file look complete.
        WatchedFolder::Timing timing = quick();
        timing.settle = 1000ms;
        watch(*m_app->provider, *m_app->provider, timing);
        const QByteArray bytes = sheet(7);
        const QString path = inFolder(QStringLiteral("langsam.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const int pieces = 20; // 20 x 100 ms: well beyond the settle interval
        const qsizetype piece = bytes.size() / pieces + 1;
        int written = 0;
        QTimer writer;
        writer.setInterval(100);
        connect(&writer, &QTimer::timeout, this, [&] {
            file.write(bytes.mid(written * piece, piece));
            file.flush();
            if (++written == pieces) {
                writer.stop();
                file.close();
            }
        });
        writer.start();
        QTRY_VERIFY_WITH_TIMEOUT(!writer.isActive(), 10000);
        QVERIFY(m_outcomes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(path), QList<Outcome>{Outcome::Imported}, 10000);
        QCOMPARE(storedCount(), 1);
    }

    // A thousand sheets moved in at once: one batch whose progress counts up to 1000, one summary,
    // every sheet stored.
    void thousandFilesAtOnceAreOneBatch()
    {
        const int count = 1000;
        QTemporaryDir staging(m_files->filePath(QStringLiteral("staging-XXXXXX")));
        for (int i = 0; i < count; ++i)
            write(staging.filePath(QStringLiteral("blatt%1.pdf").arg(i, 4, 10, QLatin1Char('0'))), sheet(100 + i));
        watch();
        QTRY_VERIFY(m_watcher->idle());
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("blatt%1.pdf").arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY(QFile::rename(staging.filePath(name), inFolder(name)));
        }
        // Waited for in the event loop itself: QTRY's polling sleeps between rounds of events,
        // which would pace the thousand hand-overs between the threads.
        QSignalSpy finished(m_watcher.get(), &WatchedFolder::burstFinished);
        QVERIFY(finished.wait(120000));
        QCOMPARE(m_bursts.size(), 1);
        QCOMPARE(m_bursts.at(0).imported, count);
        QVERIFY(m_bursts.at(0).failures.isEmpty());
        QCOMPARE(m_outcomes.size(), count);
        QVERIFY(m_progress.size() > 1);
        QCOMPARE(m_progress.constLast().first, count);
        QCOMPARE(m_progress.constLast().second, count);
        QCOMPARE(storedCount(), count);
        QSqlQuery remembered(m_app->db->database());
        QVERIFY(remembered.exec(QStringLiteral("SELECT COUNT(*) FROM watched_files WHERE error IS NULL")));
        QVERIFY(remembered.next());
        QCOMPARE(remembered.value(0).toInt(), count);
        QTRY_COMPARE(m_app->provider->scheibenCount(), count);
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(m_bursts.size(), 1);
    }

    // The folder is removed and made again: the watcher says it is gone, and a sheet written into
    // the new folder is imported.
    void folderThatDisappearsAndComesBack()
    {
        watch();
        QSignalSpy available(m_watcher.get(), &WatchedFolder::availableChanged);
        write(inFolder(QStringLiteral("a.pdf")), sheet(1));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("a.pdf")), QList<Outcome>{Outcome::Imported}, 10000);

        QVERIFY(QDir(folder()).removeRecursively());
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->available(), 10000);
        QVERIFY(QDir().mkpath(folder()));
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher->available(), 10000);
        write(inFolder(QStringLiteral("b.pdf")), sheet(2));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("b.pdf")), QList<Outcome>{Outcome::Imported}, 10000);
        QCOMPARE(available.size(), 2);
        QCOMPARE(storedCount(), 2);
    }

    // Links that loop (to themselves, to each other, a folder link to the folder itself) are no
    // files: they are passed over, the sheet beside them is imported, and nothing hangs.
    void symlinkLoopIsPassedOver()
    {
        QCOMPARE(::symlink("schleife.pdf", qPrintable(inFolder("schleife.pdf"))), 0);
        QCOMPARE(::symlink("b.pdf", qPrintable(inFolder("a.pdf"))), 0);
        QCOMPARE(::symlink("a.pdf", qPrintable(inFolder("b.pdf"))), 0);
        QCOMPARE(::symlink(".", qPrintable(inFolder("kreis.pdf"))), 0);
        QCOMPARE(::symlink(".", qPrintable(inFolder("unter"))), 0);
        write(inFolder(QStringLiteral("echt.pdf")), sheet(1));
        watch();
        QTRY_COMPARE_WITH_TIMEOUT(m_bursts.size(), 1, 10000);
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(m_outcomes.size(), 1);
        QCOMPARE(outcomesOf(inFolder("echt.pdf")), QList<Outcome>{Outcome::Imported});
    }

    // A sheet that may not be read fails once with its German message (no loop while other sheets
    // arrive); once it may be read, it is taken again and imported.
    void fileWithoutReadPermission()
    {
        const QString locked = inFolder(QStringLiteral("gesperrt.pdf"));
        write(locked, sheet(1));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        if (QFileInfo(locked).isReadable())
            QSKIP("running with rights that ignore file permissions");
        watch();
        QTRY_COMPARE_WITH_TIMEOUT(m_bursts.size(), 1, 10000);
        QCOMPARE(m_bursts.at(0).imported, 0);
        QCOMPARE(m_bursts.at(0).failures.size(), 1);
        QCOMPARE(m_bursts.at(0).failures.at(0).message,
                 QStringLiteral("Keine Berechtigung, die Datei zu lesen: ") + locked);
        QCOMPARE(remembered(locked), m_bursts.at(0).failures.at(0).message);

        write(inFolder(QStringLiteral("anderes.pdf")), sheet(2));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("anderes.pdf")), QList<Outcome>{Outcome::Imported}, 10000);
        QCOMPARE(outcomesOf(locked), QList<Outcome>{Outcome::Failed});

        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(locked), (QList<Outcome>{Outcome::Failed, Outcome::Imported}), 10000);
        QCOMPARE(remembered(locked), QString());
        QCOMPARE(storedCount(), 2);
    }

    // A file that is no sheet fails once and stays failed while it is unchanged (also after a
    // restart, without a notice); written anew as a sheet it is taken again, once.
    void changedFailedFileIsTakenAgainOnce()
    {
        const QString path = inFolder(QStringLiteral("kaputt.pdf"));
        write(path, "%PDF-1.4\nkein Inhalt\n");
        watch();
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(path), QList<Outcome>{Outcome::Failed}, 10000);
        QTRY_COMPARE(m_bursts.size(), 1);
        QVERIFY(!m_bursts.at(0).failures.at(0).message.isEmpty());
        QVERIFY(m_bursts.at(0).failures.at(0).display.startsWith(QLatin1String("Exception: ")));

        write(inFolder(QStringLiteral("gut.pdf")), sheet(2));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("gut.pdf")), QList<Outcome>{Outcome::Imported}, 10000);
        QCOMPARE(outcomesOf(path), QList<Outcome>{Outcome::Failed});

        // After a restart it is remembered as failed: no notice, not tried again.
        QTRY_VERIFY(m_watcher->idle());
        const qsizetype bursts = m_bursts.size();
        m_watcher.reset();
        m_outcomes.clear();
        watch();
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(path), QList<Outcome>{Outcome::FailedBefore}, 10000);
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(m_bursts.size(), bursts);

        // Rewritten in place (no change of the folder's entries).
        write(path, sheet(3));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(path), (QList<Outcome>{Outcome::FailedBefore, Outcome::Imported}), 10000);
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(outcomesOf(path).size(), 2);
        QCOMPARE(storedCount(), 2);
    }

    // On a full disk nothing is stored and nothing remembered (neither as imported nor as a failed
    // file: the file is not to blame): the failure carries the German message, the file is not
    // tried again and again, and once the disk has room (after a restart) it is imported.
    void fullDiskStoresAndMarksNothing()
    {
        FullDiskStore store(*m_app->provider);
        const QString path = inFolder(QStringLiteral("a.pdf"));
        write(path, sheet(1));
        watch(store, store);
        QTRY_COMPARE_WITH_TIMEOUT(m_bursts.size(), 1, 10000);
        QCOMPARE(m_bursts.at(0).imported, 0);
        QCOMPARE(m_bursts.at(0).failures.at(0).message,
                 QStringLiteral("Der Datenträger ist voll: die Änderung wurde nicht gespeichert."));
        QCOMPARE(m_bursts.at(0).failures.at(0).display,
                 QStringLiteral("Exception: Der Datenträger ist voll: die Änderung wurde nicht gespeichert."));
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(storedCount(), 0);
        QCOMPARE(remembered(path), std::nullopt);

        // Another sheet arrives while the disk is still full: the first is not tried again.
        write(inFolder(QStringLiteral("b.pdf")), sheet(2));
        QTRY_COMPARE_WITH_TIMEOUT(outcomesOf(inFolder("b.pdf")), QList<Outcome>{Outcome::Failed}, 10000);
        QCOMPARE(outcomesOf(path), QList<Outcome>{Outcome::Failed});

        store.full = false;
        m_watcher.reset();
        m_outcomes.clear();
        watch(store, store);
        QTRY_COMPARE_WITH_TIMEOUT(m_outcomes.size(), 2, 10000);
        QCOMPARE(outcomesOf(path), QList<Outcome>{Outcome::Imported});
        QTRY_VERIFY(m_watcher->idle());
        QCOMPARE(storedCount(), 2);
        QCOMPARE(remembered(path), QString());
    }
};

QTEST_GUILESS_MAIN(TestWatchedFolder)
#include "tst_watched_folder.moc"
