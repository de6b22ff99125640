#pragma once

#include <QString>
#include <functional>

class AppProvider;
class QQuickItem;

// The group of a result on its detail page: drawn over the rifle and the pistol target with its
// figures on the overview, for two chosen series on the series tab, and a result without positions
// saying why it has none; the rifle group again over a black aiming mark and over one in the
// group's own line colour, the hardest fill the settings allow.
struct GroupShots
{
    std::function<bool(const QString &name)> shoot;
    std::function<void(int ms)> pause;
    std::function<QQuickItem *(qint64 id)> openDetail;
    std::function<void(QQuickItem *page)> closePage;
    // Stores the settings' target fill colour (ARGB).
    std::function<void(qint64 argb)> setTargetFill;
};

bool shootGroups(qint64 rifleId, qint64 pistolId, qint64 withoutPositionsId, const GroupShots &tools);
