#include "meyton_api_scheibe_item.h"

#include "meyton_api_document.h"

using namespace RecordFields;

QString MeytonApiScheibeItem::fullName() const
{
    return nachname + QLatin1Char(' ') + vorname;
}

MeytonApiScheibeItem MeytonApiScheibeItem::fromJson(const RecordMap &json)
{
    MeytonApiScheibeItem item;
    item.scheibenId = requireInt(json, "ScheibenID");
    item.nachname = requireText(json, "Nachname");
    item.vorname = requireText(json, "Vorname");
    item.disziplin = requireText(json, "Disziplin");
    item.totalRing = requireInt(json, "TotalRing");
    const auto zeitstempel = json.find("Zeitstempel");
    const DateTimeValue when =
        MeytonApiDocument::parseDate(zeitstempel == json.end() ? RecordMap(nullptr) : *zeitstempel);
    // The same instant on the local clock: a list shows the user's own time of day.
    item.zeitstempel = DateTimeValue(when.microsecondsSinceEpoch(), false);
    item.starterliste = requireText(json, "Starterliste");
    requireInt(json, "SportpassID");
    return item;
}
