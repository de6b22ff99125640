/*
 * Implements the error types. The base keeps message and detail apart and shows "Exception: " plus
 * the message, while FormatError shows "FormatException: ". errorDisplayText uses that text for
 * these errors and what() for any other exception.
 */
#include "ringfolio_error.h"

RingfolioError::RingfolioError(const QString &message, const QString &detail)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_detail(detail)
{
}

QString RingfolioError::displayText() const
{
    return QStringLiteral("Exception: ") + m_message;
}

QString FormatError::displayText() const
{
    return QStringLiteral("FormatException: ") + message();
}

QString errorDisplayText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const RingfolioError *>(&error))
        return own->displayText();
    return QString::fromUtf8(error.what());
}
