#pragma once

#include "models/ergebnis_detail_texts.h"
#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The loaded series and shots of one result and the lists the detail screen derives from them.
struct ErgebnisDetailData
{
    std::optional<QList<Serie>> serien; // in serieNumber order; absent while loading
    QHash<qint64, QList<Treffer>> trefferBySerie; // shots of each series id, in shotNumber order
    QSet<qint64> selectedSerien;                  // series filter; empty = all

    bool loaded() const { return serien.has_value(); }
    // Shots of all series, series after series; empty while loading.
    QList<Treffer> allTreffer() const;
    // The shots of the selected series only, or all when none is selected.
    QList<Treffer> filteredTreffer() const;
    // Shot id to its number over the whole result: the k-th shot of a series follows the shots of
    // all earlier series. Shots without id get none.
    QHash<qint64, qint64> globalShotNumbers() const;
    // Some shot has a position, so the target diagram is worth showing.
    bool hasPositions() const;

    void toggleSerie(qint64 serieId);
    void selectAllSerien() { selectedSerien.clear(); }
};
