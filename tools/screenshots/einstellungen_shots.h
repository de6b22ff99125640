#pragma once

#include <QString>
#include <functional>

class AppProvider;
class QQuickItem;
class QQuickWindow;

// The settings screen (both tabs, the add dialog, an invalid colour) and the "DB" tab of a result
// detail (editing off and on, the edit dialog, the re-parse question).
struct EinstellungenShots
{
    std::function<bool(const QString &name)> shoot;
    std::function<void(int ms)> pause;
    std::function<QQuickItem *(qint64 id)> openDetail;
    std::function<void(QQuickItem *page)> closePage;
};

bool shootEinstellungenAndDb(QQuickWindow *window, AppProvider &provider, qint64 detailId,
                             const EinstellungenShots &tools);
