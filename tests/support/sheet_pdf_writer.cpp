/*
 * Builds result-sheet PDFs byte by byte for parser tests. SheetDrawing accumulates content-stream
 * operators as text, such as frames, Bezier-approximated circles and scaled markers, and its two
 * static builders lay out whole targets. SheetPdfWriter collects text lines, drawing streams and
 * extra objects, and build() serialises them into a one-page PDF with fixed object numbers and a
 * cross-reference table. sheetText produces the line layouts of a complete sheet whose totals are
 * computed from the shot values. The zlib helpers supply the Flate data that the streams carry.
 */
#include "sheet_pdf_writer.h"

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

#include <cmath>
#include <vector>

namespace TestSupport {

namespace {

// Numbers in a content stream: up to six decimals, no trailing zeros, never "-0".
QByteArray num(double value)
{
    // Trailing zeros and then a bare point are stripped: 2.500000 becomes 2.5 and 3.000000 becomes
    // 3, while the contains('.') check keeps 100 from losing its zeros.
    QByteArray text = QByteArray::number(value, 'f', 6);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    // A tiny negative such as -0.0000001 prints as -0.000000, which the stripping leaves as "-0".
    if (text == "-0")
        text = "0";
    return text;
}

QByteArray pdfString(const QString &text)
{
    QByteArray out;
    // toLatin1 turns characters outside Latin-1 into '?'; backslash and parentheses are escaped
    // because they delimit a PDF literal string.
    for (const char c : text.toLatin1()) {
        if (c == '\\' || c == '(' || c == ')')
            out += '\\';
        out += c;
    }
    return '(' + out + ')';
}

QByteArray circlePath(double cx, double cy, double r)
{
    // 0.5523 r is the control-point distance that approximates a quarter circle with one cubic;
    // the path starts at (cx+r, cy) and runs through top, left and bottom back to the start.
    const double k = 0.5523 * r;
    QByteArray p;
    p += num(cx + r) + ' ' + num(cy) + " m\n";
    p += num(cx + r) + ' ' + num(cy + k) + ' ' + num(cx + k) + ' ' + num(cy + r) + ' ' + num(cx) + ' ' + num(cy + r) + " c\n";
    p += num(cx - k) + ' ' + num(cy + r) + ' ' + num(cx - r) + ' ' + num(cy + k) + ' ' + num(cx - r) + ' ' + num(cy) + " c\n";
    p += num(cx - r) + ' ' + num(cy - k) + ' ' + num(cx - k) + ' ' + num(cy - r) + ' ' + num(cx) + ' ' + num(cy - r) + " c\n";
    p += num(cx + k) + ' ' + num(cy - r) + ' ' + num(cx + r) + ' ' + num(cy - k) + ' ' + num(cx + r) + ' ' + num(cy) + " c\n";
    return p;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

QByteArray zlibCompress(const QByteArray &data)
{
    // compressBound is the worst-case size; compress2 writes the real length back into size, and
    // any zlib error gives an empty result.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

QByteArray zlibOfZeros(qint64 inflatedSize)
{
    // One 1 MiB buffer of zeros is fed again and again, so memory stays near that plus 64 KiB of
    // output whatever the size; 3.5 MiB takes four input chunks, the last with Z_FINISH.
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    std::vector<Bytef> zeros(1 << 20, 0);
    std::vector<Bytef> buffer(1 << 16);
    QByteArray out;
    qint64 left = inflatedSize;
    int flush = Z_NO_FLUSH;
    // Being a do-while, it makes one Z_FINISH pass with empty input even for size 0, which still
    // yields a complete zlib stream.
    do {
        const qint64 chunk = std::min<qint64>(left, qint64(zeros.size()));
        zs.next_in = zeros.data();
        zs.avail_in = uInt(chunk);
        left -= chunk;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means more output may be pending, so deflate is called
        // again until some space is left over.
        do {
            zs.next_out = buffer.data();
            zs.avail_out = uInt(buffer.size());
            deflate(&zs, flush);
            out.append(reinterpret_cast<const char *>(buffer.data()), qsizetype(buffer.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&zs);
    return out;
}

SheetDrawing &SheetDrawing::line(const QByteArray &text)
{
    m_text += text + '\n';
    return *this;
}

SheetDrawing &SheetDrawing::pathFrame(double x, double y, double width, double height, const QByteArray &clip,
                                      bool close)
{
    // A moveto and four linetos return to the start point, so the outline is closed by its
    // coordinates even when "h" is left out.
    line(num(x) + ' ' + num(y) + " m");
    line(num(x + width) + ' ' + num(y) + " l");
    line(num(x + width) + ' ' + num(y + height) + " l");
    line(num(x) + ' ' + num(y + height) + " l");
    line(num(x) + ' ' + num(y) + " l");
    if (close)
        line("h");
    return line(clip);
}

SheetDrawing &SheetDrawing::rectFrame(double x, double y, double width, double height, int clipLinesBelow,
                                      const QByteArray &clip)
{
    const QByteArray re = num(x) + ' ' + num(y) + ' ' + num(width) + ' ' + num(height) + " re";
    // With 0 the line reads "x y w h re W n"; with 1, "W n" comes on the next line; with 3, two "0
    // 0 0 RG" lines come between.
    if (clipLinesBelow == 0)
        return line(re + ' ' + clip);
    line(re);
    for (int i = 1; i < clipLinesBelow; ++i)
        line("0 0 0 RG");
    return line(clip);
}

SheetDrawing &SheetDrawing::matrixMarker(double scale, double e, double f, int copies)
{
    // Each copy sits in its own q/Q, so its cm scales only that circle; radius 225 is in the
    // unscaled units, and the default 2 copies give a fill and then a stroke.
    for (int i = 0; i < copies; ++i) {
        line("q");
        line(num(scale) + " 0 0 " + num(scale) + ' ' + num(e) + ' ' + num(f) + " cm");
        m_text += circlePath(0, 0, 225);
        line(i % 2 == 0 ? "f" : "S");
        line("Q");
    }
    return *this;
}

SheetDrawing &SheetDrawing::bezierCircle(double cx, double cy, double radius, int copies)
{
    for (int i = 0; i < copies; ++i) {
        m_text += circlePath(cx, cy, radius);
        // A single copy, as for the rings, is always stroked; with several, even copies fill and
        // odd ones stroke.
        line(i % 2 == 0 && copies > 1 ? "f" : "S");
    }
    return *this;
}

SheetDrawing &SheetDrawing::dashPattern()
{
    return line("[60 30 ] 0 d");
}

SheetDrawing SheetDrawing::matrixSheet(const QList<ShotCoordinate> &shots, FrameForm form, bool airPistol)
{
    const double scale = airPistol ? matrixScaleLp : matrixScaleLg;
    SheetDrawing d;
    // The matrix flips y about the 842 pt page height, so y grows downward; this is why shot y is
    // subtracted below.
    d.line("q").line("1 0 0 -1 0 842 cm").line("q");
    if (form == FrameForm::ClosedPath)
        d.pathFrame(360, 60, 200, 200);
    else
        d.rectFrame(360, 60, 200, 200);
    if (airPistol)
        d.dashPattern();
    // The rings, all in one scaled block at the target centre.
    d.line("q").line(num(scale) + " 0 0 " + num(scale) + ' ' + num(matrixCentreX) + ' ' + num(matrixCentreY) + " cm");
    for (int ring = 1; ring <= 10; ++ring) {
        // Radii in the block's unscaled units, from 2275 for ring 1 down to 2275 - 9*250 = 25 for
        // ring 10.
        d.m_text += circlePath(0, 0, 2275 - (ring - 1) * 250);
        d.line("S");
    }
    d.line("Q");
    for (const ShotCoordinate &shot : shots)
        d.matrixMarker(scale, matrixCentreX + shot.x * scale, matrixCentreY - shot.y * scale);
    // Closes the frame's q and then the flip's q, both opened at the start.
    d.line("Q").line("Q");
    return d;
}

SheetDrawing SheetDrawing::bezierSheet(const QList<ShotCoordinate> &shots, FrameForm form)
{
    const double size = 1299.48;
    const double origin = bezierCentre - size / 2;
    // 225/63 is about 3.5714, so a shot 500 hundredths right of the centre is drawn 140 units
    // right.
    const double unit = 225 / bezierShotRadius; // hundredths of a millimetre per drawing unit
    SheetDrawing d;
    // The 0.1 scale makes every coordinate of this layout a tenth of a point.
    d.line("q").line("0.1 0 0 0.1 0 0 cm");
    if (form == FrameForm::ClosedPath)
        d.pathFrame(origin, origin, size, size);
    else
        d.rectFrame(origin, origin, size, size);
    for (int ring = 1; ring <= 10; ++ring)
        d.bezierCircle(bezierCentre, bezierCentre, 637 - (ring - 1) * 70);
    for (const ShotCoordinate &shot : shots)
        d.bezierCircle(bezierCentre + shot.x / unit, bezierCentre + shot.y / unit, bezierShotRadius, 2);
    d.line("Q");
    return d;
}

SheetPdfWriter &SheetPdfWriter::textLine(const QString &layout)
{
    m_lines.append(layout);
    return *this;
}

SheetPdfWriter &SheetPdfWriter::textLines(const QStringList &layouts)
{
    m_lines.append(layouts);
    return *this;
}

SheetPdfWriter &SheetPdfWriter::drawing(const QByteArray &contentText, bool compress)
{
    m_drawings.append({contentText, compress ? Encoding::Compress : Encoding::Plain});
    return *this;
}

SheetPdfWriter &SheetPdfWriter::streamKeyword(StreamKeyword keyword)
{
    m_keyword = keyword;
    return *this;
}

SheetPdfWriter &SheetPdfWriter::compressText(bool compress)
{
    m_compressText = compress;
    return *this;
}

QByteArray SheetPdfWriter::build() const
{
    // Courier 8 pt, one column every 4.6 pt: the extractor's physical layout then gives the
    // columns back as written.
    static const QRegularExpression cell(QStringLiteral(R"(\S+(?: \S+)*)"));
    constexpr double columnWidth = 4.6;
    constexpr double lineStep = 10;

    QByteArray text = "BT\n/F1 8 Tf\n";
    double y = 830;
    for (const QString &layout : m_lines) {
        for (auto it = cell.globalMatch(layout); it.hasNext();) {
            const auto m = it.next();
            // Each cell gets an absolute text matrix: a cell at column 10 of the first line is set
            // at 36 + 46 = 82, y 830.
            text += "1 0 0 1 " + num(36 + m.capturedStart() * columnWidth) + ' ' + num(y) + " Tm\n";
            text += pdfString(m.captured()) + " Tj\n";
        }
        // A line without cells still moves down 10 pt, so an empty layout leaves a blank line.
        y -= lineStep;
    }
    text += "ET\n";

    QList<std::pair<QByteArray, Encoding>> streams;
    // The text stream comes first and then the drawings in the order added; this order fixes their
    // object numbers from 5 upward.
    streams.append({text, m_compressText ? Encoding::Compress : Encoding::Plain});
    streams.append(m_drawings);

    QList<QByteArray> objects;
    // Objects are numbered by list position from 1: catalog 1, pages 2, page 3, font 4, then the
    // streams, then the unreferenced objects; the written references depend on this order.
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    QByteArray contents;
    for (qsizetype i = 0; i < streams.size(); ++i)
        contents += QByteArray::number(5 + i) + " 0 R ";
    objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
                   "/Contents ["
                   + contents.trimmed() + "] >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    const QByteArray keyword = m_keyword == StreamKeyword::Lf ? "stream\n" : "stream\r\n";
    for (const auto &[content, encoding] : streams) {
        // Flate data is written as given; both Compress and Flate entries get /FlateDecode, Plain
        // gets none.
        const QByteArray data = encoding == Encoding::Compress ? zlibCompress(content) : content;
        objects.append("<< /Length " + QByteArray::number(data.size())
                       + (encoding != Encoding::Plain ? " /Filter /FlateDecode" : "") + " >>\n" + keyword + data
                       + "\nendstream");
    }
    objects.append(m_unreferenced);

    // The comment line of bytes above 127 follows the PDF convention that marks a file holding
    // binary data.
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its "N 0 obj" line is appended, which is where the xref must
        // point.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the free-list head, hence objects+1; every entry is ten digits, space, five
    // digits, space, type, space and LF, 20 bytes in all.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

SheetPdfWriter &SheetPdfWriter::flateDrawing(const QByteArray &zlibData)
{
    m_drawings.append({zlibData, Encoding::Flate});
    return *this;
}

SheetPdfWriter &SheetPdfWriter::unreferencedObject(const QByteArray &object)
{
    m_unreferenced.append(object);
    return *this;
}

bool SheetPdfWriter::save(const QString &path) const
{
    QFile file(path);
    // Truncate drops the tail of any longer file already at the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = build();
    // A short write counts as failure.
    return file.write(bytes) == bytes.size();
}

QStringList SheetPdfWriter::sheetText(const QList<QList<double>> &series, bool zehntel, const QString &discipline,
                                      const QString &documentId)
{
    // zehntel decides which total comes first: true gives "46.1 (45)", false "45 (46.1)".
    auto totals = [zehntel](double whole, double tenth) {
        return zehntel ? oneDecimal(tenth) + QStringLiteral(" (") + QString::number(whole) + QLatin1Char(')')
                       : QString::number(whole) + QStringLiteral(" (") + oneDecimal(tenth) + QLatin1Char(')');
    };
    QStringList body;
    double whole = 0;
    double tenth = 0;
    int inner = 0;
    for (qsizetype k = 0; k < series.size(); ++k) {
        double serieWhole = 0;
        double serieTenth = 0;
        QStringList shotLines;
        for (qsizetype i = 0; i < series.at(k).size(); ++i) {
            const double value = series.at(k).at(i);
            // Whole points sum the truncated values, tenths the plain values: 9.8 and 10.4 give 19
            // and 20.2.
            serieWhole += std::trunc(value);
            serieTenth += value;
            const bool innerTen = value >= 10.3;
            inner += innerTen ? 1 : 0;
            // The shot number is padded to two characters and followed by eight spaces, so the
            // value becomes a cell of its own.
            const QString number = QString::number(i + 1).rightJustified(2, QLatin1Char(' '));
            shotLines.append(number + QStringLiteral("        ") + oneDecimal(value) + (innerTen ? "*" : ""));
        }
        whole += serieWhole;
        tenth += serieTenth;
        // Each series header comes before its own shot lines.
        body.append(QStringLiteral("Serie %1: ").arg(k + 1) + totals(serieWhole, serieTenth));
        body.append(shotLines);
    }
    // Fixed header lines; only the discipline, the overall totals and the inner-ten count vary
    // here.
    QStringList lines{
        QStringLiteral("Vereinsmeisterschaft 2024 - Einzelergebnis"),
        QStringLiteral("Schützenverein Musterdorf 1920 e.V."),
        discipline,
        QStringLiteral("Herren I"),
        QStringLiteral("StartNr: 117"),
        QStringLiteral("14:31     Mustermann, Max                 #123456       SV Musterdorf"),
        QStringLiteral("StandNr: 5         Wertung     01.03.2024 14:30"),
        QStringLiteral("Ergebnis: ") + totals(whole, tenth),
        QStringLiteral("Innenzehner: %1").arg(inner),
    };
    lines.append(body);
    // Fixed closing lines, of which only the document id varies.
    lines.append({
        QStringLiteral("beste Teiler:      21.2 (3.)   32.8 (1.)    83.6 (2.)"),
        QStringLiteral("Trefferlage: rechts 0.4 mm  hoch 0.2 mm"),
        QStringLiteral("Trefferkreis: 11.2 mm"),
        QStringLiteral("ID: ") + documentId,
        QStringLiteral("Seite 1 von 1"),
    });
    return lines;
}

} // namespace TestSupport
