/*
 * Lays out one result record as a printable sheet of A4 pages, measured in PostScript points, and
 * writes it as PDF to memory or to a file. The constructor fixes the layout up front. It decides
 * whether a target diagram is drawn (any shot has a position), cuts the series table into lines of
 * at most shotsPerLine shots, and splits those lines into pages sized to the room below the first
 * page's blocks. paint scales points to device dots and calls paintPage for each page, which draws
 * the header and blocks on the first page only, then that page's table lines and the footer. toPdf
 * and writePdf set up a QPdfWriter the same way and hand it to paint.
 */
#include "result_sheet.h"

#include "models/ergebnis_detail_texts.h"
#include "models/local_clock.h"
#include "models/score_text.h"
#include "ringfolio_error.h"
#include "services/group_analysis.h"
#include "target_geometry.h"
#include "target_painter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

using namespace TargetGeometry;

namespace {

// Everything is laid out in PostScript points on an A4 page (595.3 x 841.9).
constexpr double pageWidth = 595.28;
constexpr double pageHeight = 841.89;
constexpr double marginX = 42.0; // about 15 mm
constexpr double marginTop = 40.0;
constexpr double marginBottom = 36.0;
// 595.28 - 2 * 42 = 511.28 points between the side margins.
constexpr double contentWidth = pageWidth - 2 * marginX;
constexpr double footerHeight = 18.0;
// 841.89 - 36 - 18 = 787.89: table lines have to end above the footer's band.
constexpr double contentBottom = pageHeight - marginBottom - footerHeight;

constexpr double titleHeight = 26.0;
constexpr double subtitleHeight = 18.0;
// 40 + 26 + 18 + 8 = 92; the blocks start 12 points lower, at 104.
constexpr double headerBottom = marginTop + titleHeight + subtitleHeight + 8.0; // the rule under the title

constexpr double blockTop = headerBottom + 12.0;
constexpr double diagramSide = 250.0;
constexpr double columnGap = 18.0;
constexpr double sectionTitleHeight = 18.0;
constexpr double rowHeight = 15.0;
constexpr double sectionGap = 10.0;
constexpr double labelWidth = 92.0;
constexpr double groupLeftWidth = 285.0;
constexpr double groupLabelWidth = 100.0;
constexpr double groupRightLabelWidth = 142.0;

constexpr double tableTitleHeight = 22.0;
constexpr double tableHeaderHeight = 16.0;
constexpr double lineHeight = 26.0;
constexpr double serieColumn = 52.0;
constexpr double sumColumn = 88.0;
// The width between the series and sum columns, shared evenly by the shots of one line.
constexpr double shotColumn = (contentWidth - serieColumn - sumColumn) / ResultSheet::shotsPerLine;

// Given as ARGB with full alpha.
const QColor textColor(0xFF212121);
const QColor mutedColor(0xFF616161);
const QColor ruleColor(0xFFBDBDBD);
const QColor shadeColor(0xFFEEEEEE);
const QColor zebraColor(0xFFF7F7F7);
const QColor mpiColor(0xFFD32F2F);

using Row = ErgebnisDetailTexts::Row;

// The fonts of one painting. Sizes are points on paper whatever the device's resolution: the
// painter draws in points, so a font's nominal size is scaled back by the device's points per dot.
class Fonts
{
public:
    // At 600 dpi m_perDot is 0.12, so a 10-point font is set to 1.2 points for the device. The
    // scale in paint turns that back into 10 points on paper.
    explicit Fonts(const QPaintDevice &device)
        : m_device(device)
        , m_perDot(72.0 / device.logicalDpiY())
    {
        m_base.setFamily(QStringLiteral("DejaVu Sans"));
        m_base.setStyleHint(QFont::SansSerif);
        // No ligatures: "fl" stays two letters, so the text found in the PDF is the text written.
        m_base.setStyleStrategy(QFont::PreferNoShaping);
    }

    QFont font(double points, bool bold = false) const
    {
        QFont f = m_base;
        f.setPointSizeF(points * m_perDot);
        f.setBold(bold);
        return f;
    }

