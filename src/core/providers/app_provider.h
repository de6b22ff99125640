#pragma once

#include "database/database_helper.h"
#include "database/database_worker.h"
#include "models/app_settings.h"
#include "models/result_record.h"
#include "models/scheibe.h"
#include "providers/scheiben_list.h"
#include "services/result_store.h"
#include "services/settings_service.h"
#include "services/stored_rows_reader.h"
#include "services/watched_file_store.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The one observable application state: all stored results (newest first), the settings, the two
// list filters and the three developer switches. It is the only writer of results and settings.
// It tells what changed, one signal per part (the list, the settings, the filters, the switches),
// each once per completed change, so that a screen wakes only for what it shows. A stored or
// deleted result updates the list without reading it again; other changes end in a fresh loadData,
// which tells of the list and of each other part that it found changed.
//
// Reading the list and every write run on a database worker (a thread with its own connection),
// one after another in the order they were started; their results come back to this thread in that
// order and change the state in one step. The worker also keeps the list itself (ScheibenList) and
// hands this thread a shared copy after each change, so that a long list is never copied, sorted
// into names or freed on this thread. The worker's connection is the only one: reads of one result
// (getResult) and of the whole database (readStored, for exports) are jobs on it too.
//
// The results of a batch (addScheibeInBatch) are shown at most about ten times a second while
// they come quickly: the worker changes its list with each, but hands this thread a copy only when
// the last one is at least batchInterval old; what is left is shown by a timer after that interval
// or at once by showStoredBatch. Every other change is shown when it completes.
class AppProvider : public QObject, public ResultStore, public StoredRowsReader, public WatchedFileStore
{
    Q_OBJECT
    // Settings
    Q_PROPERTY(double fontSize READ fontSize NOTIFY settingsChanged)
    Q_PROPERTY(QString apiLogin READ apiLogin NOTIFY settingsChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY settingsChanged)
    Q_PROPERTY(QStringList shooterOptions READ shooterOptions NOTIFY settingsChanged)
    Q_PROPERTY(QStringList disciplineOptions READ disciplineOptions NOTIFY settingsChanged)
    Q_PROPERTY(QStringList scoringOptions READ scoringOptions NOTIFY settingsChanged)
    // The list
    Q_PROPERTY(int scheibenCount READ scheibenCount NOTIFY listChanged)
    Q_PROPERTY(QString unreadableNotice READ unreadableNotice NOTIFY listChanged)
    Q_PROPERTY(QStringList shooterNames READ shooterNames NOTIFY listChanged)
    Q_PROPERTY(QStringList disciplines READ disciplines NOTIFY listChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // The developer switches
    Q_PROPERTY(bool devMode READ devMode NOTIFY switchesChanged)
    Q_PROPERTY(bool devModeEdit READ devModeEdit NOTIFY switchesChanged)
    Q_PROPERTY(bool devModeAllowDuplicates READ devModeAllowDuplicates NOTIFY switchesChanged)

public:
    AppProvider(QString databasePath, std::unique_ptr<SettingsService> settingsService, QObject *parent = nullptr);
    ~AppProvider() override;

    // Reading (no notification)
    const BlockList<Scheibe> &scheiben() const { return m_scheiben; }
    // The local months of scheiben() in list order (made on the worker with the list).
    const QList<ScheibenList::MonthRun> &monthRuns() const { return m_months; }
    const AppSettings &settings() const { return m_settings; }
    const std::optional<QString> &filterDiscipline() const { return m_filterDiscipline; }
    const std::optional<QString> &filterName() const { return m_filterName; }
    bool devMode() const { return m_devMode; }
    bool devModeEdit() const { return m_devModeEdit; }
    bool devModeAllowDuplicates() const { return m_devModeAllowDuplicates; }
    // From the start until the first load has ended (loaded or failed): the list is not known yet.
    bool loading() const { return m_loading; }
    // Why the last reading of the stored results failed (a German sentence naming the file), empty
    // after a successful one. While it is set the list cannot be trusted, so every write of results
    // is refused with this message: a damaged file stays exactly as it is.
    const QString &loadError() const { return m_loadError; }

    BlockList<Scheibe> filteredScheiben() const;
    // Whether the printed sums of the listed result with this id disagree (SumCheck).
    bool sumsDisagree(qint64 id) const { return m_sumsDisagree.contains(id); }
    const QSet<qint64> &sumsDisagree() const { return m_sumsDisagree; }
    QStringList shooterNames() const;
    QStringList disciplines() const;
    // A stored result with its series and their shots (three reads on the worker, whatever the
    // number of series), or nothing when it is not stored.
    QCoro::Task<std::optional<ResultRecord>> getResult(qint64 scheibeId);
    // The number of shots of each stored result with series (DatabaseHelper::shotCountsByScheibe),
    // read on the worker.
    QCoro::Task<QHash<qint64, qint64>> shotCountsByScheibe();
    // The positions of the shots of the given results (DatabaseHelper::shotPositions), read on the
    // worker.
    QCoro::Task<QHash<qint64, QList<QPointF>>> shotPositions(QList<qint64> scheibeIds);
    // Runs read on the worker's connection, after every write given before it.
    QCoro::Task<void> readStored(std::function<void(DatabaseHelper &)> read) override;

    // The watched folder's memory, read and written on the worker after every write given before.
    QCoro::Task<QList<WatchedFileStatus>> watchedStatus(QList<std::pair<QString, QString>> pathsAndHashes) override;
    QCoro::Task<void> rememberWatchedFiles(QList<WatchedFile> files) override;

    // Checks the listed results without a kept sum check on the worker and shows their marks with
    // the list as it is then. A load whose list has such results starts this by itself, after the
    // list is shown; a caller that needs every mark (the command line) awaits it.
    QCoro::Task<void> checkUncheckedSums();

    // Starts reading the stored results on the worker at once (at start-up, while the window is
    // being made). The first loadData takes that reading instead of reading again, unless anything
    // else was given to the worker in between; a failed reading is tried again by loadData.
    void readAhead();

    // Changing; each notifies (the parts it changed) once when it has completed.
    QCoro::Task<void> loadData();
    // Reads the list filters and the developer switches from the preferences (part of loadData;
    // alone for a caller that stores results without reading the list).
    void loadFilters();

    QCoro::Task<qint64> addScheibe(ResultRecord record) override;
    QCoro::Task<qint64> addScheibeInBatch(ResultRecord record) override;
    QCoro::Task<void> showStoredBatch() override;
    // The least time between two showings of the list during a batch (100 ms; a test makes it
    // long to see what a batch shows without depending on the machine's speed).
    void setBatchInterval(std::chrono::milliseconds interval);
    // Deletes the stored result oldId and stores the given one in its place (duplicate rule as in
    // addScheibe), all in one transaction: on failure the old result stays.
    QCoro::Task<qint64> replaceScheibe(qint64 oldId, ResultRecord record) override;
    QCoro::Task<void> deleteScheibe(qint64 id);
    QCoro::Task<void> updateDbField(QString table, qint64 id, QString column, QString text);
    QCoro::Task<void> addResults(QList<ResultRecord> records,
                                 std::function<void(qint64 stored, qint64 total)> progress) override;
    QCoro::Task<void> updateSettings(AppSettings settings);
    // The folder where a file dialog for this purpose opens: the one last chosen in (while it
    // exists), else fallback. Kept in the preferences, group "dialogs".
    Q_INVOKABLE QUrl dialogFolder(const QString &purpose, const QUrl &fallback) const;
    // Remembers the folder of the chosen file (or folder) for the next dialog of this purpose.
    Q_INVOKABLE void rememberDialogFile(const QString &purpose, const QUrl &file);
    void setFilterDiscipline(std::optional<QString> value);
    void setFilterName(std::optional<QString> value);
    QCoro::Task<void> setDevMode(bool value);
    QCoro::Task<void> setDevModeEdit(bool value);
    QCoro::Task<void> setDevModeAllowDuplicates(bool value);
    // Whether the password may go to endpoint now: encrypted, local, or agreed to once for it
    // (EndpointSecurity). allowClearText keeps that agreement in the preferences; it throws when
    // they cannot be written.
    bool mayReceivePassword(const QString &endpoint) const;
    void allowClearText(const QString &endpoint);

    // Typed text of the database view as a database value: null, integer, floating or text.
    static QVariant parseTypedValue(const QString &text);

    double fontSize() const { return m_settings.fontSize; }
    QString apiLogin() const { return m_settings.apiLogin; }
    bool isAdmin() const { return m_settings.isAdminLogin(); }
    const QStringList &shooterOptions() const { return m_settings.shooterOptions; }
    const QStringList &disciplineOptions() const { return m_settings.disciplineOptions; }
    const QStringList &scoringOptions() const { return m_settings.scoringOptions; }
    int scheibenCount() const { return int(m_scheiben.size()); }
    // Stored results left out of the list because they cannot be read, and the sentence that says so
    // ("1 Eintrag konnte nicht gelesen werden"; empty when there are none).
    int unreadableCount() const { return m_unreadableCount; }
    QString unreadableNotice() const;

Q_SIGNALS:
    // The results, their names and disciplines or the number left out as unreadable.
    void listChanged();
    void settingsChanged();
    // The two list filters.
    void filtersChanged();
    // The three developer switches.
    void switchesChanged();
    // loading() turned false; when the load succeeded, right after its listChanged().
    void loadingChanged();
    void loadErrorChanged();

private:
    // After a committed write: the list as the worker changed it, then one notification. Falls
    // back to a full reload when the stored result could not be read back (complete is false).
    QCoro::Task<void> showStored(ScheibenList::Snapshot snapshot, bool complete);
    QCoro::Task<qint64> storeScheibe(ResultRecord record, bool inBatch);
    // A result of a batch was stored but is not shown yet: shown by the timer unless a change
    // shows it before.
    void batchBehind();
    // Shows the worker's list as it is now.
    QCoro::Task<void> showWorkerList();
    // The list, its names and disciplines replaced by a snapshot; the previous list is let go on
    // the worker once the screens have taken the new one (call after the notification).
    BlockList<Scheibe> takeSnapshot(ScheibenList::Snapshot snapshot);
    void releaseOnWorker(BlockList<Scheibe> previous);
    // loadData after a committed write; its failure is logged, never reported as the write's.
    QCoro::Task<void> reloadAfterWrite();
    void saveFilters();
    void saveSwitches();
    // Reads the filters and switches from the preferences; tells which of the two changed.
    struct FiltersRead
    {
        bool filters = false;
        bool switches = false;
    };
    FiltersRead readFilters();
    void finishLoading();
    void setLoadError(const QString &message);
    // Throws the load error when the stored results could not be read.
    void refuseWhileUnreadable() const;

    // The worker's list and when it last handed this thread a copy. Changed only by the worker's
    // jobs, one after another; shared with them so that jobs still queued when this object goes
    // can run.
    struct WorkerList
    {
        ScheibenList list;
        std::chrono::steady_clock::time_point shown; // the last snapshot
        ScheibenList::Snapshot snapshot();
    };
    std::shared_ptr<WorkerList> m_list = std::make_shared<WorkerList>();
    std::unique_ptr<DatabaseWorker> m_worker; // the list read and every write
    bool m_loading = true;
    QString m_loadError;
    int m_unreadableCount = 0;
    QSet<qint64> m_sumsDisagree;
    std::unique_ptr<SettingsService> m_settingsService;
    BlockList<Scheibe> m_scheiben;
    QList<ScheibenList::MonthRun> m_months;
    QStringList m_shooterNames;
    QStringList m_disciplines;
    AppSettings m_settings;
    std::optional<QString> m_filterDiscipline;
    std::optional<QString> m_filterName;
    bool m_devMode = false;
    bool m_devModeEdit = false;
    bool m_devModeAllowDuplicates = false;
    quint64 m_readAheadJob = 0; // the worker's job count right after readAhead; 0 once taken
    quint64 m_loadGeneration = 0; // counts started loads: only the latest one assigns
    quint64 m_settingsGeneration = 0; // counts settings changes: a load started before one keeps out
    std::chrono::milliseconds m_batchInterval{100};
    bool m_batchBehind = false; // a stored result of a batch is not shown yet
    int m_batchWrites = 0;      // results of a batch given to the worker and not yet come back
    QTimer m_batchTimer;        // shows it when nothing else does
};
