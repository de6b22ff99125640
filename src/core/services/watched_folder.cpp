#include "watched_folder.h"

#include "database/database_helper.h"
#include "off_thread.h"
#include "platform/sheet_file.h"
#include "ringfolio_error.h"
#include "ringfolio_logging.h"
#include "services/meyton_import_service.h"
#include "services/meyton_pdf_parser.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A look at the folder that takes longer than this (a share that does not answer) counts as the
// folder being away; it is looked for again later.
constexpr auto listLimit = 60s;
// Hashing a burst of sheets; each is at most the parser's file size.
constexpr auto hashLimit = 10min;

QString messageOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const RingfolioError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

WatchedFolder::FileOutcome outcomeOf(const QString &path, WatchedFolder::Outcome kind, const QString &message = {},
                                     const QString &display = {})
{
    WatchedFolder::FileOutcome outcome;
    outcome.path = path;
    outcome.outcome = kind;
    outcome.message = message;
    outcome.display = display;
    return outcome;
}

} // namespace

WatchedFolder::WatchedFolder(ResultStore &results, WatchedFileStore &files, QString copyFolder, Timing timing,
                             QObject *parent)
    : QObject(parent)
    , m_results(results)
    , m_files(files)
    , m_copyFolder(std::move(copyFolder))
    , m_timing(timing)
{
    m_clock.start();
    m_scanTimer.setSingleShot(true);
    connect(&m_scanTimer, &QTimer::timeout, this, [this] { scan(); });
    m_rememberTimer.setSingleShot(true);
    m_rememberTimer.setInterval(250ms);
    connect(&m_rememberTimer, &QTimer::timeout, this, [this] { writeRemembered(); });
    // Any change of the folder's entries, and of a failed file that is watched on its own (it is
    // taken again when it changes), leads to a look at the folder.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scheduleScan(0ms); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { scheduleScan(0ms); });
}

WatchedFolder::WatchedFolder(ResultStore &results, WatchedFileStore &files, QString copyFolder, QObject *parent)
    : WatchedFolder(results, files, std::move(copyFolder), Timing(), parent)
{
}

WatchedFolder::~WatchedFolder()
{
    // What is known to be taken is handed to the store still: its writes outlive this object.
    if (!m_toRemember.isEmpty())
        m_files.rememberWatchedFiles(std::exchange(m_toRemember, {}));
}

QString WatchedFolder::summaryText(qsizetype imported)
{
    if (imported == 1)
        return QStringLiteral("1 Ergebnis aus dem überwachten Ordner importiert");
    return QStringLiteral("%1 Ergebnisse aus dem überwachten Ordner importiert").arg(imported);
}

bool WatchedFolder::idle() const
{
    return !m_scanning && !m_checking && !m_importing && !m_remembering && m_toRemember.isEmpty() && m_pending.isEmpty()
           && m_toCheck.isEmpty() && m_toImport.empty();
}

void WatchedFolder::setFolder(const QString &folder)
{
    const QString cleaned = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (cleaned == m_folder)
        return;
    ++m_generation;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_scanTimer.stop();
    m_pending.clear();
    m_settled.clear();
    m_toCheck.clear();
    m_burstTotal -= qint64(m_toImport.size());
    m_toImport.clear();
    m_folder = cleaned;
    qCDebug(lcWatch).noquote() << "watched folder:" << (m_folder.isEmpty() ? QStringLiteral("none") : m_folder);
    setAvailable(true);
    if (!m_folder.isEmpty())
        scheduleScan(0ms);
    maybeEndBurst();
}

void WatchedFolder::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT availableChanged(available);
}

void WatchedFolder::scheduleScan(std::chrono::milliseconds after)
{
    if (m_folder.isEmpty())
        return;
    if (m_scanTimer.isActive() && m_scanTimer.remainingTimeAsDuration() <= after)
        return;
    m_scanTimer.start(after);
}

