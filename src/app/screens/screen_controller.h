#pragma once

#include "providers/app_provider.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The state hookup every screen controller shares: the screen hands in the application state, and
// the controller names the parts of it that it shows (its inputs). It refreshes when the state is
// set and when one of those parts changes, never for the others: a filter chosen in the list does
// not wake the settings, a changed setting does not recompute the statistics. A controller dies
// with its screen; the state may die first (tests), hence the guarded pointer.
class ScreenController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppProvider *provider READ provider WRITE setProvider NOTIFY providerChanged)

public:
    // The parts of the state, each told by its own signal of AppProvider.
    enum Input {
        NoInput = 0,
        List = 0x1,     // listChanged: the results, names, disciplines, unreadable count
        Settings = 0x2, // settingsChanged
        Filters = 0x4,  // filtersChanged
        Switches = 0x8, // switchesChanged
    };
    Q_DECLARE_FLAGS(Inputs, Input)

    explicit ScreenController(Inputs inputs, QObject *parent = nullptr);

    AppProvider *provider() const { return m_provider; }
    void setProvider(AppProvider *provider);
    Inputs inputs() const { return m_inputs; }

Q_SIGNALS:
    void providerChanged();

protected:
    // After a new state was set (also none); by default a refresh of every input.
    virtual void providerSet() { refresh(m_inputs); }
    // After a notification of the state: the inputs named in `changed` are new.
    virtual void refresh(ScreenController::Inputs changed) { Q_UNUSED(changed) }

private:
    const Inputs m_inputs;
    QPointer<AppProvider> m_provider;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ScreenController::Inputs)
