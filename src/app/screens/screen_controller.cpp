#include "screen_controller.h"

ScreenController::ScreenController(QObject *parent)
    : QObject(parent)
{
}

void ScreenController::setProvider(AppProvider *provider)
{
    if (provider == m_provider)
        return;
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider)
        connect(m_provider, &AppProvider::changed, this, [this] { refresh(); });
    providerSet();
    Q_EMIT providerChanged();
}
