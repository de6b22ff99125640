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

QCoro::Task<MeytonImportService::Imported> MeytonImportService::importFile(QString path, ResultStore &store)
{
    const MeytonParseResult result = co_await MeytonPdfParser::parseFile(path);
    // Named, not a temporary in the co_await: g++ 12 destroys such temporaries twice.
    ResultRecord record = toRecord(result, path);
    const qint64 id = co_await store.addScheibe(std::move(record));
    co_return Imported{id, result.positionsUnreadable, QString()};
}

QCoro::Task<MeytonImportService::Imported> MeytonImportService::importNativeFile(QByteArray path, QString copyFolder,
                                                                                ResultStore &store)
{
    if (const std::optional<QString> text = NativePath::toText(path))
        co_return co_await importFile(*text, store);
    QCoro::Task<Staged> reading = stage(std::move(path), std::move(copyFolder));
    const Staged staged = co_await std::move(reading);
    co_return co_await commit(staged, store);
}

QCoro::Task<void> MeytonImportService::importFiles(QList<QByteArray> paths, QString copyFolder, ResultStore &store,
                                                   Report report)
{
    // Each sheet is read on a thread of its own from the moment its task is created; the tasks are
    // awaited, and their results stored, strictly in the given order.
    const qsizetype ahead = std::max(1, QThread::idealThreadCount());
    const PdfTextExtractor::WarmTables warm;
    std::deque<QCoro::Task<Staged>> reading;
    qsizetype next = 0;
    while (next < paths.size() && qsizetype(reading.size()) < ahead)
        reading.push_back(stage(paths.at(next++), copyFolder));
    for (qsizetype index = 0; index < paths.size(); ++index) {
        QCoro::Task<Staged> current = std::move(reading.front());
        reading.pop_front();
        if (next < paths.size())
            reading.push_back(stage(paths.at(next++), copyFolder));
        Imported imported;
        bool stored = false;
        try {
            const Staged staged = co_await std::move(current);
            imported = co_await commit(staged, store);
            stored = true;
        } catch (const std::exception &error) {
            report(index, nullptr, &error);
        }
        if (stored)
            report(index, &imported, nullptr);
    }
}

QCoro::Task<MeytonImportService::Staged> MeytonImportService::stage(QByteArray path, QString copyFolder)
{
    Staged staged;
    if (const std::optional<QString> text = NativePath::toText(path)) {
        staged.path = *text;
    } else {
        // Copied off this thread: a file on a share that does not answer must not hold the window.
        const MeytonPdfParser::Limits limits;
        QCoro::Task<QString> copying = OffThread::run<QString>(
            [path, copyFolder, limits] { return SheetFile::copyInto(path, copyFolder, limits.maxFileSize); },
            limits.timeLimit,
            RingfolioError(PdfTextExtractor::tooSlowMessage(),
                           QStringLiteral("time limit passed copying %1").arg(NativePath::displayText(path))));
        staged.path = co_await std::move(copying);
        staged.copy = true;
    }
    try {
        QCoro::Task<MeytonParseResult> parsing = MeytonPdfParser::parseFile(staged.path);
        staged.result = co_await std::move(parsing);
    } catch (...) {
        if (staged.copy)
            QFile::remove(staged.path);
        throw;
    }
    co_return staged;
}

QCoro::Task<MeytonImportService::Imported> MeytonImportService::commit(const Staged &staged, ResultStore &store)
{
    ResultRecord record = toRecord(staged.result, staged.path);
    Imported imported;
    imported.positionsUnreadable = staged.result.positionsUnreadable;
    if (staged.copy)
        imported.copy = staged.path;
    try {
        imported.id = co_await store.addScheibe(std::move(record));
    } catch (...) {
        if (staged.copy)
            QFile::remove(staged.path);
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
    const MeytonParseResult result = co_await MeytonPdfParser::parseFile(path);
    ResultRecord record = toRecord(result, path);
    co_return co_await store.replaceScheibe(*scheibe.id, std::move(record));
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
            shots.append(treffer);
        }
        record.treffer.append(std::move(shots));
    }
    return record;
}
