#include "shot_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {

// Heights spanning more than this many hundredths of a millimetre are grouped through a hash map
// instead of an array (no real target comes close).
constexpr double maxArrayRows = 1 << 22;

// The shots that can lie on the outline of the group: at each height the leftmost and the
// rightmost. A shot between two others of its height lies on the segment joining them, so it is
// neither a corner of the convex hull nor on the smallest covering circle.
std::vector<QPointF> outlineCandidates(const std::vector<QPointF> &shots, double minY, double maxY, bool wholeHeights)
{
    std::vector<QPointF> candidates;
    const auto add = [&candidates](double y, double left, double right) {
        candidates.emplace_back(left, y);
        if (right != left)
            candidates.emplace_back(right, y);
    };
    if (wholeHeights && maxY - minY < maxArrayRows) {
        const auto rows = std::size_t(maxY - minY) + 1;
        std::vector<double> left(rows, std::numeric_limits<double>::infinity());
        std::vector<double> right(rows, -std::numeric_limits<double>::infinity());
        for (const QPointF &p : shots) {
            const auto row = std::size_t(p.y() - minY);
            left[row] = std::min(left[row], p.x());
            right[row] = std::max(right[row], p.x());
        }
        for (std::size_t row = 0; row < rows; ++row) {
            if (left[row] <= right[row])
                add(minY + double(row), left[row], right[row]);
        }
        return candidates;
    }
    std::unordered_map<double, std::pair<double, double>> rows;
    for (const QPointF &p : shots) {
        auto [it, inserted] = rows.try_emplace(p.y(), p.x(), p.x());
        if (!inserted) {
            it->second.first = std::min(it->second.first, p.x());
            it->second.second = std::max(it->second.second, p.x());
        }
    }
    for (const auto &[y, range] : rows)
        add(y, range.first, range.second);
    // The covering circle's shuffle depends on the order; a fixed order keeps it the same each run.
    std::sort(candidates.begin(), candidates.end(), [](const QPointF &a, const QPointF &b) {
        return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
    });
    return candidates;
}

// Counts the shot centres per pixel, then spreads each count over a pellet-sized disc: for each
// row of the disc a run of pixels, summed from the row's running totals, so the cost depends on
// the raster and the disc, not on the number of shots.
ShotPicture::Density densityOf(const std::vector<QPointF> &shots, const ShotPicture::Canvas &canvas)
{
    ShotPicture::Density density;
    if (canvas.side <= 0 || !(canvas.halfExtent > 0))
        return density;
    const int side = canvas.side;
    density.side = side;
    density.halfExtent = canvas.halfExtent;
    density.values.assign(std::size_t(side) * std::size_t(side), 0.0f);
    const double pixel = 2 * canvas.halfExtent / side;

    std::vector<quint32> counts(std::size_t(side) * std::size_t(side), 0);
    bool any = false;
    for (const QPointF &p : shots) {
        const double column = std::floor((p.x() + canvas.halfExtent) / pixel);
        const double row = std::floor((canvas.halfExtent - p.y()) / pixel);
        if (column < 0 || row < 0 || column >= side || row >= side)
            continue; // off the target's square
        ++counts[std::size_t(row) * std::size_t(side) + std::size_t(column)];
        any = true;
    }
    if (!any)
        return density;

    // Running totals per row, one column more than the raster: sum of columns [a, b) = t[b] - t[a].
    const std::size_t stride = std::size_t(side) + 1;
    std::vector<quint64> totals(std::size_t(side) * stride, 0);
    for (int row = 0; row < side; ++row) {
        quint64 *t = totals.data() + std::size_t(row) * stride;
        const quint32 *c = counts.data() + std::size_t(row) * std::size_t(side);
        for (int column = 0; column < side; ++column)
            t[column + 1] = t[column] + c[column];
    }
    const double radius = std::max(0.5, canvas.discRadius / pixel);
    const int reach = int(std::floor(radius));
    std::vector<int> halfWidths;
    for (int dy = -reach; dy <= reach; ++dy)
        halfWidths.push_back(int(std::floor(std::sqrt(radius * radius - double(dy) * dy))));

    for (int row = 0; row < side; ++row) {
        float *out = density.values.data() + std::size_t(row) * std::size_t(side);
        for (int dy = -reach; dy <= reach; ++dy) {
            const int source = row + dy;
            if (source < 0 || source >= side)
                continue;
            const quint64 *t = totals.data() + std::size_t(source) * stride;
            const int half = halfWidths[std::size_t(dy + reach)];
            for (int column = 0; column < side; ++column) {
                const int from = std::max(0, column - half);
                const int to = std::min(side, column + half + 1);
                out[column] += float(t[to] - t[from]);
            }
        }
    }
    density.maxValue = *std::max_element(density.values.cbegin(), density.values.cend());
    return density;
}

} // namespace

QString ShotPicture::targetKey(const QString &targetType)
{
    return targetType == QLatin1String("lp") ? QStringLiteral("lp") : QStringLiteral("lg");
}

GroupFigures ShotPicture::figures(const std::vector<QPointF> &shots)
{
    if (shots.size() < 64)
        return GroupAnalysis::analyse(shots); // small groups: no gain

    double minY = std::numeric_limits<double>::infinity();
    double maxY = -minY;
    bool wholeHeights = true;
    for (const QPointF &p : shots) {
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        wholeHeights = wholeHeights && p.y() == std::floor(p.y());
    }
    const std::vector<QPointF> outline = outlineCandidates(shots, minY, maxY, wholeHeights);
    GroupFigures figures = GroupAnalysis::analyse(outline);

    // The figures of every shot about their MPI, as GroupAnalysis computes them.
    GroupAnalysis::measureAboutMpi(shots, figures);
    return figures;
}

ShotPicture ShotPicture::build(const BlockList<Scheibe> &results, const ShotPositions &positions, int last,
                               const CanvasOf &canvasOf, const LocalClock &clock)
{
    ShotPicture picture;

    // Newest first; equal times keep the input order.
    std::vector<std::pair<LocalClock::OrderKey, qsizetype>> order;
    order.reserve(std::size_t(results.size()));
    for (qsizetype i = 0; i < results.size(); ++i) {
        const Scheibe &s = results[i];
        const auto found = s.id ? positions.constFind(*s.id) : positions.cend();
        if (found == positions.cend() || found->isEmpty()) {
            ++picture.withoutPositions;
            continue;
        }
        order.emplace_back(clock.orderKey(s.date), i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    QList<std::vector<QPointF>> shots;
    for (const auto &[key, i] : order) {
        const Scheibe &s = results[i];
        const QString type = targetKey(s.targetType);
        qsizetype t = 0;
        while (t < picture.targets.size() && picture.targets[t].targetType != type)
            ++t;
        if (t == picture.targets.size()) {
            picture.targets.append(Target{type, 0, {}, {}});
            shots.append(std::vector<QPointF>());
        }
        Target &target = picture.targets[t];
        if (last > 0 && target.results >= last)
            continue;
        ++target.results;
        const QList<QPointF> &own = *positions.constFind(*s.id);
        shots[t].insert(shots[t].end(), own.cbegin(), own.cend());
    }
    for (qsizetype t = 0; t < picture.targets.size(); ++t) {
        Target &target = picture.targets[t];
        target.figures = figures(shots[t]);
        target.density = densityOf(shots[t], canvasOf(target.targetType));
    }
    return picture;
}
