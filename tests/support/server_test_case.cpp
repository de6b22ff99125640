/*
 * Gives Qt test classes a scoring simulator kept for the whole test case and a fresh application
 * for each test. startServer keeps the simulator and its base URL. freshApp clears the simulator's
 * scripts and log, builds and loads a new TempApp, and points its settings at that URL with the
 * admin login.
 */
#include "server_test_case.h"

#include "sync_wait.h"

namespace TestSupport {

ServerTestCase::ServerTestCase(std::string adminPassword)
    : m_adminPassword(std::move(adminPassword))
{
}

bool ServerTestCase::startServer()
{
    RunningSimulator running = startSimulator(m_adminPassword);
    m_sim = std::move(running.sim);
    m_base = running.base;
    return running.running();
}

void ServerTestCase::freshApp()
{
    m_sim->clearScripts();
    m_sim->clearReceived();
    m_app = std::make_unique<TempApp>();
    // Loaded before configure, because configure builds on the current settings.
    SyncWait::run(m_app->provider->loadData());
    configure({.apiEndpoint = m_base,
               .apiLogin = QStringLiteral("admin"),
               .apiPassword = QString::fromStdString(m_adminPassword)});
}

void ServerTestCase::configure(const AppSettingsChanges &changes)
{
    const AppSettings settings = m_app->provider->settings().copyWith(changes);
    SyncWait::run(m_app->provider->updateSettings(settings));
}

QList<std::string> ServerTestCase::receivedTargets() const
{
    QList<std::string> targets;
    for (const auto &request : m_sim->received())
        targets << request.method + " " + request.target;
    return targets;
}

} // namespace TestSupport
