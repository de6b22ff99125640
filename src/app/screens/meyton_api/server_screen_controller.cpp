/*
 * Logs the screen's client in, after first checking that the password may go to the endpoint.
 * Without that consent it keeps the settings, shows the refusal and asks; allowClearText then
 * stores the consent and starts the same login again. A login builds a pending client that becomes
 * the screen's client on success. The connecting flag stays set until loggedIn() has finished as
 * well.
 */
#include "server_screen_controller.h"

#include "meyton_api_texts.h"
#include "services/meyton_api_service.h"

#include "providers/app_provider.h"

#include <QPointer>
#include <utility>

ServerScreenController::ServerScreenController(Inputs inputs, QObject *parent)
    : ScreenController(inputs, parent)
{
}

ServerScreenController::~ServerScreenController() = default;

QCoro::Task<void> ServerScreenController::connectWith(AppSettings settings)
{
    // The login and loggedIn() may outlive the screen; this pointer goes null when it is
    // destroyed, so later steps touch no members.
    QPointer<ServerScreenController> self(this);
    // Without an application state there is no consent either, so the login waits exactly as for a
    // refused endpoint.
    if (!provider() || !provider()->mayReceivePassword(settings.apiEndpoint)) {
        m_waitingForConsent = settings;
        setError(MeytonApiTexts::clearTextRefused(settings.apiEndpoint));
        Q_EMIT clearTextConsentRequested(settings.apiEndpoint);
        co_return;
    }
    m_waitingForConsent.reset();
    setConnecting(true);
    setError(std::nullopt);
    m_pendingApi = std::make_unique<MeytonApiService>(settings.apiEndpoint);
    std::optional<QString> failure;
    try {
        co_await m_pendingApi->login(settings.apiLogin, settings.apiPassword);
    } catch (const std::exception &e) {
        failure = MeytonApiTexts::connectFailed(e);
    }
    // The screen may have been left while the login ran.
    if (!self)
        co_return;
    if (failure) {
        setError(failure);
    } else {
        // The client is only kept once logged in, so api() never hands out a client whose login
        // failed.
        m_api = std::move(m_pendingApi);
        co_await loggedIn();
        if (!self)
            co_return;
    }
    // On failure this drops the failed client; after a success it is already empty.
    m_pendingApi.reset();
    setConnecting(false);
}

void ServerScreenController::allowClearText()
{
    // Only a login that is waiting may go on, and never while another one runs.
    if (!m_waitingForConsent || !provider() || m_connecting)
        return;
    // The waiting settings are cleared before the login starts, so a second tap of "Verbinden"
    // does nothing.
    const AppSettings settings = *std::exchange(m_waitingForConsent, std::nullopt);
    try {
        provider()->allowClearText(settings.apiEndpoint);
    } catch (const std::exception &e) {
        setError(MeytonApiTexts::connectFailed(e));
        return;
    }
    // Started without waiting; its task reports through the same state as any other login.
    connectWith(settings);
}

QString ServerScreenController::clearTextQuestion(const QString &endpoint) const
{
    return MeytonApiTexts::clearTextQuestion(endpoint);
}

void ServerScreenController::refuseClearText()
{
    m_waitingForConsent.reset(); // the error stays; "Erneut versuchen" asks again
}

void ServerScreenController::setConnecting(bool value)
{
    // Equal values send no signal, so QML bindings are not woken for nothing.
    if (value == m_connecting)
        return;
    m_connecting = value;
    Q_EMIT stateChanged();
}

void ServerScreenController::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}
