#pragma once

#include "models/result_record.h"
#include "meyton_api_scheibe_item.h"
#include "models/date_time_value.h"
#include "models/record_map.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reading the scoring server's answers: body text, JSON, and the documents of the result lists,
// the single result, the token and the user list. No network here, so the rules can be tested
// and fuzzed on their own. Every shape failure throws RecordFormatError, JSON syntax FormatError;
// nothing partial is ever returned.
class MeytonApiDocument
{
public:
    // Nesting deeper than this is refused: no answer of the server needs it, and walking such a
    // document recursively would exhaust the stack.
    static constexpr int maxDepth = 64;

    // The body as text: UTF-8 for application/json without a charset, the declared charset when
    // there is one, Latin-1 otherwise. Malformed bytes become replacement characters.
    static QString bodyText(const QByteArray &body, const QByteArray &contentType);
    // Server text made safe to show: control characters (also tabs, line breaks, DEL and the C1
    // range, which a terminal would act on) become U+FFFD; longer texts are cut to maxLength
    // characters with "…".
    static QString visibleText(const QString &text, qsizetype maxLength = -1);
    // The body parsed as JSON (decoded as bodyText does); FormatError on a syntax error, on
    // malformed UTF-8 and on nesting deeper than maxDepth.
    static RecordMap parse(const QByteArray &body, const QByteArray &contentType);

    // Token answer: an object whose "access_token" is a string.
    static QString accessToken(const RecordMap &document);
    // Result list: an array of list entries, in the server's order.
    static QList<MeytonApiScheibeItem> scheibenList(const RecordMap &document);
    // One element of that list. Every key must hold its JSON type (integers without fraction or
    // exponent); "SportpassID" is checked and dropped. Throws RecordFormatError otherwise.
    static MeytonApiScheibeItem scheibeItem(const RecordMap &json);
    // User list: an array of objects, passed on unchanged.
    static QList<RecordMap> userList(const RecordMap &document);
    // Single result: {"scheibe": {...}, "serien": [...], "treffer": [...]}.
    static ResultRecord buildImportResult(const RecordMap &document);

    // ISO-8601 text ("2024-03-09", "2024-03-09T14:05:00", "2024-03-09 14:05:00.123Z"); null, any
    // other kind and unparsable text give no date. Never throws.
    static std::optional<DateTimeValue> parseDateOrNull(const RecordMap &value);
    // As parseDateOrNull, falling back to the current local time.
    static DateTimeValue parseDate(const RecordMap &value);

    // "zehntel" when the discipline names tenth-ring scoring, otherwise "ring".
    static QString scoringFormat(const QString &disziplin);
    // "lg", "lp" or "unknown" from the discipline or, failing that, from the first shot below
    // 10.9 (its Teiler against the ring); shots is the result's "treffer" array.
    static QString targetType(const QString &disziplin, const RecordMap &shots);

    // TotalRing is sent in tenths: rounded to whole rings, halves away from zero.
    static qint64 roundTenths(qint64 tenths);
};
