#include "meyton_pdf_parser.h"

#include "ringfolio_logging.h"
#include "off_thread.h"
#include "platform/native_path.h"
#include "platform/pdf_text_extractor.h"
#include "platform/sheet_file.h"
#include "ringfolio_error.h"
#include "services/meyton_vector_parser.h"
#include "services/pdf_streams.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr auto multiLine = QRegularExpression::MultilineOption;

// A captured run of digits and points ("[\d.]+") as a number: at most one point and at least one
// digit; anything else is the sheet's fault and fails the parse.
double parseDecimal(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    const bool hasDigit = std::any_of(latin.begin(), latin.end(), [](char c) { return c >= '0' && c <= '9'; });
    double value = 0;
    if (hasDigit && latin.count('.') <= 1) {
        const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value,
                                               std::chars_format::fixed);
        if (ec == std::errc() && end == latin.constData() + latin.size() && std::isfinite(value))
            return value;
    }
    throw FormatError(QStringLiteral("Invalid double"), text);
}

// A captured run of decimal digits as a 64-bit integer; a count that does not fit fails the parse
// instead of wrapping.
qint64 parseInteger(const QString &digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    if (!ok)
        throw FormatError(QStringLiteral("Zahl auf der Ergebnisliste ist zu groß: %1").arg(digits));
    return value;
}

// The document id is hexadecimal. It keys the duplicate rule, so an id that does not fit 64 bits
// must not wrap into some other sheet's id.
qint64 parseDocumentId(const QString &hex)
{
    if (hex.isEmpty())
        return 0;
    bool ok = false;
    const quint64 value = hex.size() <= 16 ? hex.toULongLong(&ok, 16) : 0;
    if (!ok || value > quint64(std::numeric_limits<qint64>::max()))
        throw FormatError(QStringLiteral("Die Dokument-ID \"%1\" ist zu lang (mehr als 64 Bit).").arg(hex));
    return qint64(value);
}

// Numbers in the developer log as the sheet tools print them: whole values with ".0".
QString logNumber(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The fallback header patterns look at the top of the text only: the header stands there, and the
// patterns must not run over a whole long document.
constexpr qsizetype headerSearchLength = 16 * 1024;

QString noSheetMessage()
{
    return QStringLiteral("Keine Meyton-Ergebnisliste erkannt");
}

// A position the drawing gave that can belong to a shot: finite and within 100 mm of the centre
// (the largest target, the air-pistol card, has a radius of 77.75 mm).
bool isPlausiblePosition(const ShotCoordinate &position)
{
    constexpr double maxOffset = 10000;
    return std::isfinite(position.x) && std::isfinite(position.y) && std::fabs(position.x) <= maxOffset
           && std::fabs(position.y) <= maxOffset;
}

QString trimmedLeft(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

} // namespace

const QRegularExpression &MeytonPdfParser::reHeader()
{
    // "All three on one line": the gaps are blanks and tabs within that line, taken whole, and
    // each piece ends in a non-blank. Gaps that could also match line breaks, or give back blanks
    // one by one, let a wide table backtrack for minutes (time cubic in the run of blanks).
    static const QRegularExpression re(
        QStringLiteral(R"(^(?<discipline>.*?[^ \t])[ \t]{8,}+(?<shooterClass>.*?[^ \t])[ \t]{8,}+StartNr:\s*(?<start>\d+))"),
        multiLine);
    return re;
}

const QRegularExpression &MeytonPdfParser::reHeaderCompact()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(?<discipline>.+?)(?<shooterClass>(?:Herren|Damen|Schülerinnen?|Jugend(?:liche[rn]?)?)"
                       R"(|Junior(?:innen|en)|Senior(?:innen|en)|Frauen|Männer|Allgemein(?:e(?:[ \t]+Klasse)?)?)"
                       R"(|Auflageschützen?)(?:[ \t]+\S+)?)[ \t]*StartNr:)"),
        multiLine);
    return re;
}

const QRegularExpression &MeytonPdfParser::reShooter()
{
    // The gaps around the name stay on the shooter's own line: the line above it may end with a
    // time of its own (the StandNr line does), and the name must not start there.
    static const QRegularExpression re(
        QStringLiteral(R"(\d{2}:\d{2}[ \t]*(?<name>[^#\n]+?)[ \t]+#(?<license>\d+)\s*(?<club>.+)$)"), multiLine);
    return re;
}

const QRegularExpression &MeytonPdfParser::reStandDate()
{
    static const QRegularExpression re(
        QStringLiteral(R"(StandNr:\s*\d+\s*Wertung\s*(\d{2}\.\d{2}\.\d{4}\s+\d{2}:\d{2}))"));
    return re;
}

const QRegularExpression &MeytonPdfParser::reErgebnis()
{
    static const QRegularExpression re(QStringLiteral(R"(Ergebnis:\s*([\d.]+)\s*\(([\d.]+)\))"));
    return re;
}