WatchedFolder::Listing WatchedFolder::list(const QString &folder)
{
    Listing listing;
    if (!QFileInfo(folder).isDir())
        return listing;
    listing.exists = true;
    // Only the folder itself: subfolders (and links to folders, which may loop) are not entered.
    // A link is followed to what it names; one that loops or dangles is no file and is left out.
    QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (!info.fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || !info.isFile())
            continue;
        listing.files.append({info.absoluteFilePath(),
                              {info.size(), info.lastModified().toMSecsSinceEpoch(),
                               info.metadataChangeTime().toMSecsSinceEpoch()}});
    }
    // Taken in the order of their names (the system lists in no particular order).
    std::sort(listing.files.begin(), listing.files.end(),
              [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return listing;
}

QList<WatchedFolder::Candidate> WatchedFolder::hash(const QList<Entry> &entries)
{
    const qint64 maxSize = MeytonPdfParser::Limits().maxFileSize;
    QList<Candidate> candidates;
    candidates.reserve(entries.size());
    for (const Entry &entry : entries) {
        Candidate candidate{entry.path, entry.stamp, {}, {}};
        try {
            // Read as the import reads it: a file that cannot be a sheet is refused before reading.
            const QByteArray bytes = SheetFile::read(QFile::encodeName(entry.path), maxSize);
            candidate.stamp.size = bytes.size();
            candidate.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        } catch (const std::exception &error) {
            candidate.readError = messageOf(error);
        }
        candidates.append(std::move(candidate));
    }
    return candidates;
}

QCoro::Task<void> WatchedFolder::scan()
{
    if (m_folder.isEmpty())
        co_return;
    if (m_scanning) {
        m_scanAgain = true;
        co_return;
    }
    m_scanning = true;
    QPointer<WatchedFolder> self(this);
    const quint64 generation = m_generation;
    const QString folder = m_folder;
    Listing listing;
    try {
        QCoro::Task<Listing> listing_ = OffThread::run<Listing>(
            [folder] { return list(folder); }, listLimit,
            RingfolioError(QStringLiteral("Der überwachte Ordner antwortet nicht: %1").arg(folder),
                           QStringLiteral("listing %1 took too long").arg(folder)));
        listing = co_await std::move(listing_);
    } catch (const std::exception &error) {
        qCWarning(lcWatch).noquote() << "watched folder not listed:" << error.what();
    }
    if (!self)
        co_return;
    m_scanning = false;
    if (generation == m_generation)
        taken(listing);
    if (std::exchange(m_scanAgain, false))
        scheduleScan(0ms);
    maybeEndBurst();
}

void WatchedFolder::taken(const Listing &listing)
{
    if (!listing.exists) {
        // Gone (unmounted, deleted, renamed): what was seen is forgotten, so that everything is
        // looked at again when it is back (the store knows what was taken).
        if (m_available)
            qCWarning(lcWatch).noquote() << "watched folder missing:" << m_folder;
        const QStringList watched = m_watcher.files() + m_watcher.directories();
        if (!watched.isEmpty())
            m_watcher.removePaths(watched);
        m_pending.clear();
        m_settled.clear();
        setAvailable(false);
        scheduleScan(m_timing.missing);
        return;
    }
    // The system drops the watch of a folder that was removed; one made again is watched anew.
    if (!m_watcher.directories().contains(m_folder) && !m_watcher.addPath(m_folder))
        qCWarning(lcWatch).noquote() << "watched folder cannot be watched, looked at on each change only:" << m_folder;
    setAvailable(true);

    const qint64 now = m_clock.elapsed();
    QSet<QString> present;
    QList<Entry> ready;
    for (const Entry &entry : listing.files) {
        present.insert(entry.path);
        const auto settled = m_settled.constFind(entry.path);
        if (settled != m_settled.constEnd() && *settled == entry.stamp) {
            m_pending.remove(entry.path);
            continue;
        }
        const auto pending = m_pending.find(entry.path);
        if (pending == m_pending.end() || pending->stamp != entry.stamp) {
            m_pending.insert(entry.path, {entry.stamp, now}); // new, or still being written
            continue;
        }
        if (now - pending->since < m_timing.settle.count())
            continue;
        m_pending.erase(pending);
        m_settled.insert(entry.path, entry.stamp);
        ready.append(entry);
    }
    m_pending.removeIf([&present](const auto &it) { return !present.contains(it.key()); });
    m_settled.removeIf([&present](const auto &it) { return !present.contains(it.key()); });
    if (!m_pending.isEmpty())
        scheduleScan(m_timing.poll);
    if (!ready.isEmpty()) {
        m_toCheck += ready;
        checkQueued();
    }
}

QCoro::Task<void> WatchedFolder::checkQueued()
{
    if (m_checking)
        co_return;
    m_checking = true;
    QPointer<WatchedFolder> self(this);
    while (!m_toCheck.isEmpty()) {
        const quint64 generation = m_generation;
        const QList<Entry> entries = std::exchange(m_toCheck, {});
        QList<Candidate> candidates;
        QList<WatchedFileStatus> statuses;
        QString failure;
        QString failureDisplay;
        try {
            QCoro::Task<QList<Candidate>> hashing = OffThread::run<QList<Candidate>>(
                [entries] { return hash(entries); }, hashLimit,
                RingfolioError(QStringLiteral("Die Dateien des überwachten Ordners konnten nicht rechtzeitig gelesen werden"),
                               QStringLiteral("hashing %1 files took too long").arg(entries.size())));
            candidates = co_await std::move(hashing);
            if (!self)
                co_return;
            QList<std::pair<QString, QString>> keys;
            keys.reserve(candidates.size());
            for (const Candidate &candidate : candidates)
                keys.append({candidate.path, candidate.sha256});
            QCoro::Task<QList<WatchedFileStatus>> looking = m_files.watchedStatus(std::move(keys));
            statuses = co_await std::move(looking);
        } catch (const std::exception &error) {
            failure = messageOf(error);
            failureDisplay = errorDisplayText(error);
        }
        if (!self)
            co_return;
        if (generation != m_generation)
            continue; // another folder now
        if (!failure.isEmpty()) {
            // Nothing could be looked up: the files fail now and are taken again when they change
            // (or the next time the application starts).
            for (const Entry &entry : entries) {
                FileOutcome outcome = outcomeOf(entry.path, Outcome::Failed, failure, failureDisplay);
                m_burst.failures.append(outcome);
                finish(std::move(outcome), true);
            }
            continue;
        }
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const Candidate &candidate = candidates.at(i);
            const WatchedFileStatus &status = statuses.at(i);
            const std::optional<WatchedFile> &before = status.atPath;
            const bool unchanged =
                before && before->size == candidate.stamp.size && before->sha256 == candidate.sha256;
            if (unchanged && before->error) {
                const QString display = errorDisplayText(RingfolioError(*before->error));
                finish(outcomeOf(candidate.path, Outcome::FailedBefore, *before->error, display),
                       !before->sha256.isEmpty());
                continue;
            }
            if (!candidate.readError.isEmpty()) {
                FileOutcome outcome = outcomeOf(candidate.path, Outcome::Failed, candidate.readError,
                                                errorDisplayText(RingfolioError(candidate.readError)));
                m_burst.failures.append(outcome);
                remember({candidate.path, candidate.stamp.size, QString(), candidate.readError});
                finish(std::move(outcome));
                continue;
            }
            if (unchanged) {
                finish(outcomeOf(candidate.path, Outcome::Known));
                continue;
            }
            if (status.contentImported) {
                // Renamed or moved here: the content is stored already.
                remember({candidate.path, candidate.stamp.size, candidate.sha256, std::nullopt});
                finish(outcomeOf(candidate.path, Outcome::Known));
                continue;
            }
            m_toImport.push_back(candidate);
            ++m_burstTotal;
        }
        if (!m_toImport.empty()) {
            Q_EMIT progress(m_burstDone, m_burstTotal);
            importQueued();
        }
    }
    m_checking = false;
    maybeEndBurst();
}

