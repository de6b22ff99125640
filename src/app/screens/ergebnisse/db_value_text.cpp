/*
 * Writes a stored record value as the text the database view shows, or as the text an edit starts
 * from, choosing the form by the value's JSON kind.
 */
#include "db_value_text.h"

#include "models/score_text.h"

#include <charconv>

namespace DbValueText {

namespace {

QString shortestExact(double value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same double; 64
    // characters are far more than any double needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // A whole value keeps its kind visible: 385.0, not 385 (exponent forms already differ).
    bool digitsOnly = !text.isEmpty();
    for (QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('-'))
            digitsOnly = false;
    }
    // 385.0 comes out as "385" and gets ".0" appended; "1e+20" contains 'e' and stays as it is.
    if (digitsOnly)
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString of(const RecordMap &value)
{
    if (value.is_null())
        return QStringLiteral("NULL");
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float())
        return shortestExact(value.get<double>());
    if (value.is_string())
        return RecordFields::toQString(value);
    // Booleans show as 1 and 0. Arrays and objects fall through to their JSON dump.
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    return QString::fromStdString(value.dump());
}

QString oneDecimal(const RecordMap &value)
{
    if (value.is_number())
        return ScoreText::formatFixed(value.get<double>(), 1);
    return of(value);
}

QString editText(const RecordMap &value)
{
    // Null starts the edit empty rather than with the text "NULL".
    return value.is_null() ? QString() : of(value);
}

} // namespace DbValueText