const QRegularExpression &MeytonPdfParser::reInnenzehner()
{
    static const QRegularExpression re(QStringLiteral(R"(Innenzehner:\s*(\d+))"));
    return re;
}

const QRegularExpression &MeytonPdfParser::reDocId()
{
    static const QRegularExpression re(QStringLiteral(R"(ID:\s*([a-f0-9]+))"));
    return re;
}

const QRegularExpression &MeytonPdfParser::reSeriesHeader()
{
    static const QRegularExpression re(QStringLiteral(R"(Serie\s+(\d+):\s*([\d.]+)\s*\(([\d.]+)\))"));
    return re;
}

const QRegularExpression &MeytonPdfParser::reBestTeilerBlock()
{
    static const QRegularExpression re(QStringLiteral(R"(beste\s+Teiler:\s*([\d.,\s()\.]+))"));
    return re;
}

const QRegularExpression &MeytonPdfParser::reBestTeilerValue()
{
    static const QRegularExpression re(QStringLiteral(R"(([\d.]+)\s*\((\d+)\.\))"));
    return re;
}

QCoro::Task<MeytonParseResult> MeytonPdfParser::parseFile(QString path, Limits limits)
{
    return parseNativeFile(QFile::encodeName(path), limits);
}

QCoro::Task<MeytonParseResult> MeytonPdfParser::parseNativeFile(QByteArray path, Limits limits)
{
    // Not a coroutine itself (see OffThread::run); the task it returns is.
    const auto deadline = std::chrono::steady_clock::now() + limits.timeLimit;
    RingfolioError timeout = timeLimitError(path);
    return OffThread::run<MeytonParseResult>(
        [path, limits, deadline] { return parseNativeFileHere(path, limits, deadline); }, limits.timeLimit,
        std::move(timeout));
}

MeytonParseResult MeytonPdfParser::parseNativeFileHere(const QByteArray &path, const Limits &limits,
                                                       std::chrono::steady_clock::time_point deadline)
{
    return parseBytes(SheetFile::read(path, limits.maxFileSize), limits.maxPages, deadline);
}

RingfolioError MeytonPdfParser::timeLimitError(const QByteArray &path)
{
    return RingfolioError(PdfTextExtractor::tooSlowMessage(),
                          QStringLiteral("time limit passed: %1").arg(NativePath::displayText(path)));
}

MeytonParseResult MeytonPdfParser::parseBytes(const QByteArray &bytes, int maxPages,
                                              std::chrono::steady_clock::time_point deadline)
{
    QString text = PdfTextExtractor::extractText(bytes, PdfTextExtractor::Limits{maxPages, deadline});
    qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] Extracted %1 chars from PDF").arg(text.size());
    if (text.size() > 50)
        qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] Sample: ") + text.left(400);
    if (text.trimmed().isEmpty())
        throw RingfolioError(QStringLiteral("Kein Text aus der PDF extrahierbar. Ist es eine Meyton-Ergebnis-PDF?"));
    // Refused before the stream scans, which cost the most on a large document.
    if (!looksLikeSheet(text))
        throw RingfolioError(noSheetMessage());

    // Both scans of the drawing share one inflating of each stream.
    PdfStreams streams(bytes);
    const QString targetType = detectTargetType(streams);
    qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] targetType=") + targetType;

    std::optional<QList<ShotCoordinate>> positions;
    try {
        positions = MeytonVectorParser::parse(streams).shots;
        qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] Vector parser: %1 shot coords").arg(positions->size());
    } catch (const std::exception &error) {
        qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] Vector parser failed (no coords): ") + errorDisplayText(error);
    }

    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    MeytonParseResult result = parse(text, positions, targetType);
    result.positionsUnreadable =
        !positions && std::any_of(result.serien.cbegin(), result.serien.cend(),
                                  [](const MeytonSerie &serie) { return !serie.shots.isEmpty(); });
    return result;
}

bool MeytonPdfParser::looksLikeSheet(const QString &text)
{
    // Shots are read only inside a series, so a text without total, series and start number has
    // nothing a sheet would carry.
    return text.contains(QLatin1String("StartNr:")) || reErgebnis().match(text).hasMatch()
           || reSeriesHeader().match(text).hasMatch();
}

MeytonParseResult MeytonPdfParser::parseText(const QString &text, const std::optional<QList<ShotCoordinate>> &positions,
                                             const QString &targetType)
{
    return parse(text, positions, targetType);
}

