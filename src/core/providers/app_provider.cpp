#include "app_provider.h"

#include "ringfolio_logging.h"
#include "ringfolio_error.h"
#include "services/endpoint_security.h"
#include "services/sum_check.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {


// A write done by the worker: the id it stored, and the list after it (none for a result of a batch
// that is shown later). Not complete when the stored result could not be read back (the list then
// lacks it until a reload).
struct Written
{
    qint64 id = 0;
    std::optional<ScheibenList::Snapshot> snapshot;
    bool complete = true;
};

// The results whose kept sum check says they disagree; a failing read leaves the list without marks
// rather than without results.
DatabaseHelper::StoredSumChecks storedSumChecks(DatabaseHelper &db)
{
    try {
        return db.storedSumChecks();
    } catch (const std::exception &error) {
        qCWarning(lcProvider).noquote() << "reading the kept sum checks failed:" << errorDisplayText(error);
        return {};
    }
}

// The list as stored, with the marks kept so far: results not checked yet are checked by a job of
// their own afterwards (checkUncheckedSums), so a long list never waits for them.
void readList(DatabaseHelper &db, ScheibenList &list)
{
    BlockList<Scheibe> scheiben = db.getAllScheiben();
    const int skipped = db.skippedRows(); // before any other read
    DatabaseHelper::StoredSumChecks checks = storedSumChecks(db);
    list.reset(std::move(scheiben), skipped, std::move(checks.disagreeing), checks.unchecked > 0);
    // The pages these reads went through once are not worth keeping: the list is what stays.
    db.releaseCache();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Changes the worker's list to match a write, in the same job: with the stored result as the writer
// knows it, or, where it cannot know it, as read back on the worker's connection. A row that cannot
// be read is left to the caller (it then reloads the list). A snapshot follows, unless the write is
// one of a batch and the last snapshot is younger than the batch's interval.
template<typename WorkerList>
Written listAfterWrite(DatabaseHelper &db, WorkerList &list, DatabaseHelper::StoredResult stored, bool sumsDisagree,
                       std::optional<std::chrono::milliseconds> batchInterval = std::nullopt)
{
    std::optional<Scheibe> scheibe = std::move(stored.scheibe);
    if (!scheibe) {
        try {
            scheibe = db.getScheibe(stored.id);
        } catch (const std::exception &error) {
            qCWarning(lcProvider).noquote() << "reading a stored result back failed:" << errorDisplayText(error);
        }
    }
    const bool complete = scheibe.has_value();
    list.list.apply(stored.removedIds, std::move(scheibe), sumsDisagree);
    if (complete && batchInterval && std::chrono::steady_clock::now() - list.shown < *batchInterval)
        return Written{stored.id, std::nullopt, complete};
    return Written{stored.id, list.snapshot(), complete};
}

} // namespace

ScheibenList::Snapshot AppProvider::WorkerList::snapshot()
{
    shown = std::chrono::steady_clock::now();
    return list.snapshot();
}

AppProvider::AppProvider(QString databasePath, std::unique_ptr<SettingsService> settingsService, QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<DatabaseWorker>(std::move(databasePath)))
    , m_settingsService(std::move(settingsService))
{
    m_batchTimer.setSingleShot(true);
    m_batchTimer.callOnTimeout(this, [this] {
        if (m_batchBehind)
            showWorkerList();
    });
}

AppProvider::~AppProvider() = default;

BlockList<Scheibe> AppProvider::filteredScheiben() const
{
    return ScheibenList::filtered(m_scheiben, m_filterDiscipline, m_filterName);
}

QStringList AppProvider::shooterNames() const
{
    return m_shooterNames;
}

QStringList AppProvider::disciplines() const
{
    return m_disciplines;
}

QCoro::Task<std::optional<ResultRecord>> AppProvider::getResult(qint64 scheibeId)
{
    auto read = [scheibeId](DatabaseHelper &db) { return db.getResult(scheibeId); };
    DatabaseWorker::Job<std::optional<ResultRecord>> job = m_worker->run(std::move(read));
    co_return co_await job;
}

QCoro::Task<QHash<qint64, qint64>> AppProvider::shotCountsByScheibe()
{
    DatabaseWorker::Job<QHash<qint64, qint64>> job =
        m_worker->run([](DatabaseHelper &db) { return db.shotCountsByScheibe(); });
    co_return co_await job;
}

