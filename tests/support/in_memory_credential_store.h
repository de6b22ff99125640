#pragma once

#include "platform/credential_store.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <memory>

// One held keyring read: it finishes when the test calls release().
class HeldRead : public QObject
{
    Q_OBJECT
public:
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// A credential store in memory; `available = false` makes every request fail as a missing keyring does.
class InMemoryCredentialStore : public CredentialStore
{
public:
    struct State
    {
        QMap<QString, QString> secrets;
        bool available = true;
        int reads = 0;
        int writes = 0;
        // While set, each read waits until the test releases it (in any order), as a slow D-Bus
        // call does; the waiting reads are listed in heldReads in the order they started.
        bool holdReads = false;
        QList<std::shared_ptr<HeldRead>> heldReads;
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
