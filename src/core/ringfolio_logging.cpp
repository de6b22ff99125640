/*
 * Defines the library's logging categories; a category given a level, such as warnings for
 * settings and keychain, logs nothing below that level by default.
 */
#include "ringfolio_logging.h"

Q_LOGGING_CATEGORY(lcDatabase, "ringfolio.database")
Q_LOGGING_CATEGORY(lcProvider, "ringfolio.provider")
Q_LOGGING_CATEGORY(lcSettings, "ringfolio.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKeychain, "ringfolio.keychain", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPdf, "ringfolio.pdf", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMeyton, "ringfolio.meyton", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWatch, "ringfolio.watch", QtInfoMsg)