    // The text cut to width with an ellipsis, measured as the device lays it out.
    QString fit(const QString &text, const QFont &font, double width) const
    {
        // Measured with the device's own metrics, so the cut matches what drawText then lays out.
        return QFontMetricsF(font, &m_device).elidedText(text, Qt::ElideRight, width);
    }

private:
    const QPaintDevice &m_device;
    double m_perDot;
    QFont m_base;
};

void text(QPainter &painter, const Fonts &fonts, const QRectF &box, const QString &content, const QFont &font,
          const QColor &color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    // Single line only: text that is too long is elided rather than wrapped into the next row.
    painter.drawText(box, int(align) | Qt::TextSingleLine, fonts.fit(content, font, box.width()));
}

void rule(QPainter &painter, double y, double x0 = marginX, double x1 = marginX + contentWidth, double width = 0.6)
{
    QPen pen(ruleColor);
    pen.setWidthF(width);
    painter.setPen(pen);
    painter.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// A titled block of label/value rows; returns its height.
double section(QPainter &painter, const Fonts &fonts, double x, double y, double width, const QString &title,
               const QList<Row> &rows, double labels = labelWidth)
{
    text(painter, fonts, QRectF(x, y, width, sectionTitleHeight), title, fonts.font(11, true), textColor);
    rule(painter, y + sectionTitleHeight - 2, x, x + width, 0.4);
    double rowY = y + sectionTitleHeight;
    for (const Row &row : rows) {
        text(painter, fonts, QRectF(x, rowY, labels - 4, rowHeight), row.label, fonts.font(9), mutedColor);
        text(painter, fonts, QRectF(x + labels, rowY, width - labels, rowHeight), row.value, fonts.font(9.5),
             textColor);
        rowY += rowHeight;
    }
    // The same figure as sectionHeight(rows.size()), which the constructor uses to plan the pages;
    // the two must stay in step.
    return sectionTitleHeight + rows.size() * rowHeight;
}

double sectionHeight(qsizetype rows)
{
    // Lets the constructor predict a block's height before anything is painted.
    return sectionTitleHeight + rows * rowHeight;
}

// A colour of the settings (an ARGB number).
QColor argb(qint64 value)
{
    // The low 32 bits of the stored number are taken as the ARGB value.
    return QColor::fromRgba(QRgb(quint32(value)));
}

// The group figures in two columns of rows, named as on the detail page: the offset, the shots
// and the spread on the left, the circles on the right.
constexpr qsizetype groupRowsPerColumn = 3;

// figureRows gives spread, mean radius, covering radius, CEP, then the counted shots.
QList<Row> groupRowsLeft(const GroupFigures &g, qsizetype allShots)
{
    const QList<Row> figures = GroupAnalysis::figureRows(g, allShots);
    // at(4) requires figureRows to give at least five rows. The shot count here is all shots of
    // the result.
    return {{QStringLiteral("Trefferlage"), GroupAnalysis::describeOffset(g)}, figures.at(4), figures.at(0)};
}

QList<Row> groupRowsRight(const GroupFigures &g)
{
    // Rows 1 to 3 are passed the group's own shot count, unlike the left column.
    return GroupAnalysis::figureRows(g, g.shots).mid(1, 3);
}

QList<Row> resultRows(const Scheibe &s)
{
    QList<Row> rows{{QStringLiteral("Ergebnis"), ScoreText::of(s)}};
    rows += ErgebnisDetailTexts::figureRows(s);
    return rows;
}

QString shotValue(const Treffer &shot, bool zehntel)
{
    // Tenth scoring shows ring01 with one decimal; otherwise the whole ring is shown.
    return zehntel ? ScoreText::formatFixed(shot.ring01, 1) : ScoreText::formatFixed(shot.ring, 0);
}

// A small cross at the mean point of impact, the same size at every zoom.
void drawMpi(QPainter &painter, const QPointF &at)
{
    constexpr double arm = 6.0;
    // A wide white stroke comes first and the thin red one is drawn over it, so the cross stands
    // out on dark rings too.
    for (const auto &[color, width] : {std::pair{QColor(Qt::white), 2.2}, std::pair{mpiColor, 1.0}}) {
        QPen pen(color);
        pen.setWidthF(width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(at.x() - arm, at.y()), QPointF(at.x() + arm, at.y()));
        painter.drawLine(QPointF(at.x(), at.y() - arm), QPointF(at.x(), at.y() + arm));
    }
}

} // namespace

ResultSheet::ResultSheet(ResultRecord record, const AppSettings &settings)
    : m_record(std::move(record))
    , m_targetFill(argb(settings.targetFillColor))
    , m_shotColors{argb(settings.shotColor10), argb(settings.shotColor9), argb(settings.shotColor8)}
{
    // Any shot with a position in any series is enough to switch on the diagram layout.
    for (const QList<Treffer> &shots : m_record.treffer) {
        m_hasPositions = m_hasPositions
                         || std::any_of(shots.begin(), shots.end(), [](const Treffer &t) { return t.hasPosition(); });
    }

    // The table's lines, then as many of them on each page as fit below what comes first.
    QList<TableLine> lines;
    // Each series gets one line per shotsPerLine shots, and the do/while gives even a series
    // without shots one line (shotCount 0). With shotsPerLine 10, a series of 25 shots gets lines
    // starting at 0, 10 and 20, holding 10, 10 and 5 shots, and only the first is marked first.
    for (qsizetype i = 0; i < m_record.serien.size(); ++i) {
        // A series without a shot list of its own counts as having no shots.
        const qsizetype count = i < m_record.treffer.size() ? m_record.treffer[i].size() : 0;
        qsizetype first = 0;
        do {
            lines.append({i, first, std::min<qsizetype>(shotsPerLine, count - first), first == 0});
            first += shotsPerLine;
        } while (first < count);
    }
    // With no series at all, one placeholder line (serie -1) remains; paintPage draws it as the
    // note that there are no series.
    if (lines.isEmpty())
        lines.append({-1, 0, 0, true});

    // Where the table starts on the first page. This must follow the y steps paintPage takes in
    // the same branch, or lines overflow or leave gaps.
    double top = blockTop;
    if (m_hasPositions) {
        top += diagramSide + sectionGap + sectionHeight(groupRowsPerColumn) + sectionGap;
    } else {
        top += std::max(sectionHeight(ErgebnisDetailTexts::personRows(m_record.scheibe).size()),
                        sectionHeight(resultRows(m_record.scheibe).size()))
               + sectionGap;
    }
    qsizetype next = 0;
    do {
        // The space for lines below the table's title and header. On pages after the first, room
        // is 787.89 - 40 - 22 - 16 = 709.89, which holds 27 lines of 26 points.
        const double room = contentBottom - top - tableTitleHeight - tableHeaderHeight;
        // At least one line per page, so next always advances even when the blocks leave no room.
        const qsizetype fit = std::max<qsizetype>(1, qsizetype(room / lineHeight));
        m_pages.append({lines.mid(next, fit)});
        next += fit;
        // Only the first page carries the header and blocks; later pages start their table at the
        // top margin.
        top = marginTop;
    } while (next < lines.size());
}

void ResultSheet::paint(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        throw RingfolioError(QStringLiteral("Das Ergebnisblatt kann nicht gedruckt werden."),
                             QStringLiteral("QPainter::begin failed on the print device"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Paper smaller than A4 (a printer set to Letter) gets the page shrunk to fit, not cut off.
    const QRectF paper = device.pageLayout().fullRectPoints();
    // (A4 in whole points is a hair smaller than in millimetres: that is no smaller paper.)
    const double ratio = paper.isEmpty() ? 1.0 : std::min(paper.width() / pageWidth, paper.height() / pageHeight);
    // Letter paper (612 x 792) gives min(1.028, 0.941) = 0.941, so the page is drawn at about 94%.
    // Larger paper never enlarges it.
    const double shrink = ratio < 0.99 ? ratio : 1.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        // The painter already stands on the first page; each further page must be opened first.
        if (i > 0 && !device.newPage())
            throw RingfolioError(QStringLiteral("Das Ergebnisblatt kann nicht gedruckt werden."),
                                 QStringLiteral("newPage failed"));
        // save and restore keep one page's scale from compounding onto the next.
        painter.save();
        // From here on, one unit is one point: dots per inch divided by 72 points per inch, times
        // the shrink.
        painter.scale(device.logicalDpiX() / 72.0 * shrink, device.logicalDpiY() / 72.0 * shrink);
        paintPage(painter, device, i);
        painter.restore();
    }
    if (!painter.end())
        throw RingfolioError(QStringLiteral("Das Ergebnisblatt kann nicht gedruckt werden."),
                             QStringLiteral("QPainter::end failed on the print device"));
}

void ResultSheet::paintPage(QPainter &painter, const QPagedPaintDevice &device, int index) const
{
    const Fonts fonts(device);
    const Scheibe &s = m_record.scheibe;
    const bool zehntel = s.isZehntel();
    double y = marginTop;

    if (index == 0) {
        // Title: the shooter and the score; below, discipline and date.
        const QString score = ScoreText::of(s);
        const QFont titleFont = fonts.font(18, true);
        // The score is measured first, so the name gets the rest of the line, less a 12-point gap.
        // The 4 points keep the score's last glyph from being cut off.
        const double scoreWidth = QFontMetricsF(titleFont, &device).horizontalAdvance(score) + 4;
        text(painter, fonts, QRectF(marginX, y, contentWidth - scoreWidth - 12, titleHeight),
             s.shooterName.isEmpty() ? QStringLiteral("Ergebnis") : s.shooterName, titleFont, textColor);
        text(painter, fonts, QRectF(marginX + contentWidth - scoreWidth, y, scoreWidth, titleHeight), score, titleFont,
             textColor, Qt::AlignRight | Qt::AlignVCenter);
        y += titleHeight;
        QString subtitle = ErgebnisDetailTexts::title(s) + QStringLiteral("  ·  ") + ErgebnisDetailTexts::wertungsart(s);
        text(painter, fonts, QRectF(marginX, y, contentWidth, subtitleHeight), subtitle, fonts.font(11), mutedColor);
        rule(painter, headerBottom, marginX, marginX + contentWidth, 1.0);
        y = blockTop;

        const QList<Row> person = ErgebnisDetailTexts::personRows(s);
        const QList<Row> result = resultRows(s);
        if (m_hasPositions) {
            // The target as the screen first shows it: zoomed so that the shots fill most of it.
            const QRectF square(marginX, y, diagramSide, diagramSide);
            // The shots are copied so they can be renumbered from 1 across all series without
            // touching the record.
            QList<Treffer> shots;
            for (const QList<Treffer> &serie : m_record.treffer) {
                for (Treffer shot : serie) {
                    shot.shotNumber = shots.size() + 1; // numbered over the whole result, as the table
                    shots.append(shot);
                }
            }
            TargetPainter::Inputs inputs;
            inputs.table = &ringTableFor(s.targetType);
            inputs.shots = shots;
            inputs.targetFill = m_targetFill;
            inputs.shotColors = m_shotColors;
            // Built for the diagram's own square with its origin at the top left, hence the
            // translate below.
            const QTransform zoom = autoZoom(shots, s.targetType, diagramSide);
            painter.save();
            painter.translate(square.topLeft());
            // The zoomed target would otherwise spill over the blocks beside and below the square.
            painter.setClipRect(QRectF(0, 0, diagramSide, diagramSide));
            painter.fillRect(QRectF(0, 0, diagramSide, diagramSide), QColor(0xFFFAFAFA));
            // The inner save limits the zoom to the target itself. The cross is drawn after it is
            // undone, at a zoomed position, so its arms keep their 6 points.
            painter.save();
            painter.setTransform(zoom, true);
            TargetPainter(inputs).paint(painter, QSizeF(diagramSide, diagramSide));
            painter.restore();

            const std::vector<QPointF> positions = GroupAnalysis::positions(m_record);
            const GroupFigures group = GroupAnalysis::analyse(positions);
            const double scale = canvasScale(*inputs.table, diagramSide);
            // The mean point is an offset from the centre, scaled by canvasScale. Subtracting mpiY
            // moves a positive value up the page, where y grows downward.
            drawMpi(painter, zoom.map(QPointF(diagramSide / 2 + group.mpiX * scale, diagramSide / 2 - group.mpiY * scale)));
            // Removes the translate and the clip, so the frame is drawn in page coordinates around
            // the square.
            painter.restore();
            QPen frame(ruleColor);
            frame.setWidthF(0.6);
            painter.setPen(frame);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(square);

            const double x = marginX + diagramSide + columnGap;
            const double width = contentWidth - diagramSide - columnGap;
            double columnY = y;
            // The column's heights do not move y: y advances by diagramSide below, as in the
            // constructor, so both blocks are expected to fit beside the diagram.
            columnY += section(painter, fonts, x, columnY, width, QStringLiteral("Angaben"), person) + sectionGap;
            section(painter, fonts, x, columnY, width, QStringLiteral("Ergebnis"), result);

            y += diagramSide + sectionGap;
            // The left column counts all shots of the result; the right column uses the group's
            // own count.
            const QList<Row> left = groupRowsLeft(group, shots.size());
            const QList<Row> right = groupRowsRight(group);
            text(painter, fonts, QRectF(marginX, y, contentWidth, sectionTitleHeight), QStringLiteral("Gruppe"),
                 fonts.font(11, true), textColor);
            // Drawn into the same box as the title, right-aligned, so both share one line.
            text(painter, fonts, QRectF(marginX, y, contentWidth, sectionTitleHeight),
                 QStringLiteral("rotes Kreuz: mittlere Trefferlage (MPI)"), fonts.font(8), mutedColor,
                 Qt::AlignRight | Qt::AlignVCenter);
            rule(painter, y + sectionTitleHeight - 2, marginX, marginX + contentWidth, 0.4);
            // The offset in words needs the wider column.
            const double leftValue = marginX + groupLabelWidth;
            const double rightLabel = marginX + groupLeftWidth + columnGap;
            const double rightValue = rightLabel + groupRightLabelWidth;
            // Row by row up to the longer column; the constructor plans groupRowsPerColumn rows
            // for it.
            for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
                const double rowY = y + sectionTitleHeight + i * rowHeight;
                if (i < left.size()) {
                    text(painter, fonts, QRectF(marginX, rowY, groupLabelWidth - 4, rowHeight), left[i].label,
                         fonts.font(9), mutedColor);
                    // The left value runs up to the gap before the right column: (42 + 285 + 18) -
                    // 18 - (42 + 100) = 185 points.
                    text(painter, fonts, QRectF(leftValue, rowY, rightLabel - columnGap - leftValue, rowHeight),
                         left[i].value, fonts.font(9.5), textColor);
                }
                if (i < right.size()) {
                    text(painter, fonts, QRectF(rightLabel, rowY, groupRightLabelWidth - 4, rowHeight), right[i].label,
                         fonts.font(9), mutedColor);
                    text(painter, fonts, QRectF(rightValue, rowY, marginX + contentWidth - rightValue, rowHeight),
                         right[i].value, fonts.font(9.5), textColor);
                }
            }
            // The same step the constructor planned for the group block.
            y += sectionHeight(groupRowsPerColumn) + sectionGap;
        } else {
            // (511.28 - 18) / 2 = 246.64 points per column.
            const double half = (contentWidth - columnGap) / 2;
            const double left = section(painter, fonts, marginX, y, half, QStringLiteral("Angaben"), person);
            const double right =
                section(painter, fonts, marginX + half + columnGap, y, half, QStringLiteral("Ergebnis"), result);
            // The taller block sets the step, as in the constructor's max of both section heights.
            y += std::max(left, right) + sectionGap;
        }
    }

    // The series table.
    text(painter, fonts, QRectF(marginX, y, contentWidth, tableTitleHeight),
         index == 0 ? QStringLiteral("Serien") : QStringLiteral("Serien (Fortsetzung)"), fonts.font(11, true), textColor);
    y += tableTitleHeight;
    painter.fillRect(QRectF(marginX, y, contentWidth, tableHeaderHeight), shadeColor);
    const QFont headerFont = fonts.font(8.5, true);
    text(painter, fonts, QRectF(marginX + 4, y, serieColumn - 4, tableHeaderHeight), QStringLiteral("Serie"), headerFont,
         textColor);
    // One heading spans all shot columns, centred over them.
    text(painter, fonts, QRectF(marginX + serieColumn, y, shotColumn * shotsPerLine, tableHeaderHeight),
         zehntel ? QStringLiteral("Schüsse: Nr. und Ring (0.1)") : QStringLiteral("Schüsse: Nr. und Ring"), headerFont,
         textColor, Qt::AlignHCenter | Qt::AlignVCenter);
    text(painter, fonts, QRectF(marginX + contentWidth - sumColumn, y, sumColumn - 4, tableHeaderHeight),
         QStringLiteral("Summe"), headerFont, textColor, Qt::AlignRight | Qt::AlignVCenter);
    y += tableHeaderHeight;

    // Shots are numbered over the whole result, as on the screen.
    QList<qsizetype> shotsBefore;
    // The shots of the series before each one. For series of 10, 10 and 5 shots this gives 0, 10
    // and 20, so numbers run on across lines and pages.
    qsizetype before = 0;
    for (qsizetype i = 0; i < m_record.serien.size(); ++i) {
        shotsBefore.append(before);
        before += i < m_record.treffer.size() ? m_record.treffer[i].size() : 0;
    }
    const QFont numberFont = fonts.font(6.5);
    const QFont valueFont = fonts.font(10);
    for (const TableLine &line : m_pages[index].lines) {
        const QRectF box(marginX, y, contentWidth, lineHeight);
        // The placeholder for a record without series has no series to look up.
        if (line.serie < 0) {
            text(painter, fonts, box.adjusted(4, 0, 0, 0), QStringLiteral("Keine Serien vorhanden"), fonts.font(10),
                 mutedColor);
            y += lineHeight;
            continue;
        }
        const Serie &serie = m_record.serien[line.serie];
        // The shade goes by the series index, so every line of an odd series is shaded alike.
        if (line.serie % 2 == 1)
            painter.fillRect(box, zebraColor);
        // Number and sum appear on a series' first line only; its later lines leave those columns
        // blank.
        if (line.first) {
            text(painter, fonts, QRectF(marginX + 4, y, serieColumn - 4, lineHeight),
                 QStringLiteral("Serie ") + QString::number(serie.serieNumber), fonts.font(9.5, true), textColor);
            text(painter, fonts, QRectF(marginX + contentWidth - sumColumn, y, sumColumn - 4, lineHeight),
                 ScoreText::of(s.scoringFormat, serie.totalRing, serie.totalRing01), fonts.font(10, true), textColor,
                 Qt::AlignRight | Qt::AlignVCenter);
        }
        if (line.shotCount == 0) {
            text(painter, fonts, QRectF(marginX + serieColumn, y, shotColumn * shotsPerLine, lineHeight),
                 QStringLiteral("Keine Treffer vorhanden"), fonts.font(9), mutedColor);
        }
        const QList<Treffer> &shots = m_record.treffer[line.serie];
        for (qsizetype k = 0; k < line.shotCount; ++k) {
            const Treffer &shot = shots[line.firstShot + k];
            const double x = marginX + serieColumn + k * shotColumn;
            // The running number: in the second series (10 shots before it), the line starting at
            // shot 10 begins with number 10 + 10 + 0 + 1 = 21.
            text(painter, fonts, QRectF(x, y + 2, shotColumn, 9), QString::number(shotsBefore[line.serie] + line.firstShot + k + 1),
                 numberFont, mutedColor, Qt::AlignHCenter | Qt::AlignVCenter);
            text(painter, fonts, QRectF(x, y + 10, shotColumn, 14), shotValue(shot, zehntel), valueFont, textColor,
                 Qt::AlignHCenter | Qt::AlignVCenter);
        }
        y += lineHeight;
        // The rule comes only under a series' last line, so the lines of one series stay together
        // visually.
        const bool lastOfSerie = line.firstShot + line.shotCount >= shots.size();
        if (lastOfSerie)
            rule(painter, y, marginX, marginX + contentWidth, 0.4);
    }

    // Footer: what the sheet is, and the page.
    rule(painter, pageHeight - marginBottom - footerHeight + 4, marginX, marginX + contentWidth, 0.4);
    const QRectF footer(marginX, pageHeight - marginBottom - footerHeight + 6, contentWidth, footerHeight - 6);
    // Shortened by 80 points to leave room for the page number on the right.
    text(painter, fonts, footer.adjusted(0, 0, -80, 0),
         QStringLiteral("Ringfolio  ·  ") + s.shooterName + QStringLiteral("  ·  ") + ErgebnisDetailTexts::title(s),
         fonts.font(7.5), mutedColor);
    // m_pages was fixed in the constructor, so every page knows the total.
    text(painter, fonts, footer, QStringLiteral("Seite %1 von %2").arg(index + 1).arg(m_pages.size()), fonts.font(7.5),
         mutedColor, Qt::AlignRight | Qt::AlignVCenter);
}

namespace {

void setUp(QPdfWriter &writer, const Scheibe &s)
{
    // Zero margins put the painter's origin at the paper's corner; the sheet's own margins are
    // drawn by the layout above.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // 600 dpi makes Fonts scale sizes by 0.12 and paint scale by 600 / 72.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Ringfolio"));
    writer.setTitle(QStringLiteral("Ergebnis ") + s.shooterName + QStringLiteral(" ") + ErgebnisDetailTexts::title(s));
}

} // namespace

QByteArray ResultSheet::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer's scope ends before bytes is returned, after paint has ended the painter on
        // it.
        QPdfWriter writer(&buffer);
        setUp(writer, m_record.scheibe);
        paint(writer);
    }
    return bytes;
}