MeytonParseResult MeytonPdfParser::parse(const QString &text, const std::optional<QList<ShotCoordinate>> &positions,
                                         const QString &targetType)
{
    MeytonParseResult result;
    result.targetType = targetType;

    // Header: discipline and class stand on the two lines above "StartNr:", or all three on one line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype startLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (trimmedLeft(lines.at(i)).startsWith(QLatin1String("StartNr:"))) {
            startLine = i;
            break;
        }
    }
    if (startLine >= 2) {
        result.discipline = tab2space(lines.at(startLine - 2));
        result.shooterClass = tab2space(lines.at(startLine - 1));
    } else {
        // Only for "all three on one line", which stands near the top of a sheet; both patterns
        // need "StartNr:" on that line.
        const QString head = text.left(headerSearchLength);
        QRegularExpressionMatch m;
        if (head.contains(QLatin1String("StartNr:"))) {
            m = reHeader().match(head);
            if (!m.hasMatch())
                m = reHeaderCompact().match(head);
        }
        if (m.hasMatch()) {
            result.discipline = tab2space(m.captured(u"discipline"));
            result.shooterClass = tab2space(m.captured(u"shooterClass"));
        }
        qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] header fallback: disc=") + quoted(result.discipline)
                                           + QStringLiteral(" class=") + quoted(result.shooterClass);
    }

    const QString upperDiscipline = result.discipline.toUpper();
    if (upperDiscipline.startsWith(QLatin1String("LP")))
        result.targetType = QStringLiteral("lp");
    else if (upperDiscipline.startsWith(QLatin1String("LG")))
        result.targetType = QStringLiteral("lg");

    const QRegularExpressionMatch standDate = reStandDate().match(text);
    result.date = standDate.hasMatch() ? parseDate(standDate.captured(1).trimmed()) : DateTimeValue::currentLocal();

    const QRegularExpressionMatch shooter = reShooter().match(text);
    if (shooter.hasMatch())
        result.shooterName = tab2space(shooter.captured(u"name"));

    // Totals: the first number is in the sheet's own scoring, the one in parentheses in the other.
    // How they are written tells which is which: "396.9 (377)" is tenth-ring scoring, "376 (395.9)"
    // whole-ring. Only when both or neither carry a point (304.0 (290.0)) the fraction decides.
    bool zehntel = false;
    const QRegularExpressionMatch ergebnis = reErgebnis().match(text);
    if (ergebnis.hasMatch()) {
        const QString first = ergebnis.captured(1);
        const QString second = ergebnis.captured(2);
        const double primary = parseDecimal(first);
        const double other = parseDecimal(second);
        const bool firstHasPoint = first.contains(QLatin1Char('.'));
        const bool secondHasPoint = second.contains(QLatin1Char('.'));
        if (firstHasPoint != secondHasPoint)
            zehntel = firstHasPoint;
        else
            zehntel = primary != std::trunc(primary);
        result.totalRing = zehntel ? other : primary;
        result.totalRing01 = zehntel ? primary : other;
    }
    result.scoringFormat = zehntel ? QStringLiteral("zehntel") : QStringLiteral("ring");

    const QRegularExpressionMatch innenzehner = reInnenzehner().match(text);
    if (innenzehner.hasMatch())
        result.innerZehner = parseInteger(innenzehner.captured(1));

    const QList<QList<double>> teilerBlocks = parseBestTeilerBlocks(text);
    if (!teilerBlocks.isEmpty() && !teilerBlocks.first().isEmpty())
        result.bestTeiler = teilerBlocks.first().first();

    const QRegularExpressionMatch docId = reDocId().match(text);
    const QString idText = docId.hasMatch() ? docId.captured(1) : QString();
    result.scheibenId = parseDocumentId(idText);

    result.serien = parseSerien(text, zehntel, positions);

    qCDebug(lcMeyton).noquote()
        << QStringLiteral("[Meyton] id=") + idText + QStringLiteral(" disc=") + quoted(result.discipline)
               + QStringLiteral(" class=") + quoted(result.shooterClass) + QStringLiteral(" name=")
               + quoted(result.shooterName) + QStringLiteral(" date=")
               + result.date.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
               + QStringLiteral(" ring=") + logNumber(result.totalRing) + QStringLiteral(" ring01=")
               + logNumber(result.totalRing01) + QStringLiteral(" scoring=") + result.scoringFormat
               + QStringLiteral(" serien=") + QString::number(result.serien.size());
    return result;
}

