#pragma once

#include "models/local_clock.h"
#include "models/result_record.h"
#include "models/scheibe.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppProvider;

// The stored result a detail page is opened for, shared by the detail screen and its database
// view: the record it was opened with, its entry in the state's list, and reading its series and
// shots on the database worker. Only the answer to the latest read is handed on: opening another
// result or reading again drops the answer of a read still under way.
class OpenedResult : public QObject
{
    Q_OBJECT

public:
    // answered: the stored result (empty once it is gone); failed: why it could not be read.
    OpenedResult(std::function<void(std::optional<ResultRecord>)> answered, std::function<void(QString)> failed,
                 QObject *parent = nullptr);

    // Opens another result; a read still under way is dropped.
    void open(const Scheibe &scheibe);
    bool hasOpened() const { return m_hasOpened; }
    const Scheibe &opened() const { return m_opened; }
    // The entry of the state's list with the opened id, or nothing (none opened, not stored or gone);
    // looked up at the opened result's place in the list, not by walking a long list.
    std::optional<Scheibe> storedIn(const AppProvider *state) const;

    // Reads once this thread is free again, so that the page's first frame does not wait (nothing
    // when a read is scheduled already, or no result with an id is opened).
    void scheduleRead(AppProvider *state);
    // Reads at once; a read still under way is dropped. Ends when the answer has been handed on
    // (or dropped).
    QCoro::Task<void> read(AppProvider *state);

private:
    QCoro::Task<void> readStored(QPointer<AppProvider> state, qint64 id, quint64 generation);

    std::function<void(std::optional<ResultRecord>)> m_answered;
    std::function<void(QString)> m_failed;
    Scheibe m_opened;
    LocalClock m_clock; // the list's order, for finding the opened result in it
    bool m_hasOpened = false;
    bool m_readScheduled = false;
    quint64 m_generation = 0; // counts opens and reads: only the latest read's answer counts
};
