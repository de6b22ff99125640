#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace TestSupport {

// Folder of the sample result sheets with their expected parse results.
QString samplesDir();

// The display text of what work throws, or "(no failure)".
QString failureOf(const std::function<void()> &work);

// The environment for a child process of the application's own tools: home, configuration and data
// folders inside homeDir, and no session bus, so that a test never touches the developer's own
// preferences, database or keyring.
QProcessEnvironment isolatedEnvironment(const QString &homeDir);

} // namespace TestSupport
