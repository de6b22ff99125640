#pragma once

#include "services/meyton_parse_result.h"
#include "services/vector_parse_result.h"
#include "services/pdf_streams.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class QRegularExpression;
class RingfolioError;

// Reads a Meyton result-sheet PDF: header (discipline, class, shooter, date), totals and scoring
// format, inner tens, best Teiler, document id, and every series with its shots (each with the
// sheet's mark of an inner ten, where it prints one). The text comes from the PDF text
// extractor; the shot positions from MeytonVectorParser, given to the shots in order; the target
// type from a scan of the drawing streams for the air-pistol dash pattern.
//
// Stateless; every call starts afresh. Diagnostic lines go to the logging category
// "ringfolio.meyton" (debug level, off unless enabled).
class MeytonPdfParser
{
public:
    // Bounds on what one file may cost. A result sheet is a PDF of some ten kilobytes with one
    // page; anything far beyond is refused or cut short rather than held in memory for minutes.
    struct Limits
    {
        qint64 maxFileSize = 32 * 1024 * 1024;
        int maxPages = 10;
        // For reading, extracting and parsing together; the window never waits longer.
        std::chrono::milliseconds timeLimit{4000};
    };

    // Reads and parses on a thread of its own, so a runaway file cannot hold the window. Throws the
    // file error (missing, a folder, not a regular file, no permission, too large), the PDF error,
    // "Kein Text aus der PDF extrahierbar. ..." for a PDF without text, "Keine
    // Meyton-Ergebnisliste erkannt" for a text without any sign of a sheet, the time-out error, and
    // a FormatError for a number on the sheet that cannot be read.
    static QCoro::Task<MeytonParseResult> parseFile(QString path) { return parseFile(std::move(path), Limits()); }
    static QCoro::Task<MeytonParseResult> parseFile(QString path, Limits limits);
    // The same for a file named by the bytes of its name, which need not be UTF-8 (see NativePath).
    static QCoro::Task<MeytonParseResult> parseNativeFile(QByteArray path, Limits limits);
    static QCoro::Task<MeytonParseResult> parseNativeFile(QByteArray path)
    {
        return parseNativeFile(std::move(path), Limits());
    }

    // The work of parseNativeFile on the calling thread, for a job that already runs off the
    // window's thread: gives up at the deadline. timeLimitError is what parseNativeFile throws
    // when the time limit passes first.
    static MeytonParseResult parseNativeFileHere(const QByteArray &path, const Limits &limits,
                                                 std::chrono::steady_clock::time_point deadline);
    static RingfolioError timeLimitError(const QByteArray &path);

    // The text half of parseFile: everything but the target-type scan, the drawing and the test
    // for signs of a sheet, so missing pieces never fail here. Line ends must already be "\n".
    // targetType is what the stream scan found; the discipline overrides it.
    static MeytonParseResult parseText(const QString &text,
                                       const std::optional<QList<ShotCoordinate>> &positions = std::nullopt,
                                       const QString &targetType = QStringLiteral("unknown"));

private:
    static MeytonParseResult parseBytes(const QByteArray &bytes, int maxPages,
                                        std::chrono::steady_clock::time_point deadline);
    static bool looksLikeSheet(const QString &text);
    static MeytonParseResult parse(const QString &text, const std::optional<QList<ShotCoordinate>> &positions,
                                   const QString &targetType);
    static QList<MeytonSerie> parseSerien(const QString &text, bool zehntel,
                                          const std::optional<QList<ShotCoordinate>> &positions);
    static QList<MeytonShot> parseShots(QString section, bool zehntel,
                                        const std::optional<QList<ShotCoordinate>> &positions, qsizetype offset);
    static QList<QList<double>> parseBestTeilerBlocks(const QString &text);
    static DateTimeValue parseDate(const QString &text);
    static QString tab2space(const QString &text);
    static QString detectTargetType(PdfStreams &streams);
    static bool containsPattern(QByteArrayView bytes, QByteArrayView pattern);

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
