#pragma once

#include <QLoggingCategory>

// The logging categories of the window's screens (the library's own are in ringfolio_logging.h);
// switched by name like those (QT_LOGGING_RULES="ringfolio.detail.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDetail)     // ringfolio.detail
Q_DECLARE_LOGGING_CATEGORY(lcDbTab)      // ringfolio.detail.db
Q_DECLARE_LOGGING_CATEGORY(lcMainScreen) // ringfolio.ui
