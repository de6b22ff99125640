#pragma once

#include <QString>
#include <QStringList>

// The commands that need the database, the preferences, the keyring or the network live in a
// module beside the executable, loaded only when one of them runs: the front process then starts
// with Qt Core and poppler alone, which keeps "parse" as quick as a plain PDF tool.
namespace CommandModule {

// The module's file name without suffix, as QLibrary takes it.
inline constexpr const char *fileName = "ringfolio-cli-commands";

// The signature of the module's entry point "ringfolioCliRun": command name, database path
// (empty: the application's own), the command's arguments; returns the exit code.
using Entry = int (*)(const QString &command, const QString &databasePath, const QStringList &args);

// Runs a command of the module; prints a message and returns 1 when the module cannot be loaded.
int run(const QString &command, const QString &databasePath, const QStringList &args);

} // namespace CommandModule
