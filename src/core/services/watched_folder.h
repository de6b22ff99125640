#pragma once

#include "services/result_store.h"
#include "services/watched_file_store.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>

// A folder whose result sheets are imported on their own: every PDF in it (not in its subfolders)
// that is not known yet, found by a scan when the folder is set and then on each change the system
// reports, is taken once it has stopped growing (size and times unchanged over the settle
// interval), and imported through MeytonImportService::importBatch, the same batch as the file
// screen and the command line. Each file is taken once: its path, size and content hash (SHA-256)
// are remembered in the WatchedFileStore, so that neither a restart nor a rename or move imports
// it again. A file that fails is reported with its error and remembered as failed: it is taken
// again only when it changes; a sheet the database refused (a full disk) is not remembered and is
// taken again on the next start. Listing, hashing and reading run on threads of their own; the
// caller's thread only compares and hands on.
//
// A folder that disappears is looked for again every second and watched again when it is back.
// Files that arrive together are one burst: one batch whose progress is told as it goes, then one
// summary when nothing is left to take. Nothing is ever stored twice by the watcher itself; the
// store's duplicate rule holds as for any import.
class WatchedFolder : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        std::chrono::milliseconds settle{700};   // unchanged this long: written completely
        std::chrono::milliseconds poll{200};     // how often files still settling are looked at
        std::chrono::milliseconds missing{1000}; // how often a missing folder is looked for
    };

    enum class Outcome {
        Imported,     // stored now
        Known,        // imported before (this path, or the same content under another one)
        FailedBefore, // failed before and unchanged since: not taken again
        Failed,       // failed now
    };
    struct FileOutcome
    {
        QString path;
        Outcome outcome = Outcome::Imported;
        QString message; // German: the error of a failure (also a failure before), else empty
        QString display; // the error as a screen shows it ("Exception: …")
        qint64 scheibeId = 0;
        bool positionsUnreadable = false;
    };
    struct Burst
    {
        qsizetype imported = 0;
        qsizetype withoutPositions = 0;
        QList<FileOutcome> failures; // in the order they failed
    };

    // copyFolder: where a sheet whose name is not UTF-8 keeps its copy (as importBatch).
    WatchedFolder(ResultStore &results, WatchedFileStore &files, QString copyFolder, Timing timing,
                  QObject *parent = nullptr);
    WatchedFolder(ResultStore &results, WatchedFileStore &files, QString copyFolder, QObject *parent = nullptr);
    // Stops: a sheet being read is not stored; what was taken is still handed to the store to
    // remember (the stores must outlive this object).
    ~WatchedFolder() override;

    // Starts watching this folder (an absolute path), scanning it at once; empty stops watching.
    // Sheets of the former folder still being imported are stored; none are taken from it after.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }
    // Whether the folder exists (as last looked); true while none is set.
    bool available() const { return m_available; }
    // Nothing is settling, being checked, imported or remembered.
    bool idle() const;

    // "5 Ergebnisse aus dem überwachten Ordner importiert" (singular for one).
    static QString summaryText(qsizetype imported);

Q_SIGNALS:
    // Each file taken, as soon as its outcome is known (known and failed-before ones too).
    void fileDone(const WatchedFolder::FileOutcome &outcome);
    // A burst being imported: done of total sheets (total grows as files join).
    void progress(qint64 done, qint64 total);
    // Once after a burst in which anything was imported or failed, when nothing is left to take.
    void burstFinished(const WatchedFolder::Burst &burst);
    // The folder went away (false) or is there again (true).
    void availableChanged(bool available);

private:
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = 0; // ms since the epoch
        qint64 changed = 0;  // metadata change (permissions, rename), ms since the epoch
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    struct Entry
    {
        QString path;
        Stamp stamp;
    };
    struct Listing
    {
        bool exists = false;
        QList<Entry> files;
    };
    struct Candidate
    {
        QString path;
        Stamp stamp;
        QString sha256;    // hex; empty when the file could not be read
        QString readError; // German, when it could not be read
    };
    struct Pending
    {
        Stamp stamp;
        qint64 since = 0; // ms on m_clock when the stamp was first seen
    };

    static Listing list(const QString &folder);
    static QList<Candidate> hash(const QList<Entry> &entries);

    void scheduleScan(std::chrono::milliseconds after);
    QCoro::Task<void> scan();
    void taken(const Listing &listing);
    QCoro::Task<void> checkQueued();
    QCoro::Task<void> importQueued();
    // storeFailed: the database refused the sheet (not the file's fault).
    void reported(const Candidate &candidate, const FileOutcome &outcome, bool storeFailed);
    // Queues the file to be remembered; the queue is written in one go (one commit for a burst's
    // worth rather than one per sheet), after the sheets stored before it.
    void remember(WatchedFile file);
    QCoro::Task<void> writeRemembered();
    // Tells of the file; watchFile: watch it on its own until it changes (a failure).
    void finish(FileOutcome outcome, bool watchFile = false);
    void maybeEndBurst();
    void setAvailable(bool available);

    ResultStore &m_results;
    WatchedFileStore &m_files;
    QString m_copyFolder;
    Timing m_timing;
    QString m_folder;
    quint64 m_generation = 0; // counts setFolder: work for an earlier folder is let go
    QFileSystemWatcher m_watcher;
    QTimer m_scanTimer;
    QTimer m_rememberTimer;
    QElapsedTimer m_clock;
    bool m_available = true;
    bool m_scanning = false;
    bool m_scanAgain = false;
    bool m_checking = false;
    bool m_importing = false;
    bool m_remembering = false;
    QList<WatchedFile> m_toRemember;
    QHash<QString, Stamp> m_settled;   // taken (or being taken) in this run, as it was then
    QHash<QString, Pending> m_pending; // seen, not settled yet
    QList<Entry> m_toCheck;            // settled, to be hashed and looked up
    std::deque<Candidate> m_toImport;  // new content, for the batch
    qint64 m_burstDone = 0;
    qint64 m_burstTotal = 0;
    Burst m_burst;
};
