#include "group_shots.h"

#include <QQuickItem>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

QObject *controllerOf(QQuickItem *detail)
{
    return detail->property("controller").value<QObject *>();
}

// The overview scrolled to its end, where a narrow window shows the target below the figures.
void scrollOverviewToEnd(QQuickItem *detail)
{
    if (auto *overview = detail->findChild<QQuickItem *>(QStringLiteral("overviewTab"))) {
        const double end = overview->property("contentHeight").toDouble() - overview->height();
        overview->setProperty("contentY", std::max(0.0, end));
    }
}

} // namespace

bool shootGroups(qint64 rifleId, qint64 pistolId, qint64 withoutPositionsId, const GroupShots &tools)
{
    bool ok = true;
    QQuickItem *detail = tools.openDetail(rifleId);
    ok &= detail != nullptr;
    if (detail) {
        controllerOf(detail)->setProperty("showGroup", true);
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_gruppe_lg"));
        scrollOverviewToEnd(detail);
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_gruppe_lg_scheibe"));
        for (const auto &[fill, name] : {std::pair{0xFF000000LL, "schwarz"}, std::pair{0xFF00E5FFLL, "cyan"}}) {
            tools.setTargetFill(fill);
            tools.pause(300);
            ok &= tools.shoot(QStringLiteral("detail_gruppe_lg_fuellung_%1").arg(QLatin1String(name)));
        }
        tools.setTargetFill(0xFF00A078);
        detail->setProperty("currentTab", 1);
        QMetaObject::invokeMethod(controllerOf(detail), "chooseChip", Q_ARG(int, 1));
        QMetaObject::invokeMethod(controllerOf(detail), "chooseChip", Q_ARG(int, 3));
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_gruppe_lg_serien"));
        tools.closePage(detail);
    }
    detail = tools.openDetail(pistolId);
    ok &= detail != nullptr;
    if (detail) {
        controllerOf(detail)->setProperty("showGroup", true);
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_gruppe_lp"));
        scrollOverviewToEnd(detail);
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_gruppe_lp_scheibe"));
        tools.closePage(detail);
    }
    detail = tools.openDetail(withoutPositionsId);
    ok &= detail != nullptr;
    if (detail) {
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_keine_gruppe"));
        tools.closePage(detail);
    }
    return ok;
}
