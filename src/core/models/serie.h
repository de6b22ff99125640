#pragma once

#include "record_map.h"

#include <optional>

// One series of shots inside a result; linked to its Scheibe only through scheibeId.
struct Serie
{
    std::optional<qint64> id;
    qint64 scheibeId = 0;
    qint64 serieNumber = 0;
    double totalRing = 0;
    double totalRing01 = 0;

    RecordMap toMap() const;
    static Serie fromMap(const RecordMap &map);
};
