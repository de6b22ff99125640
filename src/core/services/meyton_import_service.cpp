#include "meyton_import_service.h"

#include "off_thread.h"
#include "platform/native_path.h"
#include "platform/pdf_text_extractor.h"
#include "platform/sheet_file.h"
#include "ringfolio_error.h"
#include "services/meyton_pdf_parser.h"

#include <QFile>
#include <QThread>
#include <deque>
#include <exception>
#include <optional>

QCoro::Task<MeytonImportService::Imported> MeytonImportService::importFile(QString path, ResultStore &store)
{
    // A name given as text is UTF-8 as bytes: it is read and kept where it is.
    QCoro::Task<Imported> importing = importNativeFile(QFile::encodeName(path), QString(), store);
    co_return co_await std::move(importing);
}

QCoro::Task<MeytonImportService::Imported> MeytonImportService::importNativeFile(QByteArray path, QString copyFolder,
                                                                                ResultStore &store)
{
    QCoro::Task<Staged> reading = stage(std::move(path), std::move(copyFolder), false);
    Staged staged = co_await std::move(reading);
    QCoro::Task<Imported> committing = commit(std::move(staged), store);
    co_return co_await std::move(committing);
}

QCoro::Task<MeytonImportService::Summary> MeytonImportService::importFiles(QList<QByteArray> paths, QString copyFolder,
                                                                          ResultStore &store, Report report)
{
    Batch batch;
    batch.next = [paths = std::move(paths), next = qsizetype(0)]() mutable -> std::optional<QByteArray> {
        if (next >= paths.size())
            return std::nullopt;
        return paths.at(next++);
    };
    batch.report = std::move(report);
    QCoro::Task<Summary> importing = importBatch(std::move(batch), std::move(copyFolder), store);
    co_return co_await std::move(importing);
}

QCoro::Task<MeytonImportService::Summary> MeytonImportService::importBatch(Batch batch, QString copyFolder,
                                                                          ResultStore &store)
{
    // Each sheet is read on a thread of its own from the moment its task is created; the tasks are
    // awaited, and their results stored, strictly in the order the sheets were handed out. At most
    // as many sheets are read at once as the machine has cores, but sheets read and not yet stored
    // pile up to a bound: while a write waits (the first one waits for the worker to read the
    // whole list when the window has just started), reading goes on instead of stopping at two.
    const int parallel = std::max(1, QThread::idealThreadCount());
    const auto pace = std::make_shared<ReadAhead>();
    const PdfTextExtractor::WarmTables warm;
    std::deque<QCoro::Task<Staged>> reading;
    bool filling = false;
    pace->readMore = [&] {
        // A sheet that fails at once ends its task at once and asks again: no recursion then.
        if (filling)
            return;
        filling = true;
        while (pace->reading < parallel && qsizetype(reading.size()) < maxReadAhead) {
            std::optional<QByteArray> path = batch.next();
            if (!path)
                break;
            ++pace->reading;
            reading.push_back(counted(stage(std::move(*path), copyFolder, batch.pdfNamesOnly), pace));
        }
        filling = false;
    };
    // However this batch ends (even destroyed while it waits), the sheets still being read must not
    // call into it any more.
    struct Closing
    {
        std::shared_ptr<ReadAhead> pace;
        ~Closing() { pace->readMore = nullptr; }
    } closing{pace};
    const auto readAhead = [&pace] { pace->readMore(); };
    const auto stopped = [&batch] { return batch.stop && batch.stop(); };
    // A sheet goes to the store as soon as it is read, before the sheets handed to the store before
    // it are back (up to maxHanded of them): the worker writes them one after another without
    // waiting for the window's thread in between. Outcomes are reported in the order handed out,
    // each as soon as the loop finds it back.
    struct Handed
    {
        qsizetype index = 0;
        std::optional<QCoro::Task<Imported>> storing;
        std::exception_ptr failure; // the sheet could not be read
    };
    std::deque<Handed> handed;
    Summary summary;
    bool ended = false; // stopped: nothing more is handed to the store or reported
    qsizetype nextIndex = 0;
    readAhead();
    while (!handed.empty() || (!ended && !reading.empty())) {
        const bool mayHand = !ended && !reading.empty() && qsizetype(handed.size()) < maxHanded;
        const bool oldestBack = !handed.empty() && (handed.front().failure || handed.front().storing->isReady());
        if (mayHand && !oldestBack) {
            QCoro::Task<Staged> current = std::move(reading.front());
            reading.pop_front();
            readAhead();
            Handed next{nextIndex++, std::nullopt, nullptr};
            try {
                Staged staged = co_await std::move(current);
                if (stopped()) {
                    if (staged.copy)
                        QFile::remove(*staged.record.scheibe.pdfPath);
                    ended = true;
                    continue;
                }
                next.storing = commit(std::move(staged), store, true);
            } catch (const std::exception &) {
                next.failure = std::current_exception();
            }
            handed.push_back(std::move(next));
            continue;
        }
        Handed oldest = std::move(handed.front());
        handed.pop_front();
        Imported imported;
        bool stored = false;
        try {
            if (oldest.failure)
                std::rethrow_exception(oldest.failure);
            imported = co_await std::move(*oldest.storing);
            stored = true;
        } catch (const std::exception &error) {
            ended = ended || stopped();
            if (!ended) {
                ++summary.failed;
                batch.report(oldest.index, nullptr, &error);
            }
        }
        ended = ended || stopped();
        if (stored && !ended) {
            ++summary.imported;
            if (imported.positionsUnreadable)
                ++summary.withoutPositions;
            batch.report(oldest.index, &imported, nullptr);
        }
        if (!ended)
            readAhead(); // sheets added meanwhile join
    }
    // Nothing more is read: the tasks left below end without asking for more.
    pace->readMore = nullptr;
    // The last results stored are shown before the batch ends; a stopped batch may have lost its
    // store (it is shown by the store's own timer then).
    if (!stopped())
        co_await store.showStoredBatch();
    // Stopped: what is still being read is let finish and left unstored.
    while (!reading.empty()) {
        QCoro::Task<Staged> left = std::move(reading.front());
        reading.pop_front();
        try {
            const Staged staged = co_await std::move(left);
            if (staged.copy)
                QFile::remove(*staged.record.scheibe.pdfPath);
        } catch (const std::exception &) {
        }
    }
    co_return summary;
}

