#pragma once

#include "running_simulator.h"
#include "temp_app.h"

#include <QList>
#include <QObject>
#include <memory>
#include <string>

namespace TestSupport {

// The frame of the tests of the scoring-server screens: the simulator on a free loopback port for
// the whole test case, and for each test a fresh, loaded application state whose settings point
// at it with the admin account.
class ServerTestCase : public QObject
{
protected:
    explicit ServerTestCase(std::string adminPassword);

    // For initTestCase; false when no port could be bound.
    bool startServer();
    // For cleanupTestCase.
    void stopServer() { m_sim.reset(); }
    // For init: the simulator without scripts and recorded requests, a new application state.
    void freshApp();
    void configure(const AppSettingsChanges &changes);
    // "METHOD /target" of each request the simulator received, in order.
    QList<std::string> receivedTargets() const;

    const std::string m_adminPassword;
    std::unique_ptr<ScoringSimulator> m_sim;
    QString m_base;
    std::unique_ptr<TempApp> m_app;
};

} // namespace TestSupport
