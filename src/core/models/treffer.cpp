/*
 * Turns a shot into a RecordMap and back. posX and posY are always written, as null when absent,
 * while innerZehner is written only when known, as the integer 1 or 0, and is read back with
 * optionalFlag.
 */
#include "treffer.h"

using namespace RecordFields;

RecordMap Treffer::toMap() const
{
    RecordMap map = RecordMap::object();
    if (id)
        map["id"] = *id;
    map["serieId"] = serieId;
    map["shotNumber"] = shotNumber;
    map["ring"] = ring;
    map["ring01"] = ring01;
    map["posX"] = posX ? RecordMap(*posX) : RecordMap(nullptr);
    map["posY"] = posY ? RecordMap(*posY) : RecordMap(nullptr);
    if (innerZehner)
        map["innerZehner"] = qint64(*innerZehner ? 1 : 0);
    return map;
}

Treffer Treffer::fromMap(const RecordMap &map)
{
    Treffer t;
    t.id = optionalInt(map, "id");
    t.serieId = requireInt(map, "serieId");
    t.shotNumber = requireInt(map, "shotNumber");
    t.ring = requireNumber(map, "ring");
    t.ring01 = requireNumber(map, "ring01");
    t.posX = optionalNumber(map, "posX");
    t.posY = optionalNumber(map, "posY");
    t.innerZehner = optionalFlag(map, "innerZehner");
    return t;
}
