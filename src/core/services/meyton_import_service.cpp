#include "meyton_import_service.h"

#include "ringfolio_error.h"
#include "services/meyton_pdf_parser.h"

#include <QThread>
#include <deque>

QCoro::Task<MeytonImportService::Imported> MeytonImportService::importFile(QString path, ResultStore &store)
{
    const MeytonParseResult result = co_await MeytonPdfParser::parseFile(path);
    // Named, not a temporary in the co_await: g++ 12 destroys such temporaries twice.
    ResultRecord record = toRecord(result, path);
    const qint64 id = co_await store.addScheibe(std::move(record));
    co_return Imported{id, result.positionsUnreadable};
}

QCoro::Task<void> MeytonImportService::importFiles(QStringList paths, ResultStore &store, Report report)
{
    // Each parse runs on a thread of its own from the moment its task is created; the tasks are
    // awaited, and their results stored, strictly in the given order.
    const qsizetype ahead = std::max(1, QThread::idealThreadCount());
    std::deque<QCoro::Task<MeytonParseResult>> reading;
    qsizetype next = 0;
    while (next < paths.size() && qsizetype(reading.size()) < ahead)
        reading.push_back(MeytonPdfParser::parseFile(paths.at(next++)));
    for (qsizetype index = 0; index < paths.size(); ++index) {
        QCoro::Task<MeytonParseResult> current = std::move(reading.front());
        reading.pop_front();
        if (next < paths.size())
            reading.push_back(MeytonPdfParser::parseFile(paths.at(next++)));
        Imported imported;
        bool stored = false;
        try {
            const MeytonParseResult result = co_await std::move(current);
            ResultRecord record = toRecord(result, paths.at(index));
            imported.id = co_await store.addScheibe(std::move(record));
            imported.positionsUnreadable = result.positionsUnreadable;
            stored = true;
        } catch (const std::exception &error) {
            report(index, nullptr, &error);
        }
        if (stored)
            report(index, &imported, nullptr);
    }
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
