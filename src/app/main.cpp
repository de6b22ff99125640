#include "app_setup.h"
#include "off_thread.h"
#include "platform/app_paths.h"
#include "providers/app_provider.h"
#include "providers/app_state.h"
#include "window_geometry_store.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QSqlDatabase>
#include <QWindow>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(RingfolioPlugin)

int main(int argc, char *argv[])
{
    // A QApplication rather than a QGuiApplication: the charts need the widgets module.
    QApplication app(argc, argv);
    AppPaths::initApplicationNames();
    QApplication::setApplicationDisplayName(QStringLiteral("Ringfolio"));
    AppSetup::configureApplication(app);

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        QMessageBox::critical(nullptr, QStringLiteral("Ringfolio"),
                              QStringLiteral("Der SQLite-Treiber von Qt fehlt; Ringfolio kann keine Daten speichern."));
        return 1;
    }

    std::unique_ptr<AppProvider> provider = AppState::open(AppPaths::defaultDatabasePath());
    // The stored results are read on the database thread while the window is being made; the
    // window still shows at once, and the list fills in after its first frame.
    provider->readAhead();
    QQmlApplicationEngine engine;
    AppSetup::registerProvider(engine, provider.get());
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    // The window's geometry lives in the preference file beside the settings.
    WindowGeometryStore geometry(std::make_unique<QSettings>());
    QVariantMap initial = geometry.initialProperties();
    QVariantList files;
    for (const QUrl &url : AppSetup::startupFiles(AppSetup::commandLine(argc, argv), QDir::currentPath()))
        files << url;
    initial.insert(QStringLiteral("startupFiles"), files);
    AppSetup::loadMainWindow(engine, initial);
    if (!engine.rootObjects().isEmpty()) {
        if (auto *window = qobject_cast<QWindow *>(engine.rootObjects().first())) {
            geometry.track(window);
            QObject::connect(&app, &QCoreApplication::aboutToQuit, &geometry, &WindowGeometryStore::saveTracked);
        }
    }
    const int code = app.exec();
    // A sheet that ran past its time limit may still be read on its own thread.
    OffThread::leaveIfRunning(code);
    return code;
}