QCoro::Task<MeytonImportService::Staged> MeytonImportService::counted(QCoro::Task<Staged> task,
                                                                     std::shared_ptr<ReadAhead> pace)
{
    // Counted down however the reading ends, and the next sheet starts at once.
    struct Ended
    {
        std::shared_ptr<ReadAhead> pace;
        ~Ended()
        {
            --pace->reading;
            if (pace->readMore)
                pace->readMore();
        }
    } ended{std::move(pace)};
    co_return co_await std::move(task);
}

QCoro::Task<MeytonImportService::Staged> MeytonImportService::stage(QByteArray path, QString copyFolder,
                                                                   bool pdfNamesOnly)
{
    const QString shown = NativePath::displayText(path);
    if (pdfNamesOnly && !shown.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        throw RingfolioError(QStringLiteral("Keine PDF-Datei"), shown);
    if (const std::optional<QString> text = NativePath::toText(path)) {
        // Read by the bytes it came with; the result keeps the same name as text.
        QCoro::Task<Staged> reading = readSheet(std::move(path), *text);
        co_return co_await std::move(reading);
    }
    // Copied off this thread: a file on a share that does not answer must not hold the window.
    const MeytonPdfParser::Limits limits;
    QCoro::Task<QString> copying = OffThread::run<QString>(
        [path, copyFolder, limits] { return SheetFile::copyInto(path, copyFolder, limits.maxFileSize); },
        limits.timeLimit,
        RingfolioError(PdfTextExtractor::tooSlowMessage(), QStringLiteral("time limit passed copying %1").arg(shown)));
    const QString copy = co_await std::move(copying);
    Staged staged;
    try {
        QCoro::Task<Staged> reading = readSheet(QFile::encodeName(copy), copy);
        staged = co_await std::move(reading);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    staged.copy = true;
    co_return staged;
}

QCoro::Task<MeytonImportService::Staged> MeytonImportService::readSheet(QByteArray path, QString keptPath)
{
    // Not a coroutine itself (see OffThread::run); the task it returns is.
    const MeytonPdfParser::Limits limits;
    const auto deadline = std::chrono::steady_clock::now() + limits.timeLimit;
    RingfolioError timeout = MeytonPdfParser::timeLimitError(path);
    return OffThread::run<Staged>(
        [path = std::move(path), keptPath = std::move(keptPath), limits, deadline] {
            const MeytonParseResult result = MeytonPdfParser::parseNativeFileHere(path, limits, deadline);
            return Staged{toRecord(result, keptPath), result.positionsUnreadable, false};
        },
        limits.timeLimit, std::move(timeout));
}

QCoro::Task<MeytonImportService::Imported> MeytonImportService::commit(Staged staged, ResultStore &store, bool inBatch)
{
    Imported imported;
    imported.positionsUnreadable = staged.positionsUnreadable;
    const QString kept = staged.record.scheibe.pdfPath.value_or(QString());
    if (staged.copy)
        imported.copy = kept;
    try {
        QCoro::Task<qint64> storing = inBatch ? store.addScheibeInBatch(std::move(staged.record))
                                              : store.addScheibe(std::move(staged.record));
        imported.id = co_await std::move(storing);
    } catch (...) {
        if (staged.copy)
            QFile::remove(kept);
        throw;
    }
    co_return imported;
}

QString MeytonImportService::positionsUnreadableNote()
{
    return QStringLiteral("ohne Trefferlagen: die Zeichnung der Scheibe ist nicht lesbar");
}

QCoro::Task<qint64> MeytonImportService::reimport(Scheibe scheibe, ResultStore &store)
{
    if (!scheibe.pdfPath || scheibe.pdfPath->isEmpty())
        throw RingfolioError(QStringLiteral("Kein gespeichertes PDF für diesen Eintrag"));
    if (!scheibe.id)
        throw RingfolioError(QStringLiteral("Der Eintrag ist nicht gespeichert."),
                             QStringLiteral("reimport of a Scheibe without id"));

    const QString path = *scheibe.pdfPath;
    QCoro::Task<Staged> reading = readSheet(QFile::encodeName(path), path);
    Staged staged = co_await std::move(reading);
    co_return co_await store.replaceScheibe(*scheibe.id, std::move(staged.record));
}

ResultRecord MeytonImportService::toRecord(const MeytonParseResult &result, const QString &path)
{
    ResultRecord record;
    Scheibe &s = record.scheibe;
    s.scheibenId = result.scheibenId;
    s.shooterName = result.shooterName;
    s.discipline = result.discipline;
    s.shooterClass = result.shooterClass;
    s.date = result.date;
    s.totalRing = result.totalRing;
    s.totalRing01 = result.totalRing01;
    s.innerZehner = result.innerZehner;
    s.bestTeiler = result.bestTeiler;
    s.seriesCount = result.serien.size();
    s.pdfPath = path;
    s.targetType = result.targetType;
    s.scoringFormat = result.scoringFormat;

    // Unmarked shots are known not to be inner tens only where the sheet marks any.
    const bool marks = result.marksInnerZehner();
    for (const MeytonSerie &meytonSerie : result.serien) {
        Serie serie;
        serie.serieNumber = meytonSerie.number;
        serie.totalRing = meytonSerie.totalRing;
        serie.totalRing01 = meytonSerie.totalRing01;
        record.serien.append(serie);

        QList<Treffer> shots;
        for (qsizetype i = 0; i < meytonSerie.shots.size(); ++i) {
            const MeytonShot &shot = meytonSerie.shots.at(i);
            Treffer treffer;
            treffer.shotNumber = i + 1;
            treffer.ring = shot.ring;
            treffer.ring01 = shot.ring01;
            treffer.posX = shot.x;
            treffer.posY = shot.y;
            if (marks)
                treffer.innerZehner = shot.innerZehner;
            shots.append(treffer);
        }
        record.treffer.append(std::move(shots));
    }
    return record;
}
