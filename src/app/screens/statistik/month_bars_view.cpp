/*
 * Paints a bar set's values as vertical bars into one picture by writing pixels directly, and
 * shows it as a texture. The setters and the set's value signals only mark the picture dirty
 * through redraw() and ask for an update. updatePaintNode() then copies the values and calls
 * drawBars(), once per frame however many changes came in. drawBars() fills each bar column by
 * column, with partial coverage at its left, right and top edges.
 */
#include "month_bars_view.h"

#include <QBarSet>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>

MonthBarsView::MonthBarsView(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QObject *MonthBarsView::barSet() const
{
    return m_set.data();
}

void MonthBarsView::setBarSet(QObject *object)
{
    // An object that is not a QBarSet clears the set, just as null does.
    auto *set = qobject_cast<QBarSet *>(object);
    if (set == m_set)
        return;
    // The old set's connections are dropped so its changes no longer trigger drawing.
    for (const auto &connection : std::as_const(m_setConnections))
        disconnect(connection);
    m_setConnections.clear();
    m_set = set;
    if (set) {
        m_setConnections << connect(set, &QBarSet::valuesAdded, this, &MonthBarsView::redraw)
                         << connect(set, &QBarSet::valuesRemoved, this, &MonthBarsView::redraw)
                         << connect(set, &QBarSet::valueChanged, this, &MonthBarsView::redraw)
                         << connect(set, &QObject::destroyed, this, &MonthBarsView::redraw);
    }
    Q_EMIT barSetChanged();
    redraw();
}

void MonthBarsView::setMaximum(double maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    Q_EMIT maximumChanged();
    redraw();
}

void MonthBarsView::setBarWidth(double width)
{
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    Q_EMIT barWidthChanged();
    redraw();
}

void MonthBarsView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    redraw();
}

void MonthBarsView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redraw();
}

void MonthBarsView::redraw()
{
    // Drawing waits for updatePaintNode(), so many changes in one frame cost one picture.
    m_dirty = true;
    update();
}

QSGNode *MonthBarsView::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *imageNode = static_cast<QSGImageNode *>(node);
    // A size of 300.5 × 200 at ratio 2 gives 601 × 400 pixels.
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    if (pixels.isEmpty() || !window()) {
        delete imageNode;
        return nullptr;
    }
    // A new node needs a texture even when nothing is dirty.
    if (m_dirty || !imageNode) {
        m_dirty = false;
        ++m_draws;
        QList<qreal> values;
        if (m_set) {
            values.reserve(m_set->count());
            for (int i = 0; i < m_set->count(); ++i)
                values << m_set->at(i);
        }
        const QImage image = drawBars(pixels, scale, values, m_maximum, m_barWidth, m_color);
        if (!imageNode) {
            imageNode = window()->createImageNode();
            imageNode->setOwnsTexture(true);
        }
        imageNode->setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
        imageNode->setFiltering(QSGTexture::Linear);
    }
    imageNode->setRect(boundingRect());
    return imageNode;
}

QImage MonthBarsView::drawBars(QSize size, double scale, const QList<qreal> &values, double maximum, double barWidth,
                               const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const auto count = values.size();
    if (count == 0 || !(maximum > 0) || size.isEmpty())
        return image;
    const double width = size.width();
    const double height = size.height();
    // Each bar owns an equal cell; 4 values over 400 pixels give cells of 100, centred at 50, 150,
    // 250 and 350.
    const double cell = width / double(count);
    // The outline the chart draws around each bar: a pen of one unit, half of it outside.
    const double outline = 0.5 * scale;
    // Half of a bar in pixels: barWidth 0.5 of a 100-pixel cell at ratio 2 gives 25 + 1 = 26, so
    // the bar spans its centre ± 26.
    const double half = std::max(0.0, barWidth) * cell / 2.0 + outline;
    const QRgb pixel = qPremultiply(color.rgba());
    // Scales every premultiplied channel by the covered fraction of the pixel, rounded.
    const auto covered = [](QRgb p, double coverage) {
        const auto c = [coverage](int v) { return int(v * coverage + 0.5); };
        return qRgba(c(qRed(p)), c(qGreen(p)), c(qBlue(p)), c(qAlpha(p)));
    };
    // Source over what is there (neighbouring bars may share an edge pixel).
    const auto blend = [](QRgb dst, QRgb src) {
        // An empty pixel takes the source as is; otherwise premultiplied source-over, each channel
        // capped at 255.
        if (dst == 0)
            return src;
        const int inverse = 255 - qAlpha(src);
        const auto mix = [inverse](int s, int d) { return std::min(255, s + (d * inverse + 127) / 255); };
        return qRgba(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)),
                     mix(qAlpha(src), qAlpha(dst)));
    };
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (qsizetype i = 0; i < count; ++i) {
        // Clamping keeps every bar inside the plot height; zero, negative and NaN values draw
        // nothing.
        const double value = std::clamp(double(values[i]), 0.0, maximum);
        if (!(value > 0))
            continue;
        const double centre = (double(i) + 0.5) * cell;
        const double left = std::max(0.0, centre - half);
        const double right = std::min(width, centre + half);
        // value = maximum gives -outline, clamped to 0; half the maximum on 400 rows at ratio 2
        // gives 200 - 1 = 199.
        const double top = std::max(0.0, height - value / maximum * height - outline);
        if (right <= left)
            continue;
        // A top of 199.3 gives row 199 covered 0.7; firstRow stays inside the image.
        const int firstRow = std::min(int(top), size.height() - 1);
        const double topCoverage = double(firstRow + 1) - top;
        for (int column = int(left); column < int(std::ceil(right)); ++column) {
            // The fraction of this column inside the bar: 1 in the middle, less at the two side
            // edges.
            const double across = std::min(right, double(column + 1)) - std::max(left, double(column));
            if (across <= 0)
                continue;
            const QRgb full = across >= 1 ? pixel : covered(pixel, across);
            uchar *at = bits + firstRow * stride + column * qsizetype(sizeof(QRgb));
            auto *first = reinterpret_cast<QRgb *>(at);
            *first = blend(*first, covered(pixel, across * std::min(1.0, topCoverage)));
            for (int row = firstRow + 1; row < size.height(); ++row) {
                at += stride;
                auto *p = reinterpret_cast<QRgb *>(at);
                *p = blend(*p, full);
            }
        }
    }
    return image;
}
