/*
 * Turns the scoring server's raw answers into checked values. bodyText and parse first pick a
 * decoder from the Content-Type header, through parseContentType and encodingOf. parse then reads
 * the JSON with a depth limit and maps reader errors to FormatError. The document readers check
 * the top-level shape and each field through the member, require… and RecordFields helpers, and
 * throw RecordFormatError at the first mismatch. buildImportResult gathers the head, series and
 * shots of one result into a ResultRecord, grouping shots by series number. scheibenList builds
 * each list entry with scheibeItem.
 */
#include "meyton_api_document.h"

#include <QStringDecoder>
#include <algorithm>
#include <map>

using namespace RecordFields;

namespace {

// A Content-Type header split into what encodingOf needs.
struct ContentType
{
    QByteArray mediaType; // lower case, without parameters
    std::optional<QByteArray> charset; // lower case, without quotes
};

// The first ';'-separated part is the media type; a later charset parameter wins over an earlier
// one. For `application/json; charset="UTF-8"` this gives "application/json" and "utf-8".
ContentType parseContentType(const QByteArray &header)
{
    ContentType result;
    const QList<QByteArray> parts = header.split(';');
    result.mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value.toLower();
    }
    return result;
}

enum class BodyEncoding { Utf8, Latin1, Other };

// Which decoder reads the body; an unknown charset falls back to Latin-1, which reads any byte.
BodyEncoding encodingOf(const ContentType &type, QStringConverter::Encoding *other)
{
    if (!type.charset)
        return type.mediaType == "application/json" ? BodyEncoding::Utf8 : BodyEncoding::Latin1;
    const QByteArray &name = *type.charset;
    if (name == "utf-8" || name == "utf8")
        return BodyEncoding::Utf8;
    if (name == "iso-8859-1" || name == "latin1" || name == "l1" || name == "iso_8859-1"
        || name == "us-ascii" || name == "ascii")
        return BodyEncoding::Latin1;
    const auto encoding = QStringConverter::encodingForName(name.constData());
    // A name that maps to the system encoding is read as UTF-8, so the result does not depend on
    // the machine's locale.
    if (encoding && *encoding != QStringConverter::System && *encoding != QStringConverter::Utf8) {
        *other = *encoding;
        return BodyEncoding::Other;
    }
    // A name Qt resolves to UTF-8 or the system encoding reads as UTF-8; an unknown name reads as
    // Latin-1.
    return encoding ? BodyEncoding::Utf8 : BodyEncoding::Latin1;
}

// A missing key yields a reference to one static null value, so callers can test its kind or pass
// it on without a lookup result.
const RecordMap &member(const RecordMap &object, const char *key)
{
    static const RecordMap null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// The message names the key and the kind found, including null for a missing key.
const RecordMap &requireObject(const RecordMap &object, const char *key)
{
    const RecordMap &value = member(object, key);
    if (!value.is_object())
        throw RecordFormatError(QStringLiteral("Feld „%1“: Objekt erwartet, %2 gefunden")
                                    .arg(QLatin1String(key), kindName(value)));
    return value;
}

const RecordMap &requireArray(const RecordMap &object, const char *key)
{
    const RecordMap &value = member(object, key);
    if (!value.is_array())
        throw RecordFormatError(QStringLiteral("Feld „%1“: Liste erwartet, %2 gefunden")
                                    .arg(QLatin1String(key), kindName(value)));
    return value;
}

// array chooses whether a list or an object is demanded at the top level.
void requireDocument(const RecordMap &document, bool array)
{
    if (array ? !document.is_array() : !document.is_object())
        throw RecordFormatError(QStringLiteral("Antwort des Servers: %1 erwartet, %2 gefunden")
                                    .arg(array ? QStringLiteral("Liste") : QStringLiteral("Objekt"),
                                         kindName(document)));
}

// The text form of any JSON value, as a name field is shown: strings as they are, a missing value
// or null as "null", everything else as its JSON text.
QString textForm(const RecordMap &value)
{
    if (value.is_string())
        return toQString(value);
    if (value.is_null())
        return QStringLiteral("null");
    return QString::fromStdString(value.dump());
}

} // namespace