QCoro::Task<void> WatchedFolder::importQueued()
{
    if (m_importing)
        co_return; // the running batch takes them: it asks for the next sheet after each one
    m_importing = true;
    QPointer<WatchedFolder> self(this);
    while (self && !m_toImport.empty()) {
        // The sheets in the order handed out; the batch reports by that index.
        auto handed = std::make_shared<QList<Candidate>>();
        MeytonImportService::Batch batch;
        batch.next = [self, handed]() -> std::optional<QByteArray> {
            if (!self || self->m_toImport.empty())
                return std::nullopt;
            handed->append(std::move(self->m_toImport.front()));
            self->m_toImport.pop_front();
            return QFile::encodeName(handed->constLast().path);
        };
        batch.report = [self, handed](qsizetype index, const MeytonImportService::Imported *imported,
                                      const std::exception *error) {
            if (!self)
                return;
            const Candidate &candidate = handed->at(index);
            FileOutcome outcome = outcomeOf(candidate.path, Outcome::Imported);
            bool storeFailed = false;
            if (imported) {
                outcome.scheibeId = imported->id;
                outcome.positionsUnreadable = imported->positionsUnreadable;
            } else {
                outcome.outcome = Outcome::Failed;
                outcome.message = messageOf(*error);
                outcome.display = errorDisplayText(*error);
                storeFailed = dynamic_cast<const DatabaseError *>(error) != nullptr;
            }
            self->reported(candidate, outcome, storeFailed);
        };
        // Ends when this object goes (the application closes): what is read is not stored, but for the
        // few sheets already handed to the store (not remembered, they are taken again after a restart,
        // where the duplicate rule replaces them).
        batch.stop = [self] { return !self; };
        QCoro::Task<MeytonImportService::Summary> importing =
            MeytonImportService::importBatch(std::move(batch), m_copyFolder, m_results);
        co_await std::move(importing);
    }
    if (!self)
        co_return;
    m_importing = false;
    m_rememberTimer.stop();
    writeRemembered();
    maybeEndBurst();
}

