#pragma once

#include <QList>
#include <QPointF>

// Fewer points for a line chart that looks the same: thousands of results share a few hundred
// pixel columns, and drawing every one of them (a dot each) makes the screen slow to open. The
// points are cut into runs of equal length; each run keeps its first, lowest, highest and last
// point in their order, so every peak and dip stays where it was.
namespace LineDecimation {

// Lines of at most 4 × buckets points come back unchanged.
QList<QPointF> reduce(const QList<QPointF> &points, int buckets);

} // namespace LineDecimation
