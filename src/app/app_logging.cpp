/*
 * Defines the window screens' logging categories under the names their rules switch.
 */
#include "app_logging.h"

Q_LOGGING_CATEGORY(lcDetail, "ringfolio.detail")
Q_LOGGING_CATEGORY(lcDbTab, "ringfolio.detail.db")
Q_LOGGING_CATEGORY(lcMainScreen, "ringfolio.ui")
