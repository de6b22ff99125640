#pragma once

#include "providers/app_provider.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The state hookup every screen controller shares: the screen hands in the application state, the
// controller refreshes when it is set and on each of its notifications. A controller dies with its
// screen; the state may die first (tests), hence the guarded pointer.
class ScreenController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppProvider *provider READ provider WRITE setProvider NOTIFY providerChanged)

public:
    explicit ScreenController(QObject *parent = nullptr);

    AppProvider *provider() const { return m_provider; }
    void setProvider(AppProvider *provider);

Q_SIGNALS:
    void providerChanged();

protected:
    // After a new state was set (also none); by default the same as a notification.
    virtual void providerSet() { refresh(); }
    // After each notification of the state.
    virtual void refresh() {}

private:
    QPointer<AppProvider> m_provider;
};
