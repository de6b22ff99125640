/*
 * Paints a target and its shots onto a canvas with QPainter. paint finds the centre and the scale
 * from the ring table, then draws the rings and cross-hair, and then each positioned shot on top,
 * so shots cover the rings. Ring numbers and shot labels both go through drawCentredText. All
 * drawing reads the painter's inputs in m_in.
 */
#include "target_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

using namespace TargetGeometry;

namespace {

// Text is laid out once at this pixel size and scaled to the wanted size, so fractional sizes and
// deep zoom stay sharp and exact.
constexpr int layoutPixelSize = 100;

void strokeCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &color, double width)
{
    QPen pen(color);
    pen.setWidthF(width);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
}

void fillCircle(QPainter &painter, const QPointF &centre, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

// The text is measured and drawn in a layout space of 100 pixels, and the painter is scaled by
// size/100: a size of 4 gives a scale of 0.04. The box is one layout line high and centred on
// position. save and restore keep the scale and the bold font from reaching later drawing.
void drawCentredText(QPainter &painter, const QString &text, const QPointF &position, const QColor &color,
                     double size)
{
    QFont font = painter.font();
    font.setPixelSize(layoutPixelSize);
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const double height = layoutPixelSize; // line height 1.0

    painter.save();
    painter.translate(position);
    painter.scale(size / layoutPixelSize, size / layoutPixelSize);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(-width / 2.0, -height / 2.0, width, height), Qt::AlignCenter, text);
    painter.restore();
}

void TargetPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // Only the width sets the scale, so the canvas is taken to be square, as the side-by-side size
    // from the diagram makes it.
    const double scale = canvasScale(*m_in.table, size.width());
    drawTarget(painter, centre, scale);
    drawShots(painter, centre, scale);
}

void TargetPainter::drawTarget(QPainter &painter, const QPointF &centre, double scale) const
{
    const RingTable &table = *m_in.table;
    const double outer = table.outerRadius() * scale;

    // The white disc goes first. The fill of the black area comes after the black ring lines and
    // before the white inner lines, so those inner lines stay visible on the fill.
    fillCircle(painter, centre, outer, Qt::white);
    for (int i = 0; i <= table.blackIndex; ++i)
        strokeCircle(painter, centre, table.radii[i] * scale, Qt::black, 1.0);
    fillCircle(painter, centre, table.radii[table.blackIndex] * scale, m_in.targetFill);
    for (int i = table.blackIndex + 1; i < table.radii.size(); ++i)
        strokeCircle(painter, centre, table.radii[i] * scale, Qt::white, 0.8);

    // A faint grey cross-hair, 35 % opaque and half a unit wide, spanning the diameter of the
    // outer ring.
    QColor crossHair(0xFF9E9E9E);
    crossHair.setAlphaF(0.35);
    QPen pen(crossHair);
    pen.setWidthF(0.5);
    painter.setPen(pen);
    painter.drawLine(QPointF(centre.x() - outer, centre.y()), QPointF(centre.x() + outer, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - outer), QPointF(centre.x(), centre.y() + outer));

    for (const RingLabel &label : ringLabels(table, centre, scale)) {
        drawCentredText(painter, QString::number(label.number), label.position,
                        label.white ? QColor(Qt::white) : QColor(Qt::black), label.size);
    }
}

void TargetPainter::drawShots(QPainter &painter, const QPointF &centre, double scale) const
{
    const double r = pelletRadius * scale;
    for (const Treffer &shot : m_in.shots) {
        if (!shot.hasPosition())
            continue;
        // Canvas y grows downward, so posY is subtracted: with posY 2 and scale 10, the shot sits
        // 20 pixels above the centre.
        const QPointF position(centre.x() + *shot.posX * scale, centre.y() - *shot.posY * scale);
        const QColor color = shotColor(shot.ring01, m_in.shotColors);
        QColor disc = color;
        // The discs are 80 % opaque so the rings show through them. A thin grey outline keeps
        // overlapping discs apart.
        disc.setAlphaF(0.8);
        fillCircle(painter, position, r, disc);
        strokeCircle(painter, position, r, QColor(0xFFBDBDBD), 0.15);
        drawCentredText(painter, QString::number(shotLabel(shot, m_in.shotNumbers)), position,
                        labelColorOn(color), shotLabelSize(r));
    }
}
