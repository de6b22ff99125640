#pragma once

#include "services/vector_parse_result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace TestSupport {

// zlib (RFC 1950) data of the given bytes, as a FlateDecode stream holds it.
QByteArray zlibCompress(const QByteArray &data);
// zlib data that inflates to `inflatedSize` zero bytes, built without holding them in memory.
QByteArray zlibOfZeros(qint64 inflatedSize);

enum class FrameForm {
    ClosedPath, // "m", four "l", "h", then the clipping operator on its own line
    Rectangle,  // "x y w h re" with the clipping operator on the next line
};

// The text of a drawing content stream, built line by line as a result sheet draws its target.
class SheetDrawing
{
public:
    SheetDrawing &line(const QByteArray &text);
    // The square clipping frame of the target as a closed path (without "h" when close is false).
    SheetDrawing &pathFrame(double x, double y, double width, double height, const QByteArray &clip = "W n",
                            bool close = true);
    // The frame as a rectangle; clipLinesBelow 0 puts the clipping operator on the "re" line itself.
    SheetDrawing &rectFrame(double x, double y, double width, double height, int clipLinesBelow = 1,
                            const QByteArray &clip = "W n");
    // A shot marker placed by a uniform scaling: "q", "a 0 0 a e f cm", a circle, "f"/"S", "Q".
    SheetDrawing &matrixMarker(double scale, double e, double f, int copies = 2);
    // A circle drawn directly from four Bezier curves (the ends of curves 1 and 3 are opposite).
    SheetDrawing &bezierCircle(double cx, double cy, double radius, int copies = 1);
    // The dash pattern of the air-pistol target.
    SheetDrawing &dashPattern();

    const QByteArray &text() const { return m_text; }

    // A whole target in the matrix layout: frame around the centre (460, 160) on a page flipped
    // upside down, rings drawn at the centre, every shot marker drawn twice. Shots are hundredths of
    // a millimetre from the target centre, y upward.
    static SheetDrawing matrixSheet(const QList<ShotCoordinate> &shots, FrameForm form = FrameForm::ClosedPath,
                                    bool airPistol = false);
    // A whole target in the Bezier layout: rings drawn once, every shot circle drawn twice.
    static SheetDrawing bezierSheet(const QList<ShotCoordinate> &shots, FrameForm form = FrameForm::ClosedPath);

    static constexpr double matrixCentreX = 460;
    static constexpr double matrixCentreY = 160;
    static constexpr double matrixScaleLg = 0.043094;
    static constexpr double matrixScaleLp = 0.01261;
    static constexpr double bezierCentre = 4149.74;   // x and y of the Bezier target centre
    static constexpr double bezierShotRadius = 63;    // drawing units of a 4.5 mm pellet

private:
    QByteArray m_text;
};

// Writes a small one-page PDF like a printed result sheet: text lines in Courier (cells at x
// positions, so the text extractor's physical layout gives them back with runs of spaces between
// them, to within a space) and Flate-compressed drawing streams after the text.
class SheetPdfWriter
{
public:
    enum class StreamKeyword { Lf, CrLf };

    // One text line written as the extractor shows it: every piece between gaps of two or more
    // spaces is a cell placed at its column.
    SheetPdfWriter &textLine(const QString &layout);
    SheetPdfWriter &textLines(const QStringList &layouts);
    // Adds a content stream drawn after the text; compressed unless told otherwise.
    SheetPdfWriter &drawing(const QByteArray &contentText, bool compress = true);
    SheetPdfWriter &drawing(const SheetDrawing &drawing) { return this->drawing(drawing.text()); }
    // Adds a content stream whose zlib data is given as is (for data built without holding it
    // inflated, such as zlibOfZeros).
    SheetPdfWriter &flateDrawing(const QByteArray &zlibData);
    // Adds an object that nothing refers to (written after the streams, in the order added).
    SheetPdfWriter &unreferencedObject(const QByteArray &object);
    // "stream" followed by LF (default) or CR LF, for every stream of the file.
    SheetPdfWriter &streamKeyword(StreamKeyword keyword);
    SheetPdfWriter &compressText(bool compress);

    QByteArray build() const;
    // Writes the file; returns false when it cannot be written.
    bool save(const QString &path) const;

    // The text lines of a complete sheet: title, header, totals, the series with their printed shot
    // values (totals computed from them; values from 10.3 marked as inner tens), best Teiler,
    // document id.
    static QStringList sheetText(const QList<QList<double>> &series, bool zehntel, const QString &discipline,
                                 const QString &documentId = QStringLiteral("3959d7a8"));

private:
    QStringList m_lines;
    enum class Encoding { Plain, Compress, Flate };
    QList<std::pair<QByteArray, Encoding>> m_drawings;
    QList<QByteArray> m_unreferenced;
    StreamKeyword m_keyword = StreamKeyword::Lf;
    bool m_compressText = true;
};

} // namespace TestSupport
