/*
 * Gives QML the application state stored on its engine, marked as C++-owned so the JavaScript
 * engine never deletes it.
 */
#include "app_provider_singleton.h"

AppProvider *AppProviderSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    auto *provider = engine->property(engineProperty).value<AppProvider *>();
    Q_ASSERT_X(provider, "AppProvider", "AppSetup::registerProvider must run before QML is loaded");
    QJSEngine::setObjectOwnership(provider, QJSEngine::CppOwnership);
    return provider;
}
