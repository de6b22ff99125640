#pragma once

#include "services/meyton_parse_result.h"
#include "services/vector_parse_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QRegularExpression;

// Reads a Meyton result-sheet PDF: header (discipline, class, shooter, date), totals and scoring
// format, inner tens, best Teiler, document id, and every series with its shots. The text comes
// from the PDF text extractor; the shot positions from MeytonVectorParser, given to the shots in
// order; the target type from a scan of the drawing streams for the air-pistol dash pattern.
//
// Stateless; every call starts afresh. Diagnostic lines go to the logging category
// "ringfolio.meyton" (debug level, off unless enabled).
class MeytonPdfParser
{
public:
    // Throws the file-read or PDF error, "Kein Text aus der PDF extrahierbar. ..." for a PDF without
    // text, and a FormatError for a number on the sheet that cannot be read.
    static QCoro::Task<MeytonParseResult> parseFile(QString path);

    // The text half of parseFile: everything but the target-type scan and the drawing. Line ends
    // must already be "\n". targetType is what the stream scan found; the discipline overrides it.
    static MeytonParseResult parseText(const QString &text,
                                       const std::optional<QList<ShotCoordinate>> &positions = std::nullopt,
                                       const QString &targetType = QStringLiteral("unknown"));

private:
    static MeytonParseResult parseBytes(const QByteArray &bytes);
    static MeytonParseResult parse(const QString &text, const std::optional<QList<ShotCoordinate>> &positions,
                                   const QString &targetType);
    static QList<MeytonSerie> parseSerien(const QString &text, bool zehntel,
                                          const std::optional<QList<ShotCoordinate>> &positions);
    static QList<MeytonShot> parseShots(QString section, bool zehntel,
                                        const std::optional<QList<ShotCoordinate>> &positions, qsizetype offset);
    static QList<QList<double>> parseBestTeilerBlocks(const QString &text);
    static DateTimeValue parseDate(const QString &text);
    static QString tab2space(const QString &text);
    static QString detectTargetType(QByteArrayView bytes);
    static QString detectLpInStreams(QByteArrayView bytes);
    static bool containsPattern(QByteArrayView bytes, QByteArrayView pattern);
    static std::optional<QByteArray> zlibDecompress(QByteArrayView data);

    static const QRegularExpression &reHeader();
    static const QRegularExpression &reHeaderCompact();
    static const QRegularExpression &reShooter();
    static const QRegularExpression &reStandDate();
    static const QRegularExpression &reErgebnis();
    static const QRegularExpression &reInnenzehner();
    static const QRegularExpression &reDocId();
    static const QRegularExpression &reSeriesHeader();
    static const QRegularExpression &reBestTeilerBlock();
    static const QRegularExpression &reBestTeilerValue();
};
