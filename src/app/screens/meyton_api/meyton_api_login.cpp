/*
 * Creates a client for the settings' endpoint in `pending` and logs it in; a thrown failure
 * becomes the connect-failed text, success yields nothing.
 */
#include "meyton_api_login.h"

#include "meyton_api_texts.h"

QCoro::Task<std::optional<QString>> logInToServer(std::unique_ptr<MeytonApiService> &pending, AppSettings settings)
{
    pending = std::make_unique<MeytonApiService>(settings.apiEndpoint);
    try {
        co_await pending->login(settings.apiLogin, settings.apiPassword);
    } catch (const std::exception &e) {
        co_return MeytonApiTexts::connectFailed(e);
    }
    co_return std::nullopt;
}
