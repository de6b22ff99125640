/*
 * Loads the command library from the executable's own folder and calls its entry point with the
 * command's arguments.
 */
#include "command_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QTextStream>

namespace CommandModule {

int run(const QString &command, const QString &databasePath, const QStringList &args)
{
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(fileName)));
    const auto entry = reinterpret_cast<Entry>(library.resolve("ringfolioCliRun"));
    // resolve() gives null both when the library cannot be loaded and when the symbol is missing;
    // errorString() tells which.
    if (!entry) {
        QTextStream(stderr) << "Die Befehlsbibliothek von ringfolio-cli fehlt oder ist beschädigt: "
                            << library.errorString() << "\n";
        return 1;
    }
    return entry(command, databasePath, args);
}

} // namespace CommandModule
