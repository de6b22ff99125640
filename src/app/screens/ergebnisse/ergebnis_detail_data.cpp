/*
 * Builds the shot lists of the detail screen from the loaded series. Each list walks the series in
 * their stored order and looks up each series' shots by its id, so a series without an id adds no
 * shots and an id missing from trefferBySerie adds an empty list.
 */
#include "ergebnis_detail_data.h"

QList<Treffer> ErgebnisDetailData::allTreffer() const
{
    QList<Treffer> shots;
    if (!serien)
        return shots;
    for (const Serie &serie : *serien) {
        if (serie.id)
            shots += trefferBySerie.value(*serie.id);
    }
    return shots;
}

QList<Treffer> ErgebnisDetailData::filteredTreffer() const
{
    if (selectedSerien.isEmpty())
        return allTreffer();
    QList<Treffer> shots;
    if (!serien)
        return shots;
    for (const Serie &serie : *serien) {
        if (serie.id && selectedSerien.contains(*serie.id))
            shots += trefferBySerie.value(*serie.id);
    }
    return shots;
}

QHash<qint64, qint64> ErgebnisDetailData::globalShotNumbers() const
{
    QHash<qint64, qint64> numbers;
    if (!serien)
        return numbers;
    // Shots of all earlier series, counted whether or not they have ids. Example: series of 10 and
    // 5 shots give the third shot of the second series the number 10 + 2 + 1 = 13.
    qint64 before = 0;
    for (const Serie &serie : *serien) {
        const QList<Treffer> shots = serie.id ? trefferBySerie.value(*serie.id) : QList<Treffer>();
        for (qsizetype k = 0; k < shots.size(); ++k) {
            if (shots[k].id)
                numbers.insert(*shots[k].id, before + k + 1);
        }
        before += shots.size();
    }
    return numbers;
}

bool ErgebnisDetailData::hasPositions() const
{
    for (const QList<Treffer> &shots : trefferBySerie) {
        for (const Treffer &t : shots) {
            if (t.posX)
                return true;
        }
    }
    return false;
}

void ErgebnisDetailData::toggleSerie(qint64 serieId)
{
    // QSet::remove tells whether the id was there: a selected series is taken out of the filter,
    // any other is added.
    if (!selectedSerien.remove(serieId))
        selectedSerien.insert(serieId);
}
