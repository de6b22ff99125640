#pragma once

#include <QLoggingCategory>

// Every logging category of Ringfolio in one place, so that a user or a test can switch them by
// name (QT_LOGGING_RULES="ringfolio.*.debug=true") without searching the sources.
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)   // ringfolio.database
Q_DECLARE_LOGGING_CATEGORY(lcProvider)   // ringfolio.provider
Q_DECLARE_LOGGING_CATEGORY(lcSettings)   // ringfolio.settings (warnings and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)   // ringfolio.keychain (warnings and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcPdf)        // ringfolio.pdf (info and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcMeyton)     // ringfolio.meyton (info and above by default)
Q_DECLARE_LOGGING_CATEGORY(lcDetail)     // ringfolio.detail
Q_DECLARE_LOGGING_CATEGORY(lcDbTab)      // ringfolio.detail.db
Q_DECLARE_LOGGING_CATEGORY(lcMainScreen) // ringfolio.ui
