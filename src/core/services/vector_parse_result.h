#pragma once

#include <QList>

// Position of one shot centre relative to the target centre, in hundredths of a millimetre;
// x to the right, y upward (the target diagram draws positive y above the centre).
struct ShotCoordinate
{
    double x = 0;
    double y = 0;

    friend bool operator==(const ShotCoordinate &, const ShotCoordinate &) = default;
};

// What the drawing of a result sheet yields: the shot positions in drawing order (possibly none).
struct VectorParseResult
{
    QList<ShotCoordinate> shots;
};