void ResultSheet::writePdf(const QString &path) const
{
    // QSaveFile writes aside and replaces path only on commit, so an exception from paint leaves
    // any existing file at path as it was.
    QSaveFile file(path);
    const auto fail = [&] {
        // Built when it is thrown, so it carries the file's error string from that moment.
        return RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(path), file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    {
        QPdfWriter writer(&file);
        setUp(writer, m_record.scheibe);
        paint(writer);
    }
    if (!file.commit())
        throw fail();
}

QString ResultSheet::proposedFileName(const Scheibe &s)
{
    // The record's time as a local wall-clock time; the name starts with its date and then hour
    // and minute as four digits (yyyy-MM-dd_HHmm).
    const WallClockTime when = LocalClock().wallClock(s.date);
    QStringList parts;
    parts << when.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_')
                 + QStringLiteral("%1%2").arg(when.hour(), 2, 10, QLatin1Char('0')).arg(when.minute(), 2, 10, QLatin1Char('0'));
    for (const QString &part : {s.discipline, s.shooterName}) {
        // Letters (umlauts too) and digits stay; every other run of characters becomes one "_".
        QString safe;
        // For example, " Luft-Gewehr 10 m" becomes "_Luft_Gewehr_10_m", and the trimming below
        // leaves "Luft_Gewehr_10_m".
        for (const QChar c : part) {
            if (c.isLetterOrNumber())
                safe += c;
            else if (!safe.endsWith(QLatin1Char('_')))
                safe += QLatin1Char('_');
        }
        while (safe.startsWith(QLatin1Char('_')))
            safe.remove(0, 1);
        while (safe.endsWith(QLatin1Char('_')))
            safe.chop(1);
        // A part that was nothing but punctuation is left out altogether, and a long one is cut to
        // 60 characters.
        if (!safe.isEmpty())
            parts << safe.left(60);
    }
    // The id, when set, tells apart sheets whose time, discipline and shooter are the same.
    if (s.id)
        parts << QString::number(*s.id);
    return parts.join(QLatin1Char('_')) + QStringLiteral(".pdf");
}