QCoro::Task<QHash<qint64, QList<QPointF>>> AppProvider::shotPositions(QList<qint64> scheibeIds)
{
    DatabaseWorker::Job<QHash<qint64, QList<QPointF>>> job =
        m_worker->run([ids = std::move(scheibeIds)](DatabaseHelper &db) { return db.shotPositions(ids); });
    co_return co_await job;
}

QCoro::Task<QList<WatchedFileStatus>> AppProvider::watchedStatus(QList<std::pair<QString, QString>> pathsAndHashes)
{
    auto read = [pathsAndHashes = std::move(pathsAndHashes)](DatabaseHelper &db) {
        return db.watchedStatus(pathsAndHashes);
    };
    DatabaseWorker::Job<QList<WatchedFileStatus>> job = m_worker->run(std::move(read));
    co_return co_await job;
}

QCoro::Task<void> AppProvider::rememberWatchedFiles(QList<WatchedFile> files)
{
    auto write = [files = std::move(files)](DatabaseHelper &db) { db.rememberWatchedFiles(files); };
    DatabaseWorker::Job<void> job = m_worker->run(std::move(write));
    co_await job;
}

QCoro::Task<void> AppProvider::readStored(std::function<void(DatabaseHelper &)> read)
{
    DatabaseWorker::Job<void> job = m_worker->run(std::move(read));
    co_await job;
}

void AppProvider::readAhead()
{
    m_worker->run([list = m_list](DatabaseHelper &db) { readList(db, list->list); }); // a failure is met again by loadData
    m_readAheadJob = m_worker->jobsGiven();
}

QCoro::Task<void> AppProvider::loadData()
{
    const quint64 generation = ++m_loadGeneration;
    const quint64 settingsGeneration = m_settingsGeneration;
    try {
        // The settings first: reading them may wait for the keyring (only the first time in a run).
        AppSettings settings = co_await m_settingsService->load();
        if (generation != m_loadGeneration)
            co_return; // a load started later assigns fresher data
        // The results after the wait, so that a change stored meanwhile is in the list: the worker
        // reads after every write started before this point.
        const quint64 readAheadJob = std::exchange(m_readAheadJob, 0);
        const bool readAhead = readAheadJob != 0 && readAheadJob == m_worker->jobsGiven();
        auto read = [list = m_list, readAhead](DatabaseHelper &db) {
            if (!readAhead || !list->list.isRead())
                readList(db, list->list);
            return list->snapshot();
        };
        DatabaseWorker::Job<ScheibenList::Snapshot> job = m_worker->run(std::move(read));
        ScheibenList::Snapshot loaded = co_await job;
        if (generation != m_loadGeneration)
            co_return;
        // One step: the whole list, the settings and the filters; then the notifications, the
        // list's last, each part only when it is new.
        const bool sumsUnchecked = loaded.sumsUnchecked;
        BlockList<Scheibe> previous = takeSnapshot(std::move(loaded));
        bool settingsNew = false;
        if (settingsGeneration == m_settingsGeneration && settings != m_settings) {
            m_settings = std::move(settings); // otherwise a change saved meanwhile is newer
            settingsNew = true;
        }
        const FiltersRead parts = readFilters();
        const bool wasLoading = std::exchange(m_loading, false);
        if (settingsNew)
            Q_EMIT settingsChanged();
        if (parts.switches)
            Q_EMIT switchesChanged();
        if (parts.filters)
            Q_EMIT filtersChanged();
        Q_EMIT listChanged();
        releaseOnWorker(std::move(previous));
        setLoadError(QString());
        if (wasLoading)
            Q_EMIT loadingChanged();
        if (sumsUnchecked)
            checkUncheckedSums().then([] {}, [](const std::exception &) {});
    } catch (const std::exception &error) {
        // A failed load ends the waiting too; the screens say why instead of showing an empty list.
        if (generation == m_loadGeneration) {
            const auto *own = dynamic_cast<const RingfolioError *>(&error);
            setLoadError(own ? own->message() : QString::fromLocal8Bit(error.what()));
            finishLoading();
        }
        throw;
    }
}

void AppProvider::setLoadError(const QString &message)
{
    if (message == m_loadError)
        return;
    m_loadError = message;
    Q_EMIT loadErrorChanged();
}

void AppProvider::refuseWhileUnreadable() const
{
    if (!m_loadError.isEmpty())
        throw DatabaseError(m_loadError, QStringLiteral("write refused: the stored results could not be read"));
}

