/*
 * Keeps the result a detail page shows and reads its stored record through the state, passing the
 * answer to the answered or failed callback. open and every read raise a generation counter.
 * readStored keeps the generation it started with and drops its answer if the counter has moved on
 * or this object is gone. scheduleRead postpones one read to the event loop and ignores further
 * calls until it has run.
 */
#include "opened_result.h"

#include "providers/app_provider.h"
#include "ringfolio_error.h"

#include <QTimer>

OpenedResult::OpenedResult(std::function<void(std::optional<ResultRecord>)> answered,
                           std::function<void(QString)> failed, QObject *parent)
    : QObject(parent)
    , m_answered(std::move(answered))
    , m_failed(std::move(failed))
{
}

void OpenedResult::open(const Scheibe &scheibe)
{
    m_opened = scheibe;
    m_hasOpened = true;
    ++m_generation;
}

std::optional<Scheibe> OpenedResult::storedIn(const AppProvider *state) const
{
    if (!state || !m_opened.id)
        return std::nullopt;
    return ScheibenList::byId(state->scheiben(), *m_opened.id);
}

void OpenedResult::scheduleRead(AppProvider *state)
{
    // The flag folds several calls made before the timer fires into a single read.
    if (m_readScheduled || !state || !m_hasOpened || !m_opened.id)
        return;
    m_readScheduled = true;
    // The timer's context is this, so it does not fire once this object is gone. state is held
    // weakly, and read() finds it null if it was deleted.
    QTimer::singleShot(0, this, [this, state = QPointer<AppProvider>(state)] {
        m_readScheduled = false;
        read(state);
    });
}

QCoro::Task<void> OpenedResult::read(AppProvider *state)
{
    if (!state || !m_opened.id)
        return []() -> QCoro::Task<void> { co_return; }();
    return readStored(state, *m_opened.id, ++m_generation);
}

QCoro::Task<void> OpenedResult::readStored(QPointer<AppProvider> state, qint64 id, quint64 generation)
{
    QPointer<OpenedResult> self(this);
    std::optional<ResultRecord> record;
    QString failure;
    try {
        QCoro::Task<std::optional<ResultRecord>> reading = state->getResult(id);
        record = co_await std::move(reading);
    } catch (const std::exception &error) {
        // A failed read is turned into display text; only std::exception is caught.
        failure = errorDisplayText(error);
    }
    // self is checked before m_generation is read, because the object may have been destroyed
    // during the await.
    if (!self || generation != m_generation)
        co_return; // another result was opened, or read again, meanwhile
    if (failure.isEmpty())
        m_answered(std::move(record));
    else
        m_failed(failure);
}