void WatchedFolder::reported(const Candidate &candidate, const FileOutcome &outcome, bool storeFailed)
{
    // Remembered only after the store said how it went: a sheet that was not stored is never
    // remembered as imported.
    if (outcome.outcome == Outcome::Imported) {
        ++m_burst.imported;
        if (outcome.positionsUnreadable)
            ++m_burst.withoutPositions;
        remember({candidate.path, candidate.stamp.size, candidate.sha256, std::nullopt});
    } else {
        m_burst.failures.append(outcome);
        // A failure of the database (a full disk) is not the file's: it is not remembered, so the
        // file is taken again on the next start (in this run, only when it changes).
        if (!storeFailed)
            remember({candidate.path, candidate.stamp.size, candidate.sha256, outcome.message});
    }
    ++m_burstDone;
    Q_EMIT progress(m_burstDone, m_burstTotal);
    finish(outcome, outcome.outcome == Outcome::Failed);
}

void WatchedFolder::remember(WatchedFile file)
{
    m_toRemember.append(std::move(file));
    // While a batch runs, the memory is written a few times a second rather than between every
    // two sheets (each write is a commit the next sheet would wait for); at its end at once.
    if (!m_importing)
        writeRemembered();
    else if (!m_rememberTimer.isActive())
        m_rememberTimer.start();
}

QCoro::Task<void> WatchedFolder::writeRemembered()
{
    if (m_remembering)
        co_return; // the running write takes the rest after it
    m_remembering = true;
    QPointer<WatchedFolder> self(this);
    while (!m_toRemember.isEmpty()) {
        QList<WatchedFile> files = std::exchange(m_toRemember, {});
        const qsizetype count = files.size();
        try {
            QCoro::Task<void> writing = m_files.rememberWatchedFiles(std::move(files));
            co_await std::move(writing);
        } catch (const std::exception &error) {
            // Not remembered (a full disk): taken again after a restart, when the duplicate rule
            // replaces a result that was stored after all.
            qCWarning(lcWatch).noquote() << count << "watched files not remembered:" << error.what();
        }
        if (!self)
            co_return;
    }
    m_remembering = false;
    maybeEndBurst();
}

void WatchedFolder::finish(FileOutcome outcome, bool watchFile)
{
    // A failed file that could be read is watched on its own as well: a change of it in place is
    // no change of the folder's entries, but it is taken again then. (One that may not be read
    // cannot be watched; the folder hears of a change of its permissions.)
    if (watchFile && !m_watcher.files().contains(outcome.path))
        m_watcher.addPath(outcome.path);
    Q_EMIT fileDone(outcome);
}

void WatchedFolder::maybeEndBurst()
{
    if (!idle())
        return;
    m_burstDone = 0;
    m_burstTotal = 0;
    if (m_burst.imported == 0 && m_burst.failures.isEmpty())
        return;
    Q_EMIT burstFinished(std::exchange(m_burst, {}));
}