QString MeytonApiDocument::bodyText(const QByteArray &body, const QByteArray &contentType)
{
    QStringConverter::Encoding other = QStringConverter::Utf8;
    switch (encodingOf(parseContentType(contentType), &other)) {
    case BodyEncoding::Utf8: return QString::fromUtf8(body);
    case BodyEncoding::Latin1: return QString::fromLatin1(body);
    case BodyEncoding::Other: break;
    }
    QStringDecoder decoder(other);
    return decoder.decode(body);
}

QString MeytonApiDocument::visibleText(const QString &text, qsizetype maxLength)
{
    // The cut comes before the replacement; a negative maxLength never cuts. Ten characters with
    // maxLength 4 become four characters plus "…".
    QString visible = maxLength >= 0 && text.size() > maxLength ? text.left(maxLength) + QChar(0x2026) : text;
    for (QChar &c : visible) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return visible;
}

// Every body is brought to UTF-8 bytes for the JSON reader. Latin-1 conversion cannot fail, but a
// declared other charset with undecodable bytes throws.
RecordMap MeytonApiDocument::parse(const QByteArray &body, const QByteArray &contentType)
{
    QStringConverter::Encoding other = QStringConverter::Utf8;
    QByteArray utf8;
    switch (encodingOf(parseContentType(contentType), &other)) {
    case BodyEncoding::Utf8:
        utf8 = body; // the JSON reader checks the UTF-8 itself
        break;
    case BodyEncoding::Latin1:
        utf8 = QString::fromLatin1(body).toUtf8();
        break;
    case BodyEncoding::Other: {
        QStringDecoder decoder(other);
        const QString text = decoder.decode(body);
        if (decoder.hasError())
            throw FormatError(QStringLiteral("Antwort des Servers ist kein gültiger Text"));
        utf8 = text.toUtf8();
        break;
    }
    }

    // The reader calls this for each parse event with the current depth; throwing stops the
    // reading, and returning true keeps every value.
    const auto limitDepth = [](int depth, RecordMap::parse_event_t, RecordMap &) {
        if (depth > maxDepth)
            throw FormatError(QStringLiteral("Antwort des Servers ist zu tief verschachtelt"));
        return true;
    };
    try {
        return RecordMap::parse(utf8.cbegin(), utf8.cend(), limitDepth);
    } catch (const RecordMap::parse_error &error) {
        // error.byte is the reader's position in the UTF-8 bytes, which can differ from the raw
        // body after a conversion.
        throw FormatError(QStringLiteral("Antwort des Servers ist kein gültiges JSON (Byte %1)")
                              .arg(qulonglong(error.byte)),
                          QString::fromUtf8(error.what()));
    } catch (const RecordMap::exception &error) {
        // A number beyond the range of a double (1e999) is reported as out of range, not as syntax.
        throw FormatError(QStringLiteral("Antwort des Servers ist kein gültiges JSON"), QString::fromUtf8(error.what()));
    }
}

QString MeytonApiDocument::accessToken(const RecordMap &document)
{
    requireDocument(document, false);
    return requireText(document, "access_token");
}

// One malformed element makes the whole list fail.
QList<MeytonApiScheibeItem> MeytonApiDocument::scheibenList(const RecordMap &document)
{
    requireDocument(document, true);
    QList<MeytonApiScheibeItem> items;
    items.reserve(qsizetype(document.size()));
    for (const RecordMap &element : document)
        items.append(scheibeItem(element));
    return items;
}

QList<RecordMap> MeytonApiDocument::userList(const RecordMap &document)
{
    requireDocument(document, true);
    QList<RecordMap> users;
    users.reserve(qsizetype(document.size()));
    for (const RecordMap &element : document) {
        if (!element.is_object())
            throw RecordFormatError(
                QStringLiteral("Benutzerliste: Objekt erwartet, %1 gefunden").arg(kindName(element)));
        users.append(element);
    }
    return users;
}

