// Entry point of the command module (see command_module.h): the commands that open the database,
// the preferences, the keyring or the network.

#include "cli_commands.h"
#include "cli_context.h"
#include "off_thread.h"
#include "ringfolio_error.h"

#include <QtGlobal>
#include <map>

extern "C" Q_DECL_EXPORT int ringfolioCliRun(const QString &command, const QString &databasePath,
                                             const QStringList &args)
{
    static const std::map<QString, int (*)(CliContext &)> commands{
        {QStringLiteral("info"), runInfoCommand},
        {QStringLiteral("list"), runListCommand},
        {QStringLiteral("import"), runImportCommand},
        {QStringLiteral("server"), runServerCommand},
        {QStringLiteral("export"), runExportCommand},
        {QStringLiteral("restore"), runRestoreCommand},
        {QStringLiteral("csv"), runCsvCommand},
    };
    const auto it = commands.find(command);
    CliContext context(databasePath, args);
    if (it == commands.end()) {
        context.err() << "Unbekannter Befehl: " << command << "\n";
        return 2;
    }
    // Errors end here: the module and the executable each carry their own copy of the error types.
    int code = 1;
    try {
        code = it->second(context);
    } catch (const std::exception &error) {
        context.err() << errorDisplayText(error) << "\n";
    }
    // A sheet that ran past its time limit may still be read on its own thread.
    context.out().flush();
    context.err().flush();
    OffThread::leaveIfRunning(code);
    return code;
}
