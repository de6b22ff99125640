#include "target_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <optional>

using namespace TargetGeometry;

namespace {

// Text is laid out once at this pixel size and scaled to the wanted size, so fractional sizes and
// deep zoom stay sharp and exact.
constexpr int layoutPixelSize = 100;

// Shot discs up to this radius (device pixels) are drawn from a picture rendered once per colour;
// larger ones, of which only a few fit in the view, are drawn directly.
constexpr double maxSpriteRadius = 160.0;

constexpr double shotOutlineWidth = 0.15;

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

// A shot disc: the colour at 80 % opacity with a thin grey outline.
void drawDisc(QPainter &painter, const QPointF &centre, double radius, const QColor &color)
{
    QColor disc = color;
    disc.setAlphaF(0.8);
    fillCircle(painter, centre, radius, disc);
    strokeCircle(painter, centre, radius, QColor(0xFFBDBDBD), shotOutlineWidth);
}

// The bold label font, laid out once for all the numbers of one painting.
class LabelText
{
public:
    explicit LabelText(const QPainter &painter)
        : m_font(painter.font())
    {
        m_font.setPixelSize(layoutPixelSize);
        m_font.setWeight(QFont::Bold);
        m_metrics.emplace(m_font);
    }

    void draw(QPainter &painter, const QString &text, const QPointF &position, const QColor &color, double size) const
    {
        const double width = m_metrics->horizontalAdvance(text);
        const double height = layoutPixelSize; // line height 1.0
        const QTransform base = painter.worldTransform();
        const double factor = size / layoutPixelSize;
        painter.setWorldTransform(QTransform(factor, 0, 0, factor, position.x(), position.y()) * base);
        painter.setFont(m_font);
        painter.setPen(color);
        painter.drawText(QRectF(-width / 2.0, -height / 2.0, width, height), Qt::AlignCenter, text);
        painter.setWorldTransform(base);
    }

private:
    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;
};

// Pictures of the shot discs for one painting, one per colour, at the device resolution. They are
// used where the painting goes to pixels and the view only scales and moves (never for a PDF).
class DiscSprites
{
public:
    DiscSprites(const QPainter &painter, double radius)
        : m_toLogical(painter.worldTransform())
        , m_radius(radius)
    {
        // The combined transformation ends in device pixels (the device's pixel ratio included).
        const QTransform toDevice = painter.combinedTransform();
        m_scale = toDevice.m11();
        m_pixelRatio = m_toLogical.m11() > 0 ? m_scale / m_toLogical.m11() : 0;
        const double deviceRadius = radius * m_scale;
        m_usable = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
                   && toDevice.type() <= QTransform::TxScale && m_toLogical.type() <= QTransform::TxScale
                   && toDevice.m11() == toDevice.m22() && m_toLogical.m11() == m_toLogical.m22() && m_pixelRatio > 0
                   && deviceRadius <= maxSpriteRadius;
        // Room for the outline and the antialiased edge; the disc centre is the picture's centre.
        m_half = int(std::ceil(deviceRadius + shotOutlineWidth * m_scale / 2.0)) + 1;
    }

    bool usable() const { return m_usable; }

