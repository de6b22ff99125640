/*
 * Turns a series into a RecordMap and back; id is written only when present, and fromMap reads
 * each other key with a require reader, so all four must be in the map.
 */
#include "serie.h"

using namespace RecordFields;

RecordMap Serie::toMap() const
{
    RecordMap map = RecordMap::object();
    if (id)
        map["id"] = *id;
    map["scheibeId"] = scheibeId;
    map["serieNumber"] = serieNumber;
    map["totalRing"] = totalRing;
    map["totalRing01"] = totalRing01;
    return map;
}

Serie Serie::fromMap(const RecordMap &map)
{
    Serie s;
    s.id = optionalInt(map, "id");
    s.scheibeId = requireInt(map, "scheibeId");
    s.serieNumber = requireInt(map, "serieNumber");
    s.totalRing = requireNumber(map, "totalRing");
    s.totalRing01 = requireNumber(map, "totalRing01");
    return s;
}