void AppProvider::finishLoading()
{
    if (!m_loading)
        return;
    m_loading = false;
    Q_EMIT loadingChanged();
}

void AppProvider::loadFilters()
{
    const FiltersRead read = readFilters();
    if (read.switches)
        Q_EMIT switchesChanged();
    if (read.filters)
        Q_EMIT filtersChanged();
}

AppProvider::FiltersRead AppProvider::readFilters()
{
    const ListFilters filters = m_settingsService->loadFilters();
    const DevSwitches switches = m_settingsService->loadSwitches();
    FiltersRead read;
    read.filters = filters.discipline != m_filterDiscipline || filters.name != m_filterName;
    read.switches = switches.devMode != m_devMode || switches.devModeEdit != m_devModeEdit
        || switches.devModeAllowDuplicates != m_devModeAllowDuplicates;
    m_filterDiscipline = filters.discipline;
    m_filterName = filters.name;
    m_devMode = switches.devMode;
    m_devModeEdit = switches.devModeEdit;
    m_devModeAllowDuplicates = switches.devModeAllowDuplicates;
    return read;
}

QCoro::Task<void> AppProvider::reloadAfterWrite()
{
    // The write has committed: a failing reload must not report the operation as failed (a caller
    // would try again and store it twice). The screens still hear of the change.
    try {
        co_await loadData();
    } catch (const std::exception &error) {
        qCWarning(lcProvider).noquote() << "reload after a write failed:" << errorDisplayText(error);
        Q_EMIT listChanged();
    }
}

QString AppProvider::unreadableNotice() const
{
    if (m_unreadableCount == 0)
        return QString();
    if (m_unreadableCount == 1)
        return QStringLiteral("1 Eintrag konnte nicht gelesen werden");
    return QStringLiteral("%1 Einträge konnten nicht gelesen werden").arg(m_unreadableCount);
}

BlockList<Scheibe> AppProvider::takeSnapshot(ScheibenList::Snapshot snapshot)
{
    // Every write that has come back is in it (the worker's jobs come back in order).
    m_batchBehind = false;
    m_batchTimer.stop();
    m_shooterNames = std::move(snapshot.shooterNames);
    m_disciplines = std::move(snapshot.disciplines);
    m_unreadableCount = snapshot.unreadable;
    m_months = std::move(snapshot.months);
    m_sumsDisagree = std::move(snapshot.sumsDisagree);
    return std::exchange(m_scheiben, std::move(snapshot.scheiben));
}

void AppProvider::releaseOnWorker(BlockList<Scheibe> previous)
{
    // Freeing a hundred thousand results takes a while; when the screens have let go of the
    // previous list, the worker's job holds its last reference. Results a screen still holds stay.
    if (!previous.isEmpty())
        m_worker->run([previous = std::move(previous)](DatabaseHelper &) {});
}

QCoro::Task<void> AppProvider::showStored(ScheibenList::Snapshot snapshot, bool complete)
{
    BlockList<Scheibe> previous = takeSnapshot(std::move(snapshot));
    if (!complete) {
        qCWarning(lcProvider).noquote() << "the stored result cannot be read back: the list is read again";
        releaseOnWorker(std::move(previous));
        co_await reloadAfterWrite();
        co_return;
    }
    Q_EMIT listChanged();
    releaseOnWorker(std::move(previous));
}

QCoro::Task<void> AppProvider::checkUncheckedSums()
{
    const quint64 generation = m_loadGeneration;
    auto check = [list = m_list](DatabaseHelper &db) -> std::optional<ScheibenList::Snapshot> {
        if (!list->list.sumsUnchecked())
            return std::nullopt; // checked by an earlier job, or read again meanwhile
        QSet<qint64> disagreeing;
        try {
            disagreeing = SumCheck::checkUnchecked(db);
        } catch (const std::exception &error) {
            qCWarning(lcProvider).noquote() << "sum check of the stored results failed:" << errorDisplayText(error);
        }
        list->list.markSumsChecked(disagreeing);
        if (disagreeing.isEmpty())
            return std::nullopt; // nothing to show
        return list->snapshot();
    };
    DatabaseWorker::Job<std::optional<ScheibenList::Snapshot>> job = m_worker->run(std::move(check));
    std::optional<ScheibenList::Snapshot> checked = co_await job;
    // A load started since shows the marks with its own list (the worker's list carries them).
    if (!checked || generation != m_loadGeneration)
        co_return;
    BlockList<Scheibe> previous = takeSnapshot(std::move(*checked));
    Q_EMIT listChanged();
    releaseOnWorker(std::move(previous));
}