// A missing member arrives as the null value and gives no date here.
std::optional<DateTimeValue> MeytonApiDocument::parseDateOrNull(const RecordMap &value)
{
    if (!value.is_string())
        return std::nullopt;
    return DateTimeValue::parseIso(toQString(value));
}

DateTimeValue MeytonApiDocument::parseDate(const RecordMap &value)
{
    if (auto date = parseDateOrNull(value))
        return *date;
    return DateTimeValue::currentLocal();
}

QString MeytonApiDocument::scoringFormat(const QString &disziplin)
{
    // Substrings of the upper-cased discipline: "LGA 40" → "zehntel", "LG 40" → "ring".
    static const QLatin1String tenthTokens[] = {QLatin1String("LGA"), QLatin1String("ALG"),
                                                QLatin1String("LPA"), QLatin1String("ALP"),
                                                QLatin1String("0.1"), QLatin1String("AUFL")};
    const QString upper = disziplin.toUpper();
    for (const QLatin1String &token : tenthTokens) {
        if (upper.contains(token))
            return QStringLiteral("zehntel");
    }
    return QStringLiteral("ring");
}

// The discipline decides first, and "LG" is tested before "LP", so a name with both reads "lg".
// Otherwise the first shot with Ring01 below 109 decides. Each shot read throws on a missing
// Ring01 or Teiler01, and no such shot gives "unknown".
QString MeytonApiDocument::targetType(const QString &disziplin, const RecordMap &shots)
{
    const QString upper = disziplin.toUpper();
    if (upper.contains(QLatin1String("LG")))
        return QStringLiteral("lg");
    if (upper.contains(QLatin1String("LP")))
        return QStringLiteral("lp");
    for (const RecordMap &shot : shots) {
        const qint64 ring01 = requireInt(shot, "Ring01");
        const qint64 teiler01 = requireInt(shot, "Teiler01");
        if (ring01 >= 109)
            continue;
        // An air-pistol ring is 8 mm wide against 2.5 mm on the rifle target, so at the same ring
        // value the pistol shot lies much farther out. 128 bits: both values come from outside.
        const __int128 limit = __int128(250) * (__int128(110) - ring01);
        // Ring01 100 gives limit 2500: Teiler01 3000 → "lp", 2000 → "lg".
        return __int128(teiler01) > limit ? QStringLiteral("lp") : QStringLiteral("lg");
    }
    return QStringLiteral("unknown");
}

qint64 MeytonApiDocument::roundTenths(qint64 tenths)
{
    // Integer division and % both truncate toward zero, so the rest carries the sign. 1235 → 123
    // rest 5 → 124; −1235 → −124; 1234 → 123.
    qint64 whole = tenths / 10;
    const qint64 rest = tenths % 10;
    if (rest >= 5)
        ++whole;
    else if (rest <= -5)
        --whole;
    return whole;
}

