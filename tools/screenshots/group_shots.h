#pragma once

#include <QString>
#include <functional>

class AppProvider;
class QQuickItem;

// The group of a result on its detail page: drawn over the rifle and the pistol target with its
// figures on the overview, for two chosen series on the series tab, and a result without positions
// saying why it has none.
struct GroupShots
{
    std::function<bool(const QString &name)> shoot;
    std::function<void(int ms)> pause;
    std::function<QQuickItem *(qint64 id)> openDetail;
    std::function<void(QQuickItem *page)> closePage;
};

bool shootGroups(qint64 rifleId, qint64 pistolId, qint64 withoutPositionsId, const GroupShots &tools);
