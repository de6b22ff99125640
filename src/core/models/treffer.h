#pragma once

#include "record_map.h"

#include <optional>

// One shot inside a series. Positions are hundredths of a millimetre from the target centre,
// x to the right, y upward; both absent when the source gives no position. innerZehner says
// whether the source marks the shot as an inner ten (the result's innerZehner counts them); it is
// absent where the source marks none: the server, entry by hand, a sheet without marks, and every
// shot stored before the marks were kept. In a map its key is present only with a value (1 or 0),
// so the maps of shots without it are those of before.
struct Treffer
{
    std::optional<qint64> id;
    qint64 serieId = 0;
    qint64 shotNumber = 0;
    double ring = 0;
    double ring01 = 0;
    std::optional<double> posX;
    std::optional<double> posY;
    std::optional<bool> innerZehner;

    bool hasPosition() const { return posX.has_value() && posY.has_value(); }

    RecordMap toMap() const;
    static Treffer fromMap(const RecordMap &map);
};
