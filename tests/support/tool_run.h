#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport {

// What one run of the application's command-line tool gave.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs program with args in the isolated environment of homeDir (see isolatedEnvironment) plus the
// given variables, and waits for it (a run that does not end within a minute fails the test run).
ToolRun runTool(const QString &program, const QStringList &args, const QString &homeDir,
                const QProcessEnvironment &extra = {});

} // namespace TestSupport
