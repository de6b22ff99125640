/*
 * Turns any exception into the German text printed on stderr, taking RingfolioError's own message
 * when it is one.
 */
#include "cli_error_text.h"

#include "ringfolio_error.h"

namespace CliErrorText {

QString message(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const RingfolioError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

QString line(const std::exception &error)
{
    return QStringLiteral("Fehler: ") + message(error);
}

} // namespace CliErrorText
