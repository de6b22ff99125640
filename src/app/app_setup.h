#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <memory>

class AppProvider;
class QCoreApplication;
class QQmlApplicationEngine;
class QQmlEngine;

// The start-up steps shared by the application, the screenshot tool and the UI tests.
namespace AppSetup {

// German locale with Qt's own German texts, Material style, numbers in the C locale; Qt's
// harmless warnings (below) are not printed.
void configureApplication(QCoreApplication &app);
// Warnings that Qt 6.4 prints in normal use about its own slips, with no effect on the application.
bool isHarmlessQtWarning(const QString &message);
// Hands the one application state to the engine, where QML finds it as the singleton "AppProvider"
// of the module "Ringfolio", makes the module importable and paces the engine's asynchronous
// creation (IncubationPacer). Must run before the engine loads QML.
void registerProvider(QQmlEngine &engine, AppProvider *provider);

// Creates the main window (the module's Main type) in the engine. initialProperties are set before
// the window is shown: its stored geometry, and "startupFiles", the sheets to import at once.
void loadMainWindow(QQmlApplicationEngine &engine, const QVariantMap &initialProperties = {});

// The command line as text for startupFiles, from the bytes the system passed (argv after the
// application took its own options). QCoreApplication::arguments() replaces bytes that are not
// UTF-8, so an argument that is not UTF-8 is given as the file URL of its bytes instead, the one
// text form that keeps them (see NativePath).
QStringList commandLine(int argc, const char *const *argv);

// The files named on the command line (`ringfolio FILE.pdf…`, as the desktop entry's %F passes
// them), as local file URLs; relative paths are taken from workingDirectory. arguments include the
// program name, as QCoreApplication::arguments() does.
QList<QUrl> startupFiles(const QStringList &arguments, const QString &workingDirectory);

} // namespace AppSetup
