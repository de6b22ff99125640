#pragma once

#include "ringfolio_error.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The protected credential store (the system keyring). The application uses QtKeychain; tests use
// an in-memory store behind the same interface.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The stored secret, or nothing when none is stored. Throws CredentialStoreUnavailable when the
    // store cannot be reached.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString secret) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// No keyring service could be reached (or it refused the request).
class CredentialStoreUnavailable : public RingfolioError
{
public:
    using RingfolioError::RingfolioError;
};
