/*
 * Reads typed fields out of a record and converts cells between the record's JSON values and the
 * SQL layer's QVariant. Every reader goes through find, which insists on an object; the require
 * variants then insist on the key, while the optional variants treat an absent key and a null
 * alike as no value. A value of the wrong kind ends in wrongKind, so every failure is a
 * RecordFormatError naming the key, the kind expected and, through kindName, the kind found.
 * Integers are only those that fit in qint64, so an unsigned value above its maximum fails an
 * integer read yet still reads as a number.
 */
#include "record_map.h"

#include <limits>

namespace RecordFields {
namespace {

// Checked on every read, so a record that is a list or a scalar fails with its own message rather
// than as a missing key.
const RecordMap *find(const RecordMap &map, const char *key)
{
    if (!map.is_object())
        throw RecordFormatError(QStringLiteral("Datensatz ist kein Objekt"));
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

const RecordMap &require(const RecordMap &map, const char *key)
{
    const RecordMap *value = find(map, key);
    if (!value)
        throw RecordFormatError(QStringLiteral("Feld „%1“ fehlt").arg(QLatin1String(key)));
    return *value;
}

[[noreturn]] void wrongKind(const char *key, const QString &expected, const RecordMap &value)
{
    throw RecordFormatError(QStringLiteral("Feld „%1“: %2 erwartet, %3 gefunden")
                                .arg(QLatin1String(key), expected, kindName(value)));
}

// nlohmann keeps non-negative integers as unsigned; one above the qint64 maximum, such as 2^63,
// would not come back intact from get<qint64>, so it counts as not an integer. A float such as
// 385.0 is never an integer here.
bool isInteger(const RecordMap &value)
{
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

qint64 integerOf(const char *key, const RecordMap &value)
{
    if (!isInteger(value))
        wrongKind(key, QStringLiteral("Ganzzahl"), value);
    return value.get<qint64>();
}

// Accepts all three numeric kinds, so the integer 385 reads as 385.0; only text, booleans, null,
// lists and objects fail.
double numberOf(const char *key, const RecordMap &value)
{
    if (isInteger(value))
        return double(value.get<qint64>());
    if (value.is_number_unsigned()) // beyond the signed range, still a number
        return double(value.get<quint64>());
    if (!value.is_number_float())
        wrongKind(key, QStringLiteral("Zahl"), value);
    return value.get<double>();
}

} // namespace

QString kindName(const RecordMap &value)
{
    switch (value.type()) {
    case RecordMap::value_t::null: return QStringLiteral("null");
    case RecordMap::value_t::boolean: return QStringLiteral("Wahrheitswert");
    case RecordMap::value_t::number_integer: return QStringLiteral("Ganzzahl");
    // Names the out-of-range number itself, since a plain "Ganzzahl" would leave the message
    // saying an integer was expected and an integer was found.
    case RecordMap::value_t::number_unsigned:
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return QStringLiteral("Ganzzahl außerhalb des 64-Bit-Bereichs (%1)").arg(value.get<quint64>());
        return QStringLiteral("Ganzzahl");
    case RecordMap::value_t::number_float: return QStringLiteral("Zahl mit Nachkommastellen");
    case RecordMap::value_t::string: return QStringLiteral("Text");
    case RecordMap::value_t::array: return QStringLiteral("Liste");
    case RecordMap::value_t::object: return QStringLiteral("Objekt");
    default: return QStringLiteral("unbekannter Wert");
    }
}

qint64 requireInt(const RecordMap &map, const char *key)
{
    return integerOf(key, require(map, key));
}

std::optional<qint64> optionalInt(const RecordMap &map, const char *key)
{
    const RecordMap *value = find(map, key);
    if (!value || value->is_null())
        return std::nullopt;
    return integerOf(key, *value);
}

double requireNumber(const RecordMap &map, const char *key)
{
    return numberOf(key, require(map, key));
}

std::optional<double> optionalNumber(const RecordMap &map, const char *key)
{
    const RecordMap *value = find(map, key);
    if (!value || value->is_null())
        return std::nullopt;
    return numberOf(key, *value);
}

// Only the integers 0 and 1 pass: 2, 1.0 and a JSON boolean true all throw, since the database
// keeps the flag as an integer.
std::optional<bool> optionalFlag(const RecordMap &map, const char *key)
{
    const RecordMap *value = find(map, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!isInteger(*value) || (value->get<qint64>() != 0 && value->get<qint64>() != 1))
        wrongKind(key, QStringLiteral("0 oder 1"), *value);
    return value->get<qint64>() == 1;
}

QString requireText(const RecordMap &map, const char *key)
{
    const RecordMap &value = require(map, key);
    if (!value.is_string())
        wrongKind(key, QStringLiteral("Text"), value);
    return toQString(value);
}

std::optional<QString> optionalText(const RecordMap &map, const char *key)
{
    const RecordMap *value = find(map, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, QStringLiteral("Text"), *value);
    return toQString(*value);
}

// The message quotes the text, so an impossible date such as 2024-02-30 or a year outside 1 to
// 9999 can be found in the data.
DateTimeValue requireDate(const RecordMap &map, const char *key)
{
    const QString text = requireText(map, key);
    const auto date = DateTimeValue::parseIso(text);
    if (!date)
        throw RecordFormatError(QStringLiteral("Feld „%1“: „%2“ ist kein ISO-8601-Datum")
                                    .arg(QLatin1String(key), text));
    return *date;
}

// The kinds a cell holds map one to one; booleans, lists, objects and integers beyond the qint64
// range have no cell and throw.
QVariant toVariant(const RecordMap &value)
{
    switch (value.type()) {
    case RecordMap::value_t::null: return QVariant();
    case RecordMap::value_t::number_integer: return QVariant(qlonglong(value.get<qint64>()));
    case RecordMap::value_t::number_unsigned:
        if (isInteger(value))
            return QVariant(qlonglong(value.get<qint64>()));
        break;
    case RecordMap::value_t::number_float: return QVariant(value.get<double>());
    case RecordMap::value_t::string: return QVariant(toQString(value));
    default: break;
    }
    throw RecordFormatError(QStringLiteral("%1 ist kein Datenbankwert").arg(kindName(value)));
}

// A null QVariant of any type becomes JSON null before its type is looked at. Bool becomes 0 or 1,
// as optionalFlag reads it; a ULongLong above the qint64 maximum keeps its bit pattern and comes
// back negative; any other type is stored as its toString text.
RecordMap fromVariant(const QVariant &value)
{
    if (value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return qint64(value.toLongLong());
    case QMetaType::ULongLong:
        return qint64(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

} // namespace RecordFields
