/*
 * Computes the figures of a shot group from positions in hundredths of a millimetre, and turns
 * them into the texts the screens show. analyse first calls measureAboutMpi for the count, the
 * mean point of impact, the mean radius and the CEP. It then takes the extreme spread over the
 * convex hull and the smallest covering circle from an incremental construction over a shuffled
 * copy. The positions overloads flatten a result's series, or chosen series, into the point list
 * that analyse reads. describeOffset and figureRows format stored figures through lengthText and
 * keep no state.
 */
#include "group_analysis.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A circle in the points' units; radius 0 is the single point at the centre.
struct Circle
{
    double x = 0;
    double y = 0;
    double r = 0;
};

// Slack for points that lie on the circle up to rounding: positions are whole hundredths of a
// millimetre, so a millionth of one is far below any real difference.
constexpr double kOnCircle = 1e-6;

// Euclidean distance from the centre, with kOnCircle added so points found on the boundary by a
// construction still count as inside.
bool covers(const Circle &c, const QPointF &p)
{
    return std::hypot(p.x() - c.x, p.y() - c.y) <= c.r + kOnCircle;
}

// The circle with a and b as the ends of its diameter: (0,0) and (4,0) give centre (2,0), radius
// 2.
Circle fromTwo(const QPointF &a, const QPointF &b)
{
    return {(a.x() + b.x()) / 2, (a.y() + b.y()) / 2,
            std::hypot(a.x() - b.x(), a.y() - b.y()) / 2};
}

// Circumcircle, worked relative to a so only differences enter; d is twice the cross product of
// b−a and c−a, and it is near zero exactly when the three points are in a line.
Circle fromThree(const QPointF &a, const QPointF &b, const QPointF &c)
{
    const double bx = b.x() - a.x();
    const double by = b.y() - a.y();
    const double cx = c.x() - a.x();
    const double cy = c.y() - a.y();
    const double d = 2 * (bx * cy - by * cx);
    if (std::abs(d) < 1e-12) {
        // Three points in a line: the circle over the two farthest apart covers the third.
        Circle best = fromTwo(a, b);
        for (const Circle &other : {fromTwo(a, c), fromTwo(b, c)}) {
            if (other.r > best.r)
                best = other;
        }
        return best;
    }
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    // Offset of the circumcentre from a. For a=(0,0), b=(2,0), c=(0,2): d=8, b2=c2=4, ux=uy=1,
    // radius √2.
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    return {a.x() + ux, a.y() + uy, std::hypot(ux, uy)};
}

// Points must be non-empty, since points[0] is read; analyse returns before calling it on an empty
// group. Each point found outside rebuilds the circle with that point on its boundary, then with a
// second and a third, so all earlier points are covered again.
Circle coveringCircle(std::vector<QPointF> points)
{
    // A fixed seed: the same shots give the same circle on every run and machine.
    std::mt19937 random(0x5eed);
    // The shuffle keeps the expected work near linear whatever order the shots come in.
    std::shuffle(points.begin(), points.end(), random);
    Circle c{points[0].x(), points[0].y(), 0};
    for (size_t i = 1; i < points.size(); ++i) {
        if (covers(c, points[i]))
            continue;
        c = {points[i].x(), points[i].y(), 0};
        for (size_t j = 0; j < i; ++j) {
            if (covers(c, points[j]))
                continue;
            c = fromTwo(points[i], points[j]);
            for (size_t k = 0; k < j; ++k) {
                if (!covers(c, points[k]))
                    c = fromThree(points[i], points[j], points[k]);
            }
        }
    }
    return c;
}

// The z part of (a−o)×(b−o): positive for a left turn o→a→b, zero when collinear.
double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Andrew's monotone chain; collinear points on an edge are dropped.
std::vector<QPointF> convexHull(std::vector<QPointF> points)
{
    // Lexicographic order is what the monotone chain needs, and it puts equal points next to each
    // other so std::unique can remove them.
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    // 2n slots are enough for the lower and upper chains together.
    std::vector<QPointF> hull(2 * points.size());
    size_t k = 0;
    for (const QPointF &p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The upper chain runs from the second-to-last point back to the first. Pops stop at lower, so
    // no vertex of the lower chain is removed.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The last point pushed is the first point again, so it is dropped.
    hull.resize(k - 1);
    return hull;
}

// The farthest pair is always a pair of hull vertices, so only the hull is compared pairwise. One
// point gives 0.
double extremeSpread(std::span<const QPointF> shots)
{
    const std::vector<QPointF> hull = convexHull({shots.begin(), shots.end()});
    double widest = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        for (size_t j = i + 1; j < hull.size(); ++j)
            widest = std::max(widest, std::hypot(hull[i].x() - hull[j].x(), hull[i].y() - hull[j].y()));
    }
    return widest;
}


