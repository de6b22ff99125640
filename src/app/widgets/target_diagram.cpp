#include "target_diagram.h"

#include "off_thread.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

bool sameShots(const QList<Treffer> &a, const QList<Treffer> &b)
{
    if (a.isSharedWith(b))
        return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Treffer &x, const Treffer &y) {
        return x.id == y.id && x.shotNumber == y.shotNumber && x.ring01 == y.ring01 && x.posX == y.posX
               && x.posY == y.posY;
    });
}

} // namespace

TargetDiagram::TargetDiagram(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

void TargetDiagram::setTargetType(const QString &type)
{
    if (type == m_targetType)
        return;
    m_targetType = type;
    m_inputs.table = &TargetGeometry::ringTableFor(type);
    scheduleAutoZoom();
    requestPicture();
    Q_EMIT inputsChanged();
}

void TargetDiagram::setTreffer(const QList<Treffer> &shots)
{
    if (sameShots(shots, m_inputs.shots))
        return;
    m_inputs.shots = shots;
    scheduleAutoZoom();
    requestPicture();
    Q_EMIT inputsChanged();
}

void TargetDiagram::setShotNumbers(const QHash<qint64, qint64> &numbers)
{
    if (numbers == m_inputs.shotNumbers)
        return;
    m_inputs.shotNumbers = numbers;
    scheduleAutoZoom();
    requestPicture();
    Q_EMIT inputsChanged();
}

TargetStyle TargetDiagram::targetStyle() const
{
    return {m_inputs.targetFill, m_inputs.shotColors.ten, m_inputs.shotColors.nine, m_inputs.shotColors.other};
}

void TargetDiagram::setTargetStyle(const TargetStyle &style)
{
    if (style == targetStyle())
        return;
    m_inputs.targetFill = style.targetFill;
    m_inputs.shotColors = {style.shotColor10, style.shotColor9, style.shotColor8};
    requestPicture(); // colours alone do not move the shots: the view stays as it is
    Q_EMIT inputsChanged();
}

void TargetDiagram::setGroup(const TargetGroup &group)
{
    if (group.figures == m_inputs.group)
        return;
    m_inputs.group = group.figures;
    requestPicture(); // drawn over the shots: the view stays as it is
    Q_EMIT inputsChanged();
}

void TargetDiagram::setShowGroup(bool show)
{
    if (show == m_inputs.showGroup)
        return;
    m_inputs.showGroup = show;
    requestPicture();
    Q_EMIT inputsChanged();
}

void TargetDiagram::panBy(double dx, double dy)
{
    setView(m_view * QTransform::fromTranslate(dx, dy));
}

void TargetDiagram::zoomAt(double factor, double x, double y)
{
    if (!(factor > 0))
        return;
    const double current = m_view.m11();
    const double target = std::clamp(current * factor, minScale, maxScale);
    const double f = target / current;
    setView(m_view * QTransform::fromTranslate(-x, -y) * QTransform::fromScale(f, f)
            * QTransform::fromTranslate(x, y));
}

void TargetDiagram::applyAutoZoom()
{
    if (!isVisible() || m_laidOutWidth <= 0)
        return;
    setView(TargetGeometry::autoZoom(m_inputs.shots, m_targetType, m_laidOutWidth));
}

void TargetDiagram::setView(const QTransform &view)
{
    if (view == m_view)
        return;
    m_view = view;
    update(); // the last picture, moved to the new view, until the new one is ready
    requestPicture();
    Q_EMIT viewChanged();
}

void TargetDiagram::scheduleAutoZoom()
{
    m_autoZoomPending = true;
    polish();
}

void TargetDiagram::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update(); // the part of the last picture that falls within the new bounds
    if (newGeometry.size() != oldGeometry.size())
        requestPicture();
    const double w = newGeometry.width();
    if (w > 0 && w != m_laidOutWidth) {
        m_laidOutWidth = w;
        scheduleAutoZoom();
    }
}

