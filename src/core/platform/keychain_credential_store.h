#pragma once

#include "credential_store.h"

// CredentialStore on QtKeychain: libsecret / Secret Service on Linux, the Credential Manager on
// Windows, the Keychain on macOS.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Ringfolio"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
