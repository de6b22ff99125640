#pragma once

#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"

#include <QList>

// One result fetched from the scoring server, not yet stored: the records carry no ids and their
// parent ids are 0; AppProvider::addScheibe sets them while inserting. treffer[i] holds the shots
// of serien[i], ascending by shot number.
struct MeytonApiImportResult
{
    Scheibe scheibe;
    QList<Serie> serien;
    QList<QList<Treffer>> treffer;
};