// The top level and its three members are checked before any field is read. Shots are grouped by
// their Serie value, and each entry of serien takes the group with its number. A serie without
// shots gets an empty list, so treffer stays parallel to serien; shots whose number no serie has
// are left out.
ResultRecord MeytonApiDocument::buildImportResult(const RecordMap &document)
{
    requireDocument(document, false);
    const RecordMap &head = requireObject(document, "scheibe");
    const RecordMap &serien = requireArray(document, "serien");
    const RecordMap &shots = requireArray(document, "treffer");

    Scheibe scheibe;
    scheibe.discipline = requireText(head, "Disziplin");
    scheibe.targetType = targetType(scheibe.discipline, shots);
    // TotalRing01 is sent in tenths; TotalRing is rounded from tenths to whole rings.
    scheibe.totalRing01 = double(requireInt(head, "TotalRing01")) / 10.0;
    scheibe.totalRing = double(roundTenths(requireInt(head, "TotalRing")));
    scheibe.scoringFormat = scoringFormat(scheibe.discipline);

    qint64 innerZehner = 0;
    for (const RecordMap &shot : shots) {
        // Every shot must carry Innenzehner; an overflowing sum throws instead of wrapping.
        if (__builtin_add_overflow(innerZehner, requireInt(shot, "Innenzehner"), &innerZehner))
            throw RecordFormatError(QStringLiteral("Feld „Innenzehner“: Summe zu groß"));
    }
    scheibe.innerZehner = innerZehner;

    const std::optional<qint64> besterTeiler = optionalInt(head, "BesterTeiler01");
    scheibe.scheibenId = requireInt(head, "ScheibenID");
    // textForm keeps a missing or non-string name from throwing; a missing part reads "null".
    scheibe.shooterName = textForm(member(head, "Nachname")) + QLatin1Char(' ')
                          + textForm(member(head, "Vorname"));
    scheibe.shooterClass = requireText(head, "Klasse");

    // Date order: Zeitstempel of the head, then Startzeit, then the latest shot Zeitstempel, then
    // the current local time.
    std::optional<DateTimeValue> date = parseDateOrNull(member(head, "Zeitstempel"));
    if (!date)
        date = parseDateOrNull(member(head, "Startzeit"));
    if (!date) {
        for (const RecordMap &shot : shots) {
            const auto shotDate = parseDateOrNull(member(shot, "Zeitstempel"));
            if (shotDate && (!date || shotDate->microsecondsSinceEpoch() > date->microsecondsSinceEpoch()))
                date = shotDate;
        }
    }
    scheibe.date = date ? *date : DateTimeValue::currentLocal();

    // A missing, zero or negative BesterTeiler01 leaves bestTeiler at its default.
    if (besterTeiler && *besterTeiler > 0)
        scheibe.bestTeiler = double(*besterTeiler);
    scheibe.seriesCount = qint64(serien.size());

    // Shots by series number, each group in the server's order.
    std::map<qint64, std::vector<const RecordMap *>> groups;
    for (const RecordMap &shot : shots)
        groups[requireInt(shot, "Serie")].push_back(&shot);

    ResultRecord result;
    for (const RecordMap &serieJson : serien) {
        Serie serie;
        serie.serieNumber = requireInt(serieJson, "Serie");
        serie.totalRing = double(requireInt(serieJson, "Ring"));
        serie.totalRing01 = double(requireInt(serieJson, "Ring01")) / 10.0;

        QList<Treffer> serieShots;
        const auto group = groups.find(serie.serieNumber);
        if (group != groups.end()) {
            for (const RecordMap *shot : group->second) {
                Treffer treffer;
                treffer.shotNumber = requireInt(*shot, "Treffer");
                treffer.ring = double(requireInt(*shot, "Ring"));
                treffer.ring01 = double(requireInt(*shot, "Ring01")) / 10.0;
                treffer.posX = double(requireInt(*shot, "x"));
                treffer.posY = double(requireInt(*shot, "y"));
                serieShots.append(treffer);
            }
            // Stable, so shots with equal numbers keep the server's order.
            std::stable_sort(serieShots.begin(), serieShots.end(),
                             [](const Treffer &a, const Treffer &b) { return a.shotNumber < b.shotNumber; });
        }
        result.serien.append(serie);
        result.treffer.append(serieShots);
    }
    result.scheibe = scheibe;
    return result;
}

MeytonApiScheibeItem MeytonApiDocument::scheibeItem(const RecordMap &json)
{
    MeytonApiScheibeItem item;
    item.scheibenId = requireInt(json, "ScheibenID");
    item.nachname = requireText(json, "Nachname");
    item.vorname = requireText(json, "Vorname");
    item.disziplin = requireText(json, "Disziplin");
    item.totalRing = requireInt(json, "TotalRing");
    // A missing key is passed as null, so parseDate falls back to the time of the fetch.
    const auto zeitstempel = json.find("Zeitstempel");
    const DateTimeValue when =
        parseDate(zeitstempel == json.end() ? RecordMap(nullptr) : *zeitstempel);
    // The same instant on the local clock: a list shows the user's own time of day.
    item.zeitstempel = DateTimeValue(when.microsecondsSinceEpoch(), false);
    item.starterliste = requireText(json, "Starterliste");
    // Read only to throw on a missing or non-integer value.
    requireInt(json, "SportpassID");
    return item;
}
