/*
 * Turns a result into a RecordMap keyed by column name and back. toMap writes every field, nulls
 * included; fromMap requires most keys and fills shooterClass, targetType and scoringFormat with
 * the struct's own defaults when they are absent, so a map without them reads like a freshly made
 * Scheibe.
 */
#include "scheibe.h"

using namespace RecordFields;

RecordMap Scheibe::toMap() const
{
    RecordMap map = RecordMap::object();
    if (id)
        map["id"] = *id;
    map["scheibenId"] = scheibenId;
    map["shooterName"] = text(shooterName);
    map["discipline"] = text(discipline);
    map["shooterClass"] = text(shooterClass);
    // The date travels as ISO text, and fromMap reads it back with requireDate.
    map["date"] = text(date.toIsoString());
    map["totalRing"] = totalRing;
    map["totalRing01"] = totalRing01;
    map["innerZehner"] = innerZehner;
    map["bestTeiler"] = bestTeiler ? RecordMap(*bestTeiler) : RecordMap(nullptr);
    map["seriesCount"] = seriesCount;
    map["pdfPath"] = pdfPath ? text(*pdfPath) : RecordMap(nullptr);
    map["targetType"] = text(targetType);
    map["scoringFormat"] = text(scoringFormat);
    return map;
}

Scheibe Scheibe::fromMap(const RecordMap &map)
{
    Scheibe s;
    // An absent id leaves the optional empty, which is not the same as an id of 0.
    s.id = optionalInt(map, "id");
    s.scheibenId = requireInt(map, "scheibenId");
    s.shooterName = requireText(map, "shooterName");
    s.discipline = requireText(map, "discipline");
    s.shooterClass = optionalText(map, "shooterClass").value_or(QString());
    s.date = requireDate(map, "date");
    s.totalRing = requireNumber(map, "totalRing");
    s.totalRing01 = requireNumber(map, "totalRing01");
    s.innerZehner = requireInt(map, "innerZehner");
    s.bestTeiler = optionalNumber(map, "bestTeiler");
    s.seriesCount = requireInt(map, "seriesCount");
    s.pdfPath = optionalText(map, "pdfPath");
    s.targetType = optionalText(map, "targetType").value_or(QStringLiteral("unknown"));
    s.scoringFormat = optionalText(map, "scoringFormat").value_or(QStringLiteral("ring"));
    return s;
}