QCoro::Task<qint64> AppProvider::addScheibe(ResultRecord record)
{
    return storeScheibe(std::move(record), false);
}

QCoro::Task<qint64> AppProvider::addScheibeInBatch(ResultRecord record)
{
    return storeScheibe(std::move(record), true);
}

QCoro::Task<qint64> AppProvider::storeScheibe(ResultRecord record, bool inBatch)
{
    refuseWhileUnreadable();
    std::optional<std::chrono::milliseconds> batchInterval;
    if (inBatch)
        batchInterval = m_batchInterval;
    // One transaction: a failure stores nothing and removes nothing.
    auto write = [list = m_list, record = std::move(record), allow = m_devModeAllowDuplicates,
                  batchInterval](DatabaseHelper &db) {
        // Checked from the record as written and kept with it, so that no read checks it again.
        const bool disagrees = !SumCheck::disagreements(record).isEmpty();
        DatabaseHelper::StoredResult stored = db.insertResult(record, allow, disagrees);
        return listAfterWrite(db, *list, std::move(stored), disagrees, batchInterval);
    };
    DatabaseWorker::Job<Written> job = m_worker->run(std::move(write));
    if (inBatch)
        ++m_batchWrites;
    std::optional<Written> written;
    try {
        written = co_await job;
    } catch (...) {
        if (inBatch)
            --m_batchWrites;
        throw;
    }
    if (inBatch)
        --m_batchWrites;
    if (written->snapshot)
        co_await showStored(std::move(*written->snapshot), written->complete);
    else
        batchBehind();
    co_return written->id;
}

void AppProvider::setBatchInterval(std::chrono::milliseconds interval)
{
    m_batchInterval = interval;
}

void AppProvider::batchBehind()
{
    m_batchBehind = true;
    if (m_batchTimer.isActive())
        return;
    m_batchTimer.start(m_batchInterval);
}

QCoro::Task<void> AppProvider::showStoredBatch()
{
    // A result of a batch still being stored is shown too: the worker makes the copy after it.
    if (m_batchBehind || m_batchWrites > 0)
        co_await showWorkerList();
}

QCoro::Task<void> AppProvider::showWorkerList()
{
    DatabaseWorker::Job<ScheibenList::Snapshot> job = m_worker->run([list = m_list](DatabaseHelper &) {
        return list->snapshot();
    });
    ScheibenList::Snapshot snapshot = co_await job;
    co_await showStored(std::move(snapshot), true);
}

QCoro::Task<qint64> AppProvider::replaceScheibe(qint64 oldId, ResultRecord record)
{
    refuseWhileUnreadable();
    auto write = [list = m_list, oldId, record = std::move(record), allow = m_devModeAllowDuplicates](
                     DatabaseHelper &db) {
        const bool disagrees = !SumCheck::disagreements(record).isEmpty();
        DatabaseHelper::StoredResult stored;
        db.transaction([&] {
            db.deleteScheibe(oldId);
            stored = db.insertResult(record, allow, disagrees);
        });
        stored.removedIds.append(oldId);
        return listAfterWrite(db, *list, std::move(stored), disagrees);
    };
    DatabaseWorker::Job<Written> job = m_worker->run(std::move(write));
    Written written = co_await job;
    co_await showStored(std::move(*written.snapshot), written.complete);
    co_return written.id;
}

QCoro::Task<void> AppProvider::deleteScheibe(qint64 id)
{
    refuseWhileUnreadable();
    auto write = [list = m_list, id](DatabaseHelper &db) {
        db.deleteScheibe(id);
        list->list.apply({id}, std::nullopt);
        return list->snapshot();
    };
    DatabaseWorker::Job<ScheibenList::Snapshot> job = m_worker->run(std::move(write));
    ScheibenList::Snapshot snapshot = co_await job;
    co_await showStored(std::move(snapshot), true);
}

