/*
 * A credential store whose data lives in a State shared with the test. read counts itself first;
 * if holdReads is set, it then waits on a HeldRead that sits in heldReads until the test releases
 * it. Only after that wait does it check availability and look up the key. write and remove fail
 * straight away with CredentialStoreUnavailable when the store is unavailable, and writes counts
 * only the writes that stored something.
 */
#include "in_memory_credential_store.h"

#include <QCoroSignal>

InMemoryCredentialStore::InMemoryCredentialStore(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::read(QString key)
{
    ++m_state->reads;
    if (m_state->holdReads) {
        const auto held = std::make_shared<HeldRead>();
        m_state->heldReads.append(held);
        co_await qCoro(held.get(), &HeldRead::released);
    }
    // Availability is checked after the hold ends, so a held read that the test releases after
    // setting available to false still throws.
    if (!m_state->available)
        throw CredentialStoreUnavailable(QStringLiteral("Schlüsselbund nicht erreichbar"), QStringLiteral("test"));
    const auto it = m_state->secrets.constFind(key);
    co_return it == m_state->secrets.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> InMemoryCredentialStore::write(QString key, QString secret)
{
    if (!m_state->available)
        throw CredentialStoreUnavailable(QStringLiteral("Schlüsselbund nicht erreichbar"), QStringLiteral("test"));
    ++m_state->writes;
    m_state->secrets.insert(key, secret);
    co_return;
}

QCoro::Task<void> InMemoryCredentialStore::remove(QString key)
{
    if (!m_state->available)
        throw CredentialStoreUnavailable(QStringLiteral("Schlüsselbund nicht erreichbar"), QStringLiteral("test"));
    m_state->secrets.remove(key);
    co_return;
}
