/*
 * Runs a command-line program in the isolated environment, waits up to 60 s, and returns its exit
 * code, raw standard output and standard error decoded as UTF-8.
 */
#include "tool_run.h"

#include "test_support.h"

#include <QProcess>

namespace TestSupport {

ToolRun runTool(const QString &program, const QStringList &args, const QString &homeDir,
                const QProcessEnvironment &extra)
{
    QProcessEnvironment env = isolatedEnvironment(homeDir);
    // A given variable replaces an isolated one of the same name.
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(60'000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace TestSupport
