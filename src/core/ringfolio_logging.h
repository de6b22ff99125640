#pragma once

#include <QLoggingCategory>

// The logging categories of the library in one place, so that a user or a test can switch them by
// name (QT_LOGGING_RULES="ringfolio.*.debug=true") without searching the sources. The window's
// screens have theirs in the application (app_logging.h).
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)   // ringfolio.database
Q_DECLARE_LOGGING_CATEGORY(lcProvider)   // ringfolio.provider
Q_DECLARE_LOGGING_CATEGORY(lcSettings)   // ringfolio.settings (warnings and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)   // ringfolio.keychain (warnings and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcPdf)        // ringfolio.pdf (info and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcMeyton)     // ringfolio.meyton (info and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcWatch)      // ringfolio.watch: the watched folder (info and above by default)
