#pragma once

#include "services/vector_parse_result.h"
#include "services/pdf_streams.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <string_view>
#include <vector>

// Reads the shot positions from the drawing of a Meyton result sheet. The sheet's text lists the
// shot values only; its page-content stream draws the target inside a square clipping frame and
// every shot as a marker, either placed by a uniform "cm" scaling (matrix layout) or drawn directly
// as a circle of four Bezier curves (Bezier layout). Positions come out in drawing order, in
// hundredths of a millimetre from the target centre.
//
// Stateless: every call starts afresh. Failures are RingfolioErrors whose message starts with
// "Meyton: "; the text parser catches them and imports without positions.
class MeytonVectorParser
{
public:
    static VectorParseResult parse(QByteArrayView pdfBytes);
    // The same over streams another reader of the file may already have inflated.
    static VectorParseResult parse(PdfStreams &streams);

private:
    // A trimmed line of the inflated stream (one character per byte).
    using Line = std::string_view;
    using Lines = std::vector<Line>;

    enum class PdfFormat { bezierDirect, cmMatrix };

    struct TargetFrame
    {
        double centreX = 0;
        double centreY = 0;
        std::size_t startLine = 0; // first line after the clipping operator
    };

    struct MatrixEntry
    {
        std::size_t line;
        std::string key;
        double dx;
        double dy;
    };

    struct Circle
    {
        std::size_t line;
        double x;
        double y;
        double radius;
    };

    static QByteArray extractFirstStream(PdfStreams &streams);
    static Lines splitLines(const QByteArray &text);
    static PdfFormat detectFormat(const Lines &lines);
    static TargetFrame findTargetCenter(const Lines &lines);
    static std::optional<TargetFrame> findClosedPathFrame(const Lines &lines, std::size_t i);
    static std::optional<TargetFrame> findRectangleFrame(const Lines &lines, std::size_t i);
    static double findScaleFactor(const Lines &lines, std::size_t start);
    static QList<ShotCoordinate> extractShots(const Lines &lines, const TargetFrame &frame, double scale);
    static VectorParseResult parseOldFormat(const Lines &lines);
    static std::vector<Circle> extractAllCircleCenters(const Lines &lines);
    static double findGlobalScale(const Lines &lines);
    static bool isClipOp(Line line);
    static double sqrt(double n);
};
