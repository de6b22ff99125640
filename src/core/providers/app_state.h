#pragma once

#include <QString>
#include <memory>

class AppProvider;

// How both front ends, the window and the command line, get the application state: over the
// given database file, the user's own preferences and the system keyring. Nothing is read yet:
// the window starts reading the list ahead, a command loads what it needs.
namespace AppState {

std::unique_ptr<AppProvider> open(const QString &databasePath);

} // namespace AppState
