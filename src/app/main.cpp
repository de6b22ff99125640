#include "app_setup.h"
#include "off_thread.h"
#include "platform/app_paths.h"
#include "providers/app_provider.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QSqlDatabase>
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

    std::unique_ptr<AppProvider> provider = AppSetup::createProvider(AppPaths::defaultDatabasePath());
    QQmlApplicationEngine engine;
    AppSetup::registerProvider(engine, provider.get());
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    AppSetup::loadMainWindow(engine);
    const int code = app.exec();
    // A sheet that ran past its time limit may still be read on its own thread.
    OffThread::leaveIfRunning(code);
    return code;
}
