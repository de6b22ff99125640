#include "keychain_credential_store.h"

#include "ringfolio_logging.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

QString unavailableMessage()
{
    return QStringLiteral("Der Schlüsselbund des Systems ist nicht erreichbar");
}

// Runs a QtKeychain job to its end. A missing Secret Service shows up as OtherError rather than
// NoBackendAvailable, so every failure except "no such entry" counts as "store not available".
// The error text goes to the log only; it never contains the secret.
QCoro::Task<QKeychain::Error> finish(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    auto finished = qCoro(&job, &QKeychain::Job::finished); // connected before the job can finish
    job.start();
    co_await std::move(finished);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        qCInfo(lcKeychain).noquote() << "keyring request failed:" << job.errorString();
    co_return job.error();
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error error = co_await finish(job);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        throw CredentialStoreUnavailable(unavailableMessage(), job.errorString());
    co_return job.textData();
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    const QKeychain::Error error = co_await finish(job);
    if (error != QKeychain::NoError)
        throw CredentialStoreUnavailable(unavailableMessage(), job.errorString());
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error error = co_await finish(job);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw CredentialStoreUnavailable(unavailableMessage(), job.errorString());
}
