#pragma once

#include "ringfolio_error.h"

// A transport failure of the HTTP client (server unreachable, invalid address, broken
// connection). It is not the system's own failure, so it shows the platform's text unprefixed.
class NetworkError : public RingfolioError
{
public:
    using RingfolioError::RingfolioError;
    QString displayText() const override { return message(); }
};
