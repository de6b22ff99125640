#pragma once

#include "models/record_map.h"

#include <QString>

// How the database view writes a stored value: integers in decimal, floating values in their
// shortest exact decimal form (whole values with ".0": 385.0), texts as they are (a date is its
// stored ISO-8601 text), null as "NULL".
namespace DbValueText {

QString of(const RecordMap &value);
// A number with one decimal (the shot table), "NULL" for null.
QString oneDecimal(const RecordMap &value);
// The text an edit starts from: the full value, empty for null.
QString editText(const RecordMap &value);

} // namespace DbValueText
