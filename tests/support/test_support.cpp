/*
 * Test helpers: finding the samples through an environment variable, turning what a call throws
 * into display text, building an isolated environment for child processes, and writing a file by
 * its raw path bytes with POSIX calls.
 */
#include "test_support.h"

#include "ringfolio_error.h"

#include <QDir>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

QString samplesDir()
{
    // Empty when the variable is unset.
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
    // Without the address the child cannot reach the session bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

bool writeNativeFile(const QByteArray &path, const QByteArray &content)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        // Partial writes continue from where they stopped; zero or an error ends the loop, and the
        // size check below then reports failure.
        if (n <= 0)
            break;
        written += n;
    }
    // The descriptor is closed in every case once it was opened.
    return ::close(fd) == 0 && written == content.size();
}

} // namespace TestSupport
