/*
 * Paints one target of the shot picture inside a square centred in the item. paint takes the
 * controller's current Shown and target style, or a style built from the app settings when there
 * is no controller, and hands them to paintPicture. paintPicture first draws the bare target of
 * the type, then the precomputed raster scaled to the density's half extent, then the group marks.
 * setController and setIndex only store their value and schedule a repaint. The controller's
 * pictureChanged and targetStyleChanged signals also schedule a repaint, through connections that
 * are dropped when the controller is replaced.
 */
#include "shot_picture_view.h"

#include "target_geometry.h"
#include "target_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// A mark drawn twice: a wider white halo under the coloured line, so it reads on black and white.
void haloPath(QPainter &painter, const QPainterPath &path, const QColor &color, double width)
{
    // No brush, so the circles stay outlines over the raster. The halo pen is two pixels wider,
    // which leaves one pixel of white on each side of the coloured line.
    painter.setBrush(Qt::NoBrush);
    QPen halo(QColor(255, 255, 255, 220));
    halo.setWidthF(width + 2.0);
    painter.setPen(halo);
    painter.drawPath(path);
    QPen line(color);
    line.setWidthF(width);
    painter.setPen(line);
    painter.drawPath(path);
}

} // namespace

ShotPictureView::ShotPictureView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ShotPictureView::setController(ShotPictureController *controller)
{
    if (controller == m_controller)
        return;
    // Both old connections are dropped first, so a replaced controller no longer repaints this
    // view.
    disconnect(m_pictureConnection);
    disconnect(m_styleConnection);
    m_controller = controller;
    if (controller) {
        m_pictureConnection = connect(controller, &ShotPictureController::pictureChanged, this, [this] { update(); });
        m_styleConnection = connect(controller, &ShotPictureController::targetStyleChanged, this, [this] { update(); });
    }
    Q_EMIT controllerChanged();
    update();
}

void ShotPictureView::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
    update();
}

QColor ShotPictureView::groupColor()
{
    return QColor(0xD5, 0x00, 0xF9); // purple accent: no ring, raster or target colour comes near it
}

void ShotPictureView::paint(QPainter *painter)
{
    ++m_paints;
    const auto shown = m_controller ? m_controller->shown() : nullptr;
    const TargetStyle style = m_controller ? m_controller->targetStyle() : TargetStyle::of(AppSettings());
    const double side = std::min(width(), height());
    // The side is min(width, height) and the square is centred in the item: for a 400×300 item the
    // side is 300 and the origin moves 50 to the right.
    painter->translate((width() - side) / 2.0, (height() - side) / 2.0);
    paintPicture(*painter, side, shown.get(), m_index, style);
}

void ShotPictureView::paintPicture(QPainter &painter, double side, const ShotPictureController::Shown *shown,
                                   int index, const TargetStyle &style)
{
    // With no picture, or an index outside its targets, target stays null. Only the bare target of
    // type "lg" is then drawn.
    const ShotPicture::Target *target =
        shown && index >= 0 && index < shown->picture.targets.size() ? &shown->picture.targets[index] : nullptr;
    const QString type = target ? target->targetType : QStringLiteral("lg");
    if (side <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    TargetPainter::Inputs inputs;
    inputs.table = &TargetGeometry::ringTableFor(type);
    inputs.targetFill = style.targetFill;
    TargetPainter(inputs).paint(painter, QSizeF(side, side));
    if (!target)
        return;

    // Maps target coordinates onto pixels of this canvas. The `at` lambda below flips y, because
    // the painter's y axis grows downward.
    const double scale = TargetGeometry::canvasScale(*inputs.table, side);
    const QPointF centre(side / 2.0, side / 2.0);
    // value() gives a null image when there is no raster at this index. The raster is then
    // skipped, but the marks are still drawn.
    const QImage image = shown->images.value(index);
    if (!image.isNull()) {
        const double half = target->density.halfExtent * scale;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half), image);
    }

    const GroupFigures &f = target->figures;
    if (f.isEmpty())
        return;
    const auto at = [&](double x, double y) { return QPointF(centre.x() + x * scale, centre.y() - y * scale); };
    const QPointF mpi = at(f.mpiX, f.mpiY);
    QPainterPath circles;
    circles.addEllipse(at(f.coveringX, f.coveringY), f.coveringRadius * scale, f.coveringRadius * scale);
    circles.addEllipse(mpi, f.meanRadius * scale, f.meanRadius * scale);
    haloPath(painter, circles, groupColor(), 2.0);
    // The arms are 2.5% of the side and never shorter than 8 pixels: on a 200-pixel canvas, 5
    // gives way to 8.
    const double arm = std::max(8.0, side * 0.025);
    QPainterPath cross;
    cross.moveTo(mpi.x() - arm, mpi.y());
    cross.lineTo(mpi.x() + arm, mpi.y());
    cross.moveTo(mpi.x(), mpi.y() - arm);
    cross.lineTo(mpi.x(), mpi.y() + arm);
    haloPath(painter, cross, groupColor(), 2.5);
}
