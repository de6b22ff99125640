/*
 * Thins a line to at most four points per bucket, where each bucket is an equal run of indices,
 * keeping the first, lowest, highest and last point in index order.
 */
#include "line_decimation.h"

#include <algorithm>

namespace LineDecimation {

QList<QPointF> reduce(const QList<QPointF> &points, int buckets)
{
    const qsizetype n = points.size();
    if (buckets <= 0 || n <= 4 * qsizetype(buckets))
        return points;
    QList<QPointF> kept;
    kept.reserve(4 * qsizetype(buckets));
    for (qsizetype b = 0; b < buckets; ++b) {
        const qsizetype begin = n * b / buckets;
        const qsizetype end = n * (b + 1) / buckets;
        qsizetype low = begin;
        qsizetype high = begin;
        for (qsizetype i = begin + 1; i < end; ++i) {
            if (points[i].y() < points[low].y())
                low = i;
            if (points[i].y() > points[high].y())
                high = i;
        }
        const qsizetype picks[] = {begin, std::min(low, high), std::max(low, high), end - 1};
        for (qsizetype i = 0; i < 4; ++i) {
            // Repeated indices are skipped, for example when the first point is also the lowest.
            if (i == 0 || picks[i] != picks[i - 1])
                kept.append(points[picks[i]]);
        }
    }
    return kept;
}

} // namespace LineDecimation
