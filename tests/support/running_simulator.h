#pragma once

#include "scoring_simulator.h"

#include <QString>
#include <memory>
#include <string>

namespace TestSupport {

// The scoring-server simulator serving on a free loopback port, as the server tests start it.
struct RunningSimulator
{
    std::unique_ptr<ScoringSimulator> sim;
    QString base; // "http://127.0.0.1:<port>"; empty when the port could not be bound

    bool running() const { return !base.isEmpty(); }
};

RunningSimulator startSimulator(const std::string &adminPassword);

} // namespace TestSupport
