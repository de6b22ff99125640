/*
 * Connects a controller to the application state: it hooks just the signals of its inputs, each
 * calling refresh with that one input, and refreshes on every new state.
 */
#include "screen_controller.h"

ScreenController::ScreenController(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(inputs)
{
}

void ScreenController::setProvider(AppProvider *provider)
{
    if (provider == m_provider)
        return;
    // Drops every connection to the old state, so a later change there no longer refreshes this
    // controller.
    if (m_provider)
        disconnect(m_provider, nullptr, this, nullptr);
    m_provider = provider;
    if (m_provider) {
        const auto hook = [this](Input input, void (AppProvider::*signal)()) {
            if (m_inputs.testFlag(input))
                connect(m_provider, signal, this, [this, input] { refresh(input); });
        };
        hook(List, &AppProvider::listChanged);
        hook(Settings, &AppProvider::settingsChanged);
        hook(Filters, &AppProvider::filtersChanged);
        hook(Switches, &AppProvider::switchesChanged);
    }
    // Called also when the state is cleared, so a controller can empty what it shows.
    providerSet();
    Q_EMIT providerChanged();
}
