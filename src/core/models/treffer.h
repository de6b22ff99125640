#pragma once

#include "record_map.h"

#include <optional>

// One shot inside a series. Positions are hundredths of a millimetre from the target centre,
// x to the right, y upward; both absent when the source gives no position.
struct Treffer
{
    std::optional<qint64> id;
    qint64 serieId = 0;
    qint64 shotNumber = 0;
    double ring = 0;
    double ring01 = 0;
    std::optional<double> posX;
    std::optional<double> posY;

    bool hasPosition() const { return posX.has_value() && posY.has_value(); }

    RecordMap toMap() const;
    static Treffer fromMap(const RecordMap &map);
};