QList<MeytonSerie> MeytonPdfParser::parseSerien(const QString &text, bool zehntel,
                                                const std::optional<QList<ShotCoordinate>> &positions)
{
    static const QRegularExpression endMarkers[] = {
        QRegularExpression(QStringLiteral("Trefferkreis:")),
        QRegularExpression(QStringLiteral(R"(beste\s+Teiler:)")),
        QRegularExpression(QStringLiteral("Trefferlage:")),
    };

    QList<QRegularExpressionMatch> headers;
    for (auto it = reSeriesHeader().globalMatch(text); it.hasNext();)
        headers.append(it.next());

    QList<MeytonSerie> serien;
    qsizetype offset = 0;
    for (qsizetype k = 0; k < headers.size(); ++k) {
        const QRegularExpressionMatch &header = headers.at(k);
        const double first = parseDecimal(header.captured(2));
        const double other = parseDecimal(header.captured(3));

        const qsizetype from = header.capturedEnd(0);
        const qsizetype to = k + 1 < headers.size() ? headers.at(k + 1).capturedStart(0) : text.size();
        QString section = text.mid(from, to - from);
        for (const QRegularExpression &marker : endMarkers) {
            const QRegularExpressionMatch m = marker.match(section);
            if (m.hasMatch())
                section.truncate(m.capturedStart(0));
        }

        MeytonSerie serie;
        serie.totalRing = zehntel ? other : first;
        serie.totalRing01 = zehntel ? first : other;
        serie.shots = parseShots(section, zehntel, positions, offset);
        serie.number = parseInteger(header.captured(1));
        offset += serie.shots.size();
        serien.append(serie);
    }
    return serien;
}

QList<MeytonShot> MeytonPdfParser::parseShots(QString section, bool zehntel,
                                              const std::optional<QList<ShotCoordinate>> &positions, qsizetype offset)
{
    // A shot line may start with its shot number, set off by a wide gap; that number is no value.
    static const QRegularExpression leadingNumber(QStringLiteral(R"(^\s*\d{1,3}(?=\s{4}))"), multiLine);
    static const QRegularExpression tenthValue(QStringLiteral(R"(\b(\d{1,2}\.\d)\s*(\*)?)"));
    static const QRegularExpression wholeValue(QStringLiteral(R"(\b(\d{1,2}(?:\.\d)?)\s*(\*)?(?!\d))"));

    section.remove(leadingNumber);
    QList<MeytonShot> shots;
    for (auto it = (zehntel ? tenthValue : wholeValue).globalMatch(section); it.hasNext() && shots.size() < 10;) {
        const QRegularExpressionMatch match = it.next();
        const double value = match.captured(1).toDouble();
        if (value > 10.9)
            continue;
        MeytonShot shot;
        shot.ring = std::trunc(value);
        shot.ring01 = value;
        shot.innerZehner = match.hasCaptured(2); // the sheet's mark of an inner ten
        const qsizetype index = offset + shots.size();
        if (positions && index < positions->size() && isPlausiblePosition(positions->at(index))) {
            shot.x = positions->at(index).x;
            shot.y = positions->at(index).y;
        }
        shots.append(shot);
    }
    return shots;
}

QList<QList<double>> MeytonPdfParser::parseBestTeilerBlocks(const QString &text)
{
    QList<QList<double>> blocks;
    for (auto block = reBestTeilerBlock().globalMatch(text); block.hasNext();) {
        const QString values = block.next().captured(1);
        QList<double> numbers;
        for (auto value = reBestTeilerValue().globalMatch(values); value.hasNext();)
            numbers.append(parseDecimal(value.next().captured(1)));
        blocks.append(numbers);
    }
    return blocks;
}

DateTimeValue MeytonPdfParser::parseDate(const QString &text)
{
    static const QRegularExpression dateTime(QStringLiteral(R"((\d{2})\.(\d{2})\.(\d{4})\s+(\d{2}):(\d{2}))"));
    const QRegularExpressionMatch m = dateTime.match(text);
    if (!m.hasMatch())
        return DateTimeValue::currentLocal();
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    // A date that is no real one (00.00.0000, 31.02., 25:70) counts as missing: it would
    // otherwise roll into some other day, or before year 1, where it cannot be stored.
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid() || hour > 23 || minute > 59) {
        qCDebug(lcMeyton).noquote() << QStringLiteral("[Meyton] impossible date ignored: ") + m.captured(0);
        return DateTimeValue::currentLocal();
    }
    return DateTimeValue::fromQDateTime(QDateTime(date, QTime(hour, minute), Qt::LocalTime));
}

QString MeytonPdfParser::tab2space(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return result.trimmed();
}

QString MeytonPdfParser::detectTargetType(PdfStreams &streams)
{
    // The air-pistol target's dash pattern in a stream whose keyword ends in a plain LF.
    static constexpr QByteArrayView dashPattern("[60 30 ]");
    if (streams.fileIsEmpty())
        return QStringLiteral("unknown");
    for (std::size_t i = 0; const PdfStreams::Stream *stream = streams.at(i); ++i) {
        if (!stream->crLf && stream->inflated && containsPattern(*stream->inflated, dashPattern))
            return QStringLiteral("lp");
    }
    return QStringLiteral("lg");
}

bool MeytonPdfParser::containsPattern(QByteArrayView bytes, QByteArrayView pattern)
{
    return bytes.indexOf(pattern) >= 0;
}
