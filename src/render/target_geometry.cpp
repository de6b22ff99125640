/*
 * Holds the 10 m target measurements and the small drawing rules the target painter calls. The two
 * ring tables are function-local statics, built once on first use, and ringTableFor picks one by
 * target type. Label colour goes through relativeLuminance. autoZoom builds on maxShotDistance and
 * the outer radius of the chosen table.
 */
#include "target_geometry.h"

#include <algorithm>
#include <cmath>

namespace TargetGeometry {

const RingTable &airRifleTable()
{
    static const RingTable table{
        {2275.0, 2025.0, 1775.0, 1525.0, 1275.0, 1025.0, 775.0, 525.0, 275.0, 25.0}, 3};
    return table;
}

const RingTable &airPistolTable()
{
    static const RingTable table{
        {7775.0, 6975.0, 6175.0, 5375.0, 4575.0, 3775.0, 2975.0, 2175.0, 1375.0, 575.0, 250.0}, 6};
    return table;
}

const RingTable &ringTableFor(const QString &targetType)
{
    // The comparison is exact and case-sensitive, so an empty, unknown or upper-case type gets the
    // rifle table.
    return targetType == QLatin1String("lp") ? airPistolTable() : airRifleTable();
}

QColor shotColor(double ring01, const ShotColors &colors)
{
    // Only 10.0 or more counts as ten; a 9.95 gets the nine colour.
    if (ring01 >= 10.0)
        return colors.ten;
    if (ring01 >= 9.0)
        return colors.nine;
    return colors.other;
}

namespace {

double linearChannel(double c)
{
    // The piecewise sRGB-to-linear curve; for example, 0.5 becomes about 0.214.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
           + 0.0722 * linearChannel(rgb.blueF());
}

QColor labelColorOn(const QColor &color)
{
    // Mid grey has a luminance of about 0.214, so it gets white labels.
    return relativeLuminance(color) > 0.4 ? QColor(Qt::black) : QColor(Qt::white);
}

qint64 shotLabel(const Treffer &shot, const QHash<qint64, qint64> &shotNumbers)
{
    // A shot without an id, or whose id is missing from the map, falls back to its own shotNumber.
    if (shot.id) {
        const auto it = shotNumbers.constFind(*shot.id);
        if (it != shotNumbers.constEnd())
            return it.value();
    }
    return shot.shotNumber;
}

double canvasScale(const RingTable &table, double canvasSide)
{
    return (canvasSide / 2.0) / table.outerRadius();
}

double shotLabelSize(double discRadius)
{
    return std::clamp(0.85 * discRadius, 6.0, 13.0);
}

QList<RingLabel> ringLabels(const RingTable &table, const QPointF &centre, double scale)
{
    QList<RingLabel> labels;
    const int count = int(table.radii.size());
    // The pistol table has 11 radii, so its innermost circle gets no number; the last rifle ring
    // reaches down to the centre.
    for (int i = 0; i < std::min(10, count); ++i) {
        const double outer = table.radii[i];
        const double inner = i + 1 < count ? table.radii[i + 1] : 0.0;
        RingLabel label;
        label.number = i + 1;
        label.position = QPointF(centre.x() + (outer + inner) / 2.0 * scale, centre.y());
        label.size = std::clamp((outer - inner) * scale * 0.5, 6.0, 13.0);
        label.white = i >= table.blackIndex;
        labels.append(label);
    }
    return labels;
}

double maxShotDistance(const QList<Treffer> &shots)
{
    double maxR = 0.0;
    for (const Treffer &t : shots) {
        if (t.hasPosition())
            maxR = std::max(maxR, std::hypot(*t.posX, *t.posY));
    }
    return maxR;
}

QTransform autoZoom(const QList<Treffer> &shots, const QString &targetType, double viewSide)
{
    const double maxR = maxShotDistance(shots);
    if (viewSide <= 0.0 || maxR == 0.0)
        return {};
    const double outer = ringTableFor(targetType).outerRadius();
    // For a rifle target, a shot at 1000 and a 500 view give c = 1531.25, zoom ≈ 1.486 and t ≈
    // -121.4, which keeps the point 250 fixed. The min keeps zoom at 1 or more.
    const double c = std::min((maxR + pelletRadius) * 1.25, outer);
    const double zoom = outer / c;
    const double t = viewSide / 2.0 * (1.0 - zoom);
    return QTransform(zoom, 0, 0, zoom, t, t);
}

} // namespace TargetGeometry
