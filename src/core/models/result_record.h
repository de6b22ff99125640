#pragma once

#include "models/scheibe.h"
#include "models/serie.h"
#include "models/treffer.h"

#include <QList>

// One result with everything that belongs to it, as it travels between the readers of a source
// (a result sheet, the scoring server, a backup) and the one writer in DatabaseHelper. treffer[i]
// holds the shots of serien[i] in shot order. Before storing, ids may be empty and parent ids 0:
// the writer sets them.
struct ResultRecord
{
    Scheibe scheibe;
    QList<Serie> serien;
    QList<QList<Treffer>> treffer;
};
