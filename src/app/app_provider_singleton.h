#pragma once

#include "providers/app_provider.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// Makes the one application state the QML singleton "AppProvider". The state is not created here:
// each engine carries it (AppSetup::registerProvider), so tests can run engines over their own state.
struct AppProviderSingleton
{
    Q_GADGET
    QML_FOREIGN(AppProvider)
    QML_NAMED_ELEMENT(AppProvider)
    QML_SINGLETON

public:
    static constexpr const char *engineProperty = "ringfolioAppProvider";
    static AppProvider *create(QQmlEngine *engine, QJSEngine *);
};