// Appends, leaving earlier entries in place; shots without a position are skipped.
void appendPositions(std::vector<QPointF> &points, std::span<const Treffer> shots)
{
    for (const Treffer &t : shots) {
        if (t.hasPosition())
            points.emplace_back(*t.posX, *t.posY);
    }
}

} // namespace

namespace GroupAnalysis {

// shots is set even for an empty span; the other figures stay as they are then. Example: (0,0) and
// (200,0) give MPI (100,0), mean radius 100, sumR2 20000, sigma √(20000/2)=100, CEP ≈117.7.
void measureAboutMpi(std::span<const QPointF> shots, GroupFigures &figures)
{
    figures.shots = qsizetype(shots.size());
    if (shots.empty())
        return;

    double sumX = 0;
    double sumY = 0;
    for (const QPointF &p : shots) {
        sumX += p.x();
        sumY += p.y();
    }
    const double n = double(shots.size());
    figures.mpiX = sumX / n;
    figures.mpiY = sumY / n;

    double sumR = 0;
    double sumR2 = 0;
    for (const QPointF &p : shots) {
        const double dx = p.x() - figures.mpiX;
        const double dy = p.y() - figures.mpiY;
        sumR2 += dx * dx + dy * dy;
        sumR += std::sqrt(dx * dx + dy * dy);
    }
    figures.meanRadius = sumR / n;
    if (shots.size() >= 2) {
        const double sigma = std::sqrt(sumR2 / (2 * (n - 1)));
        figures.cep50 = sigma * std::sqrt(2 * std::log(2.0));
    }
}

// An empty group gives default figures with shots 0.
GroupFigures analyse(std::span<const QPointF> shots)
{
    GroupFigures figures;
    measureAboutMpi(shots, figures);
    if (shots.empty())
        return figures;
    figures.extremeSpread = extremeSpread(shots);
    const Circle c = coveringCircle({shots.begin(), shots.end()});
    figures.coveringX = c.x;
    figures.coveringY = c.y;
    figures.coveringRadius = c.r;
    return figures;
}

// Series are taken in record.treffer order, shots in list order.
std::vector<QPointF> positions(const ResultRecord &record)
{
    std::vector<QPointF> points;
    for (const QList<Treffer> &serie : record.treffer)
        appendPositions(points, {serie.constData(), size_t(serie.size())});
    return points;
}

std::vector<QPointF> positions(const ResultRecord &record, std::span<const int> serieIndexes)
{
    std::vector<QPointF> points;
    // Indexes outside record.treffer are skipped; an index listed twice adds its shots twice.
    for (const int index : serieIndexes) {
        if (index >= 0 && index < record.treffer.size())
            appendPositions(points, {record.treffer.at(index).constData(), size_t(record.treffer.at(index).size())});
    }
    return points;
}

std::vector<QPointF> positions(std::span<const Treffer> shots)
{
    std::vector<QPointF> points;
    appendPositions(points, shots);
    return points;
}

// An axis is left out when its text equals the text of zero: mpiX −4 reads "0,0 mm" and is
// dropped. Positive x reads "rechts", positive y "hoch".
QString describeOffset(const GroupFigures &figures)
{
    if (figures.isEmpty())
        return {};
    QStringList parts;
    const QString x = lengthText(std::abs(figures.mpiX));
    const QString y = lengthText(std::abs(figures.mpiY));
    const QString zero = lengthText(0);
    if (x != zero)
        parts << QStringLiteral("%1 %2").arg(x, figures.mpiX > 0 ? QStringLiteral("rechts") : QStringLiteral("links"));
    if (y != zero)
        parts << QStringLiteral("%1 %2").arg(y, figures.mpiY > 0 ? QStringLiteral("hoch") : QStringLiteral("tief"));
    if (parts.isEmpty())
        return QStringLiteral("MPI mittig");
    return QStringLiteral("MPI ") + parts.join(QStringLiteral(", "));
}

QString lengthText(double hundredths)
{
    // The German locale gives the decimal comma and one decimal: 1234 → 12.34 → "12,3 mm".
    return QLocale(QLocale::German).toString(hundredths / 100.0, 'f', 1) + QStringLiteral(" mm");
}

QList<ErgebnisDetailTexts::Row> figureRows(const GroupFigures &figures, qsizetype shotCount)
{
    if (figures.isEmpty())
        return {};
    // 18 positioned shots of 20 read "18 von 20".
    const QString counted = figures.shots == shotCount
        ? QString::number(figures.shots)
        : QStringLiteral("%1 von %2").arg(figures.shots).arg(shotCount);
    return {
        {QStringLiteral("Streukreis"), lengthText(figures.extremeSpread)},
        {QStringLiteral("Mittlerer Radius"), lengthText(figures.meanRadius)},
        {QStringLiteral("Hüllkreisradius"), lengthText(figures.coveringRadius)},
        {QStringLiteral("CEP 50 %"), lengthText(figures.cep50)},
        {QStringLiteral("Treffer"), counted},
    };
}

} // namespace GroupAnalysis
