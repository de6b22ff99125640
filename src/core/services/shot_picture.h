#pragma once

#include "models/block_list.h"
#include "models/local_clock.h"
#include "models/scheibe.h"
#include "services/group_analysis.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

// The stored shot positions of results, by result id, in hundredths of a millimetre. A result that
// was read and has no positioned shot maps to an empty list.
using ShotPositions = QHash<qint64, QList<QPointF>>;

// Every positioned shot of a set of results on one target per target type, with the group figures
// of all of them together: what a coach reads a systematic offset from. Pure value code, safe on
// any thread; the cost of showing a picture does not grow with its shots, because the shots are
// summed into a fixed raster here (a density of pellet discs) and the figures that need the
// outline of the group (extreme spread, covering circle) are taken from the few shots that can lie
// on it.
class ShotPicture
{
public:
    // The "letzte N" choice: the N most recent results of each target type, or every result.
    static constexpr int allResults = 0;

    // How much of the target's square each shot covers, on a square raster centred on the target
    // centre (row 0 at the top, y upward as on the target). A value is the number of pellet discs
    // that cover the pixel's centre.
    struct Density
    {
        int side = 0;
        double halfExtent = 0; // the raster spans -halfExtent..halfExtent on both axes
        std::vector<float> values; // side * side, row after row
        float maxValue = 0;

        bool isEmpty() const { return maxValue <= 0; }
    };

    struct Target
    {
        QString targetType; // "lg" or "lp", as the target is drawn
        qsizetype results = 0;
        GroupFigures figures;
        Density density;
    };

    // What a target's raster covers: half the side of its square and the pellet's radius, both in
    // hundredths of a millimetre, and the raster's side in pixels.
    struct Canvas
    {
        double halfExtent = 0;
        double discRadius = 0;
        int side = 0;
    };
    using CanvasOf = std::function<Canvas(const QString &targetType)>;

    // "lp" for the air-pistol target, "lg" for every other type (drawn as the air-rifle target).
    static QString targetKey(const QString &targetType);

    // The picture of `results` (any order; the most recent by date count for `last`): results
    // without positions are left out, the others grouped by targetKey in order of the newest result
    // of each type. last = allResults takes every result, otherwise the `last` most recent results
    // with positions of each type. The clock orders the dates; make it on the UI thread when
    // building elsewhere (looking up the system's zone is not safe on two threads at once).
    static ShotPicture build(const BlockList<Scheibe> &results, const ShotPositions &positions, int last,
                             const CanvasOf &canvasOf, const LocalClock &clock = LocalClock());

    // GroupAnalysis::analyse of the shots, computed in one pass over them plus the analysis of the
    // shots that can lie on the group's outline (for each height the leftmost and rightmost): the
    // same figures in far less time for a large group.
    static GroupFigures figures(const std::vector<QPointF> &shots);

    bool isEmpty() const { return targets.isEmpty(); }

    QList<Target> targets;
    qsizetype withoutPositions = 0; // results of the input that have no positioned shot
};
