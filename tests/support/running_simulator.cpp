/*
 * Starts the simulator on port 0 so that the system picks a free port. base is set only when start
 * reports a positive port, and running() checks exactly that.
 */
#include "running_simulator.h"

namespace TestSupport {

RunningSimulator startSimulator(const std::string &adminPassword)
{
    ScoringSimulator::Options options;
    options.adminPassword = adminPassword;
    RunningSimulator running{std::make_unique<ScoringSimulator>(std::move(options)), QString()};
    const int port = running.sim->start(0);
    if (port > 0)
        running.base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    return running;
}

} // namespace TestSupport
