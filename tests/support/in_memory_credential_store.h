#pragma once

#include "platform/credential_store.h"

#include <QMap>

// A credential store in memory; `available = false` makes every request fail as a missing keyring does.
class InMemoryCredentialStore : public CredentialStore
{
public:
    struct State
    {
        QMap<QString, QString> secrets;
        bool available = true;
        int writes = 0;
    };

    // The state is shared so that a test keeps a handle after handing the store over.
    explicit InMemoryCredentialStore(std::shared_ptr<State> state = std::make_shared<State>());

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

    const std::shared_ptr<State> &state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};
