#include "server_screen_controller.h"

#include "meyton_api_texts.h"
#include "services/meyton_api_service.h"

#include <QPointer>

ServerScreenController::ServerScreenController(QObject *parent)
    : ScreenController(parent)
{
}

ServerScreenController::~ServerScreenController() = default;

QCoro::Task<void> ServerScreenController::connectWith(AppSettings settings)
{
    QPointer<ServerScreenController> self(this);
    setConnecting(true);
    setError(std::nullopt);
    m_pendingApi = std::make_unique<MeytonApiService>(settings.apiEndpoint);
    std::optional<QString> failure;
    try {
        co_await m_pendingApi->login(settings.apiLogin, settings.apiPassword);
    } catch (const std::exception &e) {
        failure = MeytonApiTexts::connectFailed(e);
    }
    if (!self)
        co_return;
    if (failure) {
        setError(failure);
    } else {
        m_api = std::move(m_pendingApi);
        co_await loggedIn();
        if (!self)
            co_return;
    }
    m_pendingApi.reset();
    setConnecting(false);
}

void ServerScreenController::setConnecting(bool value)
{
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
