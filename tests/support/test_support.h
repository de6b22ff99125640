#pragma once

#include <QByteArray>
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

// Writes a file by the bytes of its name (which need not be UTF-8, so QFile cannot name it);
// false when it cannot be written.
bool writeNativeFile(const QByteArray &path, const QByteArray &content);

// A file name in Latin-1 ("Ergebnis_ä.pdf" with the single byte 0xE4): not UTF-8.
inline QByteArray latin1SheetName() { return QByteArrayLiteral("Ergebnis_\xe4.pdf"); }

} // namespace TestSupport
