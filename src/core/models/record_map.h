#pragma once

#include "date_time_value.h"
#include "ringfolio_error.h"

#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>

// A record as a map from column name to value, keys in column order. JSON values keep the four
// kinds a database cell can hold apart: integer, floating, text and null (385 is not 385.0).
using RecordMap = nlohmann::ordered_json;

// A value of the wrong kind or a missing key while reading a record.
class RecordFormatError : public RingfolioError
{
public:
    using RingfolioError::RingfolioError;
};

namespace RecordFields {

qint64 requireInt(const RecordMap &map, const char *key);
std::optional<qint64> optionalInt(const RecordMap &map, const char *key);
double requireNumber(const RecordMap &map, const char *key);
std::optional<double> optionalNumber(const RecordMap &map, const char *key);
// A yes/no cell as the database keeps it: 1 or 0; absent or null is no answer.
std::optional<bool> optionalFlag(const RecordMap &map, const char *key);
QString requireText(const RecordMap &map, const char *key);
std::optional<QString> optionalText(const RecordMap &map, const char *key);
DateTimeValue requireDate(const RecordMap &map, const char *key);

// Text in and out of JSON strings (UTF-8).
inline RecordMap text(const QString &value) { return value.toStdString(); }
inline QString toQString(const RecordMap &value) { return QString::fromStdString(value.get<std::string>()); }

// Cells of the SQL layer: qlonglong, double, QString or null.
QVariant toVariant(const RecordMap &value);
RecordMap fromVariant(const QVariant &value);

// A short German name of a value's kind for messages ("Text", "Zahl mit Nachkommastellen", ...).
QString kindName(const RecordMap &value);

} // namespace RecordFields
