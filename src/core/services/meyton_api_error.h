#pragma once

#include "ringfolio_error.h"

// A refusal by the scoring server: a refused login or an answer with an unexpected status. The
// message holds the status and the server's own text; it is shown as "Exception: " + message.
class MeytonApiError : public RingfolioError
{
public:
    MeytonApiError(const QString &message, int status)
        : RingfolioError(message)
        , m_status(status)
    {
    }

    int status() const { return m_status; }

private:
    int m_status;
};
