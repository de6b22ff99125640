#include "target_diagram.h"

#include <QPainter>
#include <algorithm>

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
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setClip(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void TargetDiagram::setTargetType(const QString &type)
{
    if (type == m_targetType)
        return;
    m_targetType = type;
    m_inputs.table = &TargetGeometry::ringTableFor(type);
    scheduleAutoZoom();
    update();
    Q_EMIT inputsChanged();
}

void TargetDiagram::setTreffer(const QList<Treffer> &shots)
{
    if (sameShots(shots, m_inputs.shots))
        return;
    m_inputs.shots = shots;
    scheduleAutoZoom();
    update();
    Q_EMIT inputsChanged();
}

void TargetDiagram::setShotNumbers(const QHash<qint64, qint64> &numbers)
{
    if (numbers == m_inputs.shotNumbers)
        return;
    m_inputs.shotNumbers = numbers;
    scheduleAutoZoom();
    update();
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
    update(); // colours alone do not move the shots: the view stays as it is
    Q_EMIT inputsChanged();
}

void TargetDiagram::setGroup(const TargetGroup &group)
{
    if (group.figures == m_inputs.group)
        return;
    m_inputs.group = group.figures;
    update(); // drawn over the shots: the view stays as it is
    Q_EMIT inputsChanged();
}

void TargetDiagram::setShowGroup(bool show)
{
    if (show == m_inputs.showGroup)
        return;
    m_inputs.showGroup = show;
    update();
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
    update();
    Q_EMIT viewChanged();
}

void TargetDiagram::scheduleAutoZoom()
{
    m_autoZoomPending = true;
    polish();
}

void TargetDiagram::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    const double w = newGeometry.width();
    if (w > 0 && w != m_laidOutWidth) {
        m_laidOutWidth = w;
        scheduleAutoZoom();
    }
}

void TargetDiagram::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if ((change == ItemSceneChange && value.window) || (change == ItemVisibleHasChanged && value.boolValue))
        scheduleAutoZoom();
    if (change == ItemVisibleHasChanged && value.boolValue && m_paintWhenShown) {
        m_paintWhenShown = false;
        update();
    }
}

QSGNode *TargetDiagram::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    // A hidden diagram (a tab not shown, a page still being built) is painted once it is shown,
    // and then in its own view, not in the one it had while hidden.
    if (!isVisible()) {
        m_paintWhenShown = true;
        return oldNode;
    }
    return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void TargetDiagram::updatePolish()
{
    // Runs once the frame has been laid out, before it is drawn.
    if (m_autoZoomPending) {
        m_autoZoomPending = false;
        applyAutoZoom();
    }
}

void TargetDiagram::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setTransform(m_view, true);
    const double side = width();
    TargetPainter(m_inputs).paint(*painter, QSizeF(side, side));
}
