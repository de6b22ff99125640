#include "test_support.h"

#include "ringfolio_error.h"

#include <QDir>

#include <QtGlobal>

namespace TestSupport {

QString samplesDir()
{
    return qEnvironmentVariable("RINGFOLIO_SAMPLES_DIR");
}

QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &error) {
        return errorDisplayText(error);
    }
    return QStringLiteral("(no failure)");
}

QProcessEnvironment isolatedEnvironment(const QString &homeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), homeDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(homeDir).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(homeDir).filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

} // namespace TestSupport
