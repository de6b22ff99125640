/*
 * Takes the group shots on result detail pages through the GroupShots callbacks. Each result is
 * opened, shot in one or more states and closed before the next one is opened. A result that fails
 * to open sets the flag to false, but the remaining results are still tried.
 */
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
        // contentHeight minus the view height is the last scroll position; std::max with 0 keeps a
        // short overview at the top.
        const double end = overview->property("contentHeight").toDouble() - overview->height();
        overview->setProperty("contentY", std::max(0.0, end));
    }
}

// The overview with its group drawn, at the top (the figures) and scrolled to the target.
bool shootOverviewGroup(QQuickItem *detail, const QString &name, const GroupShots &tools)
{
    // Turns on group drawing through the controller and waits for the redraw before the first
    // shot.
    controllerOf(detail)->setProperty("showGroup", true);
    tools.pause(300);
    bool ok = tools.shoot(name);
    scrollOverviewToEnd(detail);
    tools.pause(300);
    ok &= tools.shoot(name + QStringLiteral("_scheibe"));
    return ok;
}

} // namespace

bool shootGroups(qint64 rifleId, qint64 pistolId, qint64 withoutPositionsId, const GroupShots &tools)
{
    QQuickItem *detail = tools.openDetail(rifleId);
    bool ok = detail != nullptr;
    if (detail) {
        ok &= shootOverviewGroup(detail, QStringLiteral("detail_gruppe_lg"), tools);
        // Each ARGB value is stored as the fill and shot under its name. For example, the second
        // pair gives "detail_gruppe_lg_fuellung_cyan".
        for (const auto &[fill, name] : {std::pair{0xFF000000LL, "schwarz"}, std::pair{0xFF00E5FFLL, "cyan"}}) {
            tools.setTargetFill(fill);
            tools.pause(300);
            ok &= tools.shoot(QStringLiteral("detail_gruppe_lg_fuellung_%1").arg(QLatin1String(name)));
        }
        // Sets the fill to 0xFF00A078 after the two test colours, so later pictures use that
        // colour.
        tools.setTargetFill(0xFF00A078);
        detail->setProperty("currentTab", 1);
        // chooseChip is called with 1 and then with 3, choosing the two series for the series-tab
        // shot.
        QMetaObject::invokeMethod(controllerOf(detail), "chooseChip", Q_ARG(int, 1));
        QMetaObject::invokeMethod(controllerOf(detail), "chooseChip", Q_ARG(int, 3));
        tools.pause(300);
        ok &= tools.shoot(QStringLiteral("detail_gruppe_lg_serien"));
        tools.closePage(detail);
    }
    detail = tools.openDetail(pistolId);
    ok &= detail != nullptr;
    if (detail) {
        ok &= shootOverviewGroup(detail, QStringLiteral("detail_gruppe_lp"), tools);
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
