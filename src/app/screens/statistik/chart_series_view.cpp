/*
 * Draws a chart's hidden XY series into a picture on a pool thread and shows that picture as a
 * texture. redraw() copies the hidden series and axis ranges into a Scene through scene(). start()
 * then hands the copy to drawScene() on OffThread::pool(), and a watcher brings the result back.
 * m_running and m_pending fold calls made during a drawing into one further drawing, and busy() is
 * true while either is set. updatePaintNode() uploads m_image only when m_imageChanged shows that
 * a new picture arrived.
 */
#include "chart_series_view.h"

#include "off_thread.h"

#include <QAbstractSeries>
#include <QFutureWatcher>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QScatterSeries>
#include <QXYSeries>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

ChartSeriesView::ChartSeriesView(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void ChartSeriesView::setChart(QQuickItem *chart)
{
    // Only stores the pointer: series are read at the next redraw(), so setting the chart alone
    // draws nothing new.
    if (chart == m_chart)
        return;
    m_chart = chart;
    Q_EMIT chartChanged();
}

void ChartSeriesView::setAxisX(QObject *axis)
{
    if (axis == m_axisX)
        return;
    m_axisX = axis;
    Q_EMIT axisXChanged();
}

void ChartSeriesView::setAxisY(QObject *axis)
{
    if (axis == m_axisY)
        return;
    m_axisY = axis;
    Q_EMIT axisYChanged();
}

void ChartSeriesView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update(); // the last picture, stretched, until the new one is ready
        redraw();
    }
}

ChartSeriesView::Scene ChartSeriesView::scene() const
{
    Scene scene;
    // Without a window, the picture is made at one pixel per unit; a width of 300.4 at ratio 2
    // gives ceil(600.8) = 601 pixels.
    scene.scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    scene.pixels = QSize(int(std::ceil(width() * scene.scale)), int(std::ceil(height() * scene.scale)));
    if (m_axisX) {
        // The ranges are read by property name, so any axis object with numeric min and max works;
        // without an axis, the Scene defaults of 0 to 1 stay.
        scene.xMin = m_axisX->property("min").toDouble();
        scene.xMax = m_axisX->property("max").toDouble();
    }
    if (m_axisY) {
        scene.yMin = m_axisY->property("min").toDouble();
        scene.yMax = m_axisY->property("max").toDouble();
    }
    if (!m_chart)
        return scene;
    const int count = m_chart->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QAbstractSeries *abstract = nullptr;
        // series(int) is called through the meta-object; if the call fails, abstract stays null
        // and the index is skipped below.
        QMetaObject::invokeMethod(m_chart, "series", Q_RETURN_ARG(QAbstractSeries *, abstract), Q_ARG(int, i));
        auto *xy = qobject_cast<QXYSeries *>(abstract);
        // Only hidden XY series are taken; the visible ones the chart still draws itself.
        if (!xy || xy->isVisible())
            continue;
        Series series;
        series.color = xy->color();
        series.width = xy->pen().widthF();
        series.pointsVisible = xy->pointsVisible();
        // The points are copied here on the window's thread, so the pool thread never touches the
        // series objects.
        series.points = xy->points();
        if (auto *scatter = qobject_cast<QScatterSeries *>(xy)) {
            series.line = false;
            series.markerSize = scatter->markerSize();
            series.borderColor = scatter->borderColor();
        }
        scene.series << series;
    }
    return scene;
}

void ChartSeriesView::redraw()
{
    // During a drawing, further calls only mark the state stale, so any number of them costs at
    // most one extra picture.
    if (m_running) {
        m_pending = true;
        return;
    }
    start();
}

void ChartSeriesView::start()
{
    // busyChanged fires only on the step from idle to busy; a restart from the finished handler is
    // already busy and emits nothing.
    const bool wasBusy = busy();
    m_running = true;
    m_pending = false;
    if (!wasBusy)
        Q_EMIT busyChanged();
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
        // Deleted later because this handler runs inside the watcher's own finished signal.
        watcher->deleteLater();
        m_running = false;
        if (m_pending) {
            start(); // the state changed meanwhile: only its picture is worth showing
            return;
        }
        m_image = watcher->result();
        m_imageChanged = true;
        ++m_draws;
        update();
        Q_EMIT busyChanged();
    });
    // scene() runs here on the calling thread and the lambda owns the copy; drawScene is static
    // and reads no member.
    watcher->setFuture(QtConcurrent::run(OffThread::pool(), [scene = scene()] { return drawScene(scene); }));
}

QSGNode *ChartSeriesView::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *imageNode = static_cast<QSGImageNode *>(node);
    // With no picture yet, no window or a zero size, the node is removed and nothing is shown.
    if (m_image.isNull() || !window() || width() <= 0 || height() <= 0) {
        delete imageNode;
        return nullptr;
    }
    if (!imageNode) {
        imageNode = window()->createImageNode();
        imageNode->setOwnsTexture(true);
        imageNode->setFiltering(QSGTexture::Linear);
        // A new node has no texture, so the current picture is uploaded even when it has not
        // changed.
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        m_imageChanged = false;
        imageNode->setTexture(window()->createTextureFromImage(m_image, QQuickWindow::TextureHasAlphaChannel));
    }
    imageNode->setRect(boundingRect());
    return imageNode;
}

QImage ChartSeriesView::drawScene(const Scene &scene)
{
    QImage image(scene.pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size, an empty or reversed axis range, or a non-positive scale gives a transparent
    // picture, and at() never divides by zero.
    if (scene.pixels.isEmpty() || !(scene.xMax > scene.xMin) || !(scene.yMax > scene.yMin) || !(scene.scale > 0))
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing is in item units, and the scale maps them to device pixels, so pen widths and marker
    // sizes are in the chart's units.
    painter.scale(scene.scale, scene.scale);
    const double width = scene.pixels.width() / scene.scale;
    const double height = scene.pixels.height() / scene.scale;
    // With y pointing up, x from 0 to 10 over a width of 200 puts x = 2.5 at 50, and y = yMax
    // lands at 0, the top.
    const auto at = [&](const QPointF &p) {
        return QPointF((p.x() - scene.xMin) / (scene.xMax - scene.xMin) * width,
                       height - (p.y() - scene.yMin) / (scene.yMax - scene.yMin) * height);
    };
    for (const Series &series : scene.series) {
        QList<QPointF> points;
        points.reserve(series.points.size());
        for (const QPointF &p : series.points)
            points << at(p);
        if (series.line) {
            // Segment by segment, as the chart draws its lines: stroked as one polyline, a long
            // zigzag wider than a pixel takes the painter seconds.
            QPen pen(series.color, series.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            for (qsizetype i = 1; i < points.size(); ++i)
                painter.drawLine(points[i - 1], points[i]);
            if (series.pointsVisible) {
                // A dot on each point, a little wider than the line.
                const double radius = series.width * 1.25;
                painter.setPen(Qt::NoPen);
                painter.setBrush(series.color);
                for (const QPointF &p : std::as_const(points))
                    painter.drawEllipse(p, radius, radius);
            }
        } else {
            painter.setPen(QPen(series.borderColor, 1));
            painter.setBrush(series.color);
            // markerSize is a diameter; the border is a one-unit pen.
            const double radius = series.markerSize / 2;
            for (const QPointF &p : std::as_const(points))
                painter.drawEllipse(p, radius, radius);
        }
    }
    return image;
}