void TargetDiagram::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if ((change == ItemSceneChange && value.window) || (change == ItemVisibleHasChanged && value.boolValue))
        scheduleAutoZoom();
    if (change == ItemVisibleHasChanged && value.boolValue && m_paintWhenShown) {
        m_paintWhenShown = false;
        update(); // a picture still wanted is made in the polish the auto zoom asks for
    }
}

QSGNode *TargetDiagram::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // A hidden diagram (a tab not shown, a page still being built) is painted once it is shown,
    // and then in its own view, not in the one it had while hidden.
    if (!isVisible()) {
        m_paintWhenShown = true;
        return oldNode;
    }
    // The picture's pixels are in the view it was drawn in: back to the canvas, then into the
    // current view. Views only move and scale, so the picture stays an upright rectangle; the
    // part of it within the item is shown.
    bool invertible = false;
    const QTransform back = m_picture.view.inverted(&invertible);
    const QSizeF pictureSize = m_picture.image.deviceIndependentSize();
    const QRectF placed = (back * m_view).mapRect(QRectF(QPointF(0, 0), pictureSize));
    const QRectF shown = placed.intersected(boundingRect());
    if (m_picture.image.isNull() || !invertible || shown.isEmpty()) {
        delete oldNode;
        m_nodePicture = 0;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_nodePicture = 0;
    }
    if (m_nodePicture != m_pictures) {
        // The texture shares the picture's pixels (or takes one copy of them): no painting here.
        node->setTexture(window()->createTextureFromImage(m_picture.image));
        m_nodePicture = m_pictures;
    }
    const QSizeF pixels = node->texture()->textureSize();
    const double sx = pixels.width() / placed.width();
    const double sy = pixels.height() / placed.height();
    node->setRect(shown);
    node->setSourceRect(QRectF((shown.x() - placed.x()) * sx, (shown.y() - placed.y()) * sy, shown.width() * sx,
                               shown.height() * sy));
    return node;
}

void TargetDiagram::updatePolish()
{
    // Runs once the frame has been laid out, before it is drawn: every change of this turn is in.
    if (m_autoZoomPending) {
        m_autoZoomPending = false;
        applyAutoZoom();
    }
    // A hidden diagram makes its picture once it is shown (its view is set then).
    if (m_wantPicture && isVisible() && width() > 0 && height() > 0) {
        m_wantPicture = false;
        startPicture();
    }
}

void TargetDiagram::requestPicture()
{
    m_wantPicture = true;
    polish();
}

void TargetDiagram::startPicture()
{
    if (m_drawing) {
        m_wantPicture = true; // started again with the newest state when this one is done
        return;
    }
    m_drawing = true;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    auto *watcher = new QFutureWatcher<Picture>(this);
    connect(watcher, &QFutureWatcher<Picture>::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_drawing = false;
        m_picture = watcher->result();
        ++m_pictures;
        update();
        if (m_wantPicture)
            polish(); // started in the next polish, with everything that changed meanwhile
    });
    watcher->setFuture(QtConcurrent::run(OffThread::pool(), &TargetDiagram::drawPicture, m_inputs, m_view,
                                         size(), ratio));
}

TargetDiagram::Picture TargetDiagram::drawPicture(const TargetPainter::Inputs &inputs, const QTransform &view,
                                                  QSizeF size, qreal pixelRatio)
{
    QImage image(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTarget(painter, inputs, view, size.width());
    return {image, view};
}

void TargetDiagram::drawTarget(QPainter &painter, const TargetPainter::Inputs &inputs, const QTransform &view,
                               double side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setTransform(view, true);
    TargetPainter(inputs).paint(painter, QSizeF(side, side));
    painter.restore();
}

void TargetDiagram::paintCurrent(QPainter &painter) const
{
    drawTarget(painter, m_inputs, m_view, width());
}
