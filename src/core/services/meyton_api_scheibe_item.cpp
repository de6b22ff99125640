/*
 * Joins family name and given name with one blank, family name first.
 */
#include "meyton_api_scheibe_item.h"

QString MeytonApiScheibeItem::fullName() const
{
    return nachname + QLatin1Char(' ') + vorname;
}
