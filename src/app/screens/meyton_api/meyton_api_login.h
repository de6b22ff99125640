#pragma once

#include "models/app_settings.h"
#include "services/meyton_api_service.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// The login both scoring-server screens start with: a new client for the settings' endpoint,
// logged in with their account. The client lives in `pending` while it logs in; leaving the screen
// destroys it, which drops this step without resuming it. Yields the text the screen shows, or
// nothing when the client in `pending` is logged in.
QCoro::Task<std::optional<QString>> logInToServer(std::unique_ptr<MeytonApiService> &pending, AppSettings settings);
