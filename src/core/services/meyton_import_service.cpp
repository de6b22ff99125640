#include "meyton_import_service.h"

#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "services/meyton_pdf_parser.h"

QCoro::Task<MeytonImportService::Imported> MeytonImportService::importFile(QString path, AppProvider &provider)
{
    MeytonParseResult result = co_await MeytonPdfParser::parseFile(path);
    const bool positionsUnreadable = result.positionsUnreadable;
    const qint64 id = co_await store(std::move(result), std::move(path), provider);
    co_return Imported{id, positionsUnreadable};
}

QString MeytonImportService::positionsUnreadableNote()
{
    return QStringLiteral("ohne Trefferlagen: die Zeichnung der Scheibe ist nicht lesbar");
}

QCoro::Task<qint64> MeytonImportService::store(MeytonParseResult result, QString path, AppProvider &provider)
{
    Records records = toRecords(result, path);
    co_return co_await provider.addScheibe(std::move(records.scheibe), std::move(records.serien),
                                           std::move(records.treffer));
}

QCoro::Task<qint64> MeytonImportService::reimport(Scheibe scheibe, AppProvider &provider)
{
    if (!scheibe.pdfPath || scheibe.pdfPath->isEmpty())
        throw RingfolioError(QStringLiteral("Kein gespeichertes PDF für diesen Eintrag"));
    if (!scheibe.id)
        throw RingfolioError(QStringLiteral("Der Eintrag ist nicht gespeichert."),
                             QStringLiteral("reimport of a Scheibe without id"));

    const QString path = *scheibe.pdfPath;
    const MeytonParseResult result = co_await MeytonPdfParser::parseFile(path);
    Records records = toRecords(result, path);
    co_return co_await provider.replaceScheibe(*scheibe.id, std::move(records.scheibe), std::move(records.serien),
                                               std::move(records.treffer));
}

MeytonImportService::Records MeytonImportService::toRecords(const MeytonParseResult &result, const QString &path)
{
    Records records;
    Scheibe &s = records.scheibe;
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
        records.serien.append(serie);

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
        records.treffer.append(shots);
    }
    return records;
}
