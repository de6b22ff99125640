#pragma once

#include <QString>
#include <functional>

class AppProvider;
class QQuickWindow;

// Screenshots of the statistics tabs (with data and empty) and of the "Import / Export" screen
// (switch on and off, while exporting, with the question open). shoot(name) saves the window.
bool shootStatistikAndBackup(QQuickWindow *window, AppProvider &provider,
                             const std::function<bool(const QString &)> &shoot);
