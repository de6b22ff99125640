#pragma once

#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"

#include <QList>

// One result with everything that belongs to it: the Scheibe, its series and, in treffer[i], the
// shots of serien[i]. Parsers and the server client produce it without ids (parent ids 0); the
// database writer sets the ids while storing it.
struct ResultRecord
{
    Scheibe scheibe;
    QList<Serie> serien;
    QList<QList<Treffer>> treffer;
};