QVariant AppProvider::parseTypedValue(const QString &text)
{
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QVariant();
    const QString trimmed = text.trimmed();
    static const QRegularExpression integer(QStringLiteral("^([+-]?)(?:(0[xX])([0-9a-fA-F]+)|([0-9]+))$"));
    if (!text.contains(QLatin1Char('.'))) {
        const auto m = integer.match(trimmed);
        if (m.hasMatch()) {
            bool ok = false;
            const bool hex = !m.captured(2).isEmpty();
            qint64 value = hex ? m.captured(3).toLongLong(&ok, 16) : m.captured(4).toLongLong(&ok, 10);
            if (ok) {
                if (m.captured(1) == QLatin1String("-"))
                    value = -value;
                return QVariant(qlonglong(value));
            }
        }
    }
    static const QRegularExpression floating(
        QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    if (floating.match(trimmed).hasMatch()) {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (ok)
            return QVariant(value);
    }
    return QVariant(text);
}

QCoro::Task<void> AppProvider::updateDbField(QString table, qint64 id, QString column, QString text)
{
    refuseWhileUnreadable();
    auto write = [table = std::move(table), id, column = std::move(column), value = parseTypedValue(text)](
                     DatabaseHelper &db) { db.updateField(table, id, column, value); };
    DatabaseWorker::Job<void> job = m_worker->run(std::move(write));
    co_await job;
    co_await reloadAfterWrite();
}

QCoro::Task<void> AppProvider::addResults(QList<ResultRecord> records,
                                           std::function<void(qint64 stored, qint64 total)> progress)
{
    refuseWhileUnreadable();
    auto write = [records = std::move(records), allow = m_devModeAllowDuplicates,
                  progress = std::move(progress)](DatabaseHelper &db) {
        const qint64 total = records.size();
        // Each result's sum check is kept with it, so the list read after the restore marks them
        // all at once.
        const auto disagrees = [](const ResultRecord &record) { return !SumCheck::disagreements(record).isEmpty(); };
        db.importAll(
            records, allow,
            [&](qsizetype stored) {
                if (progress)
                    progress(stored, total);
            },
            disagrees);
    };
    DatabaseWorker::Job<void> job = m_worker->run(std::move(write));
    co_await job;
    co_await reloadAfterWrite();
}

QCoro::Task<void> AppProvider::updateSettings(AppSettings settings)
{
    ++m_settingsGeneration;
    m_settings = settings;
    try {
        co_await m_settingsService->save(settings);
    } catch (const CredentialStoreUnavailable &) {
        // Everything but the password was stored and the password holds for this run: the screens
        // must show the new settings even though the save reports the keyring failure.
        Q_EMIT settingsChanged();
        throw;
    }
    Q_EMIT settingsChanged();
}

QUrl AppProvider::dialogFolder(const QString &purpose, const QUrl &fallback) const
{
    const QString folder = m_settingsService->dialogFolder(purpose);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QUrl::fromLocalFile(folder);
    return fallback;
}

void AppProvider::rememberDialogFile(const QString &purpose, const QUrl &file)
{
    if (!file.isLocalFile())
        return;
    const QFileInfo info(file.toLocalFile());
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (folder != m_settingsService->dialogFolder(purpose))
        m_settingsService->saveDialogFolder(purpose, folder);
}

void AppProvider::setFilterDiscipline(std::optional<QString> value)
{
    m_filterDiscipline = std::move(value);
    saveFilters();
    Q_EMIT filtersChanged();
}

void AppProvider::setFilterName(std::optional<QString> value)
{
    m_filterName = std::move(value);
    saveFilters();
    Q_EMIT filtersChanged();
}

void AppProvider::saveSwitches()
{
    m_settingsService->saveSwitches({m_devMode, m_devModeEdit, m_devModeAllowDuplicates});
    Q_EMIT switchesChanged();
}

QCoro::Task<void> AppProvider::setDevMode(bool value)
{
    m_devMode = value;
    saveSwitches();
    co_return;
}

QCoro::Task<void> AppProvider::setDevModeEdit(bool value)
{
    m_devModeEdit = value;
    saveSwitches();
    co_return;
}

QCoro::Task<void> AppProvider::setDevModeAllowDuplicates(bool value)
{
    m_devModeAllowDuplicates = value;
    saveSwitches();
    co_return;
}

bool AppProvider::mayReceivePassword(const QString &endpoint) const
{
    return !EndpointSecurity::needsConsent(endpoint) || m_settingsService->loadClearTextEndpoints().contains(endpoint);
}

void AppProvider::allowClearText(const QString &endpoint)
{
    m_settingsService->allowClearText(endpoint);
}

void AppProvider::saveFilters()
{
    m_settingsService->saveFilters({m_filterDiscipline, m_filterName});
}
