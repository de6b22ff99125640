#pragma once

#include <QString>
#include <functional>

class AppProvider;
class QQuickWindow;

// The two scoring-server screens, against a simulator that this step starts on a free loopback
// port with a fresh random admin password; the temporary settings point at it while the shots are
// taken and are restored afterwards.
namespace MeytonApiShots {

struct Tools
{
    std::function<bool(const QString &name)> shoot;
    std::function<bool(const std::function<bool()> &condition, int timeoutMs)> waitFor;
    std::function<void(int ms)> pause;
};

bool run(QQuickWindow *window, AppProvider &provider, const Tools &tools);

} // namespace MeytonApiShots