    void draw(QPainter &painter, const QPointF &centre, const QColor &color)
    {
        const QImage &sprite = spriteFor(color);
        const QTransform base = painter.worldTransform();
        // Placed to the nearest device pixel.
        const QPointF at = m_toLogical.map(centre);
        painter.setWorldTransform(QTransform());
        painter.drawImage(QPointF(at.x() - m_half / m_pixelRatio, at.y() - m_half / m_pixelRatio), sprite);
        painter.setWorldTransform(base);
    }

private:
    const QImage &spriteFor(const QColor &color)
    {
        auto it = m_sprites.find(color.rgba());
        if (it != m_sprites.end())
            return *it;
        QImage sprite(2 * m_half, 2 * m_half, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        {
            QPainter p(&sprite);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(m_half, m_half);
            p.scale(m_scale, m_scale);
            drawDisc(p, QPointF(0, 0), m_radius, color);
        }
        sprite.setDevicePixelRatio(m_pixelRatio);
        return *m_sprites.insert(color.rgba(), sprite);
    }

    QTransform m_toLogical; // canvas units to the painter's coordinates without a world transformation
    double m_pixelRatio = 1;
    double m_radius = 0;
    double m_scale = 1;
    int m_half = 0;
    bool m_usable = false;
    QHash<QRgb, QImage> m_sprites;
};

void drawTarget(QPainter &painter, const TargetPainter::Inputs &in, const LabelText &labels, const QPointF &centre,
                double scale)
{
    const RingTable &table = *in.table;
    const double outer = table.outerRadius() * scale;

    fillCircle(painter, centre, outer, Qt::white);
    for (int i = 0; i <= table.blackIndex; ++i)
        strokeCircle(painter, centre, table.radii[i] * scale, Qt::black, 1.0);
    fillCircle(painter, centre, table.radii[table.blackIndex] * scale, in.targetFill);
    for (int i = table.blackIndex + 1; i < table.radii.size(); ++i)
        strokeCircle(painter, centre, table.radii[i] * scale, Qt::white, 0.8);

    QColor crossHair(0xFF9E9E9E);
    crossHair.setAlphaF(0.35);
    QPen pen(crossHair);
    pen.setWidthF(0.5);
    painter.setPen(pen);
    painter.drawLine(QPointF(centre.x() - outer, centre.y()), QPointF(centre.x() + outer, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - outer), QPointF(centre.x(), centre.y() + outer));

    for (const RingLabel &label : ringLabels(table, centre, scale)) {
        labels.draw(painter, QString::number(label.number), label.position,
                    label.white ? QColor(Qt::white) : QColor(Qt::black), label.size);
    }
}

void drawShots(QPainter &painter, const TargetPainter::Inputs &in, const LabelText &labels, const QPointF &centre,
               double scale)
{
    const double r = pelletRadius * scale;
    DiscSprites sprites(painter, r);
    for (const Treffer &shot : in.shots) {
        if (!shot.hasPosition())
            continue;
        const QPointF position(centre.x() + *shot.posX * scale, centre.y() - *shot.posY * scale);
        const QColor color = shotColor(shot.ring01, in.shotColors);
        if (sprites.usable())
            sprites.draw(painter, position, color);
        else
            drawDisc(painter, position, r, color);
        labels.draw(painter, QString::number(shotLabel(shot, in.shotNumbers)), position, labelColorOn(color),
                    shotLabelSize(r));
    }
}

// The group in two passes, every halo before every core line, so that no halo cuts a line it
// crosses.
void drawGroup(QPainter &painter, const GroupFigures &group, const QPointF &centre, double scale)
{
    const QTransform world = painter.worldTransform();
    const double zoom = std::hypot(world.m11(), world.m12());
    if (!(zoom > 0))
        return;
    const double line = 2.5 / zoom;
    const double halo = line + 3.0 / zoom;
    const auto at = [&](double x, double y) { return QPointF(centre.x() + x * scale, centre.y() - y * scale); };
    const QPointF mpi = at(group.mpiX, group.mpiY);
    const double arm = std::max(1.2 * pelletRadius * scale, 12.0 / zoom);

    for (const bool core : {false, true}) {
        QPen pen(core ? TargetPainter::groupLineColor() : TargetPainter::groupHaloColor());
        pen.setWidthF(core ? line : halo);
        pen.setCapStyle(Qt::FlatCap);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        painter.drawEllipse(at(group.coveringX, group.coveringY), group.coveringRadius * scale,
                            group.coveringRadius * scale);
        if (core)
            pen.setDashPattern({3.0, 2.0}); // the mean-radius circle dashed, told apart from the covering one
        painter.setPen(pen);
        painter.drawEllipse(mpi, group.meanRadius * scale, group.meanRadius * scale);
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(core ? Qt::FlatCap : Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(mpi.x() - arm, mpi.y()), QPointF(mpi.x() + arm, mpi.y()));
        painter.drawLine(QPointF(mpi.x(), mpi.y() - arm), QPointF(mpi.x(), mpi.y() + arm));
    }
}

} // namespace

void TargetPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double scale = canvasScale(*m_in.table, size.width());
    const QFont font = painter.font();
    const LabelText labels(painter);
    drawTarget(painter, m_in, labels, centre, scale);
    drawShots(painter, m_in, labels, centre, scale);
    if (m_in.showGroup && !m_in.group.isEmpty())
        drawGroup(painter, m_in.group, centre, scale);
    painter.setFont(font);
}

QColor TargetPainter::groupLineColor()
{
    return QColor(0xFF00E5FF); // a bright cyan, far from the red, yellow and blue of the shots
}

QColor TargetPainter::groupHaloColor()
{
    return QColor(0xFF000000);
}
