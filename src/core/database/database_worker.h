#pragma once

#include "database/database_helper.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

// Database work off the UI thread: one thread with a connection of its own to the database file
// runs the jobs one after another, in the order they were given, so that every write keeps its
// place and a read sees every write given before it. The caller awaits a job's result on its own
// thread (the thread this object lives in); results arrive there in the same order.
//
// Destroying the worker runs the jobs still queued (a write that was asked for is not lost) and
// ends the thread. A caller still awaiting then is never resumed: its coroutine stays suspended
// rather than continuing in an object that is gone.
class DatabaseWorker : public QObject
{
    Q_OBJECT

public:
    explicit DatabaseWorker(QString filePath, QObject *parent = nullptr);
    ~DatabaseWorker() override;
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    const QString &filePath() const { return m_filePath; }
    // How many jobs have been given so far (on the caller's thread).
    quint64 jobsGiven() const { return m_jobsGiven; }

    // The awaitable result of one job; the job runs whether or not it is awaited. Keep it in a
    // named local and co_await that.
    template<typename T>
    class Job
    {
    public:
        bool await_ready() const noexcept { return m_state->done; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
        T await_resume()
        {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*m_state->value);
        }

    private:
        friend class DatabaseWorker;
        using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
        struct State
        {
            std::optional<Value> value; // written by the worker before it hands over
            std::exception_ptr error;
            bool done = false;                  // on the caller's thread only
            std::coroutine_handle<> waiting;    // on the caller's thread only
        };
        explicit Job(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        std::shared_ptr<State> m_state;
    };

    // Queues work(DatabaseHelper &) for the worker's connection; its return value or exception
    // comes back through the Job.
    template<typename Work>
    auto run(Work work) -> Job<std::invoke_result_t<Work &, DatabaseHelper &>>
    {
        using T = std::invoke_result_t<Work &, DatabaseHelper &>;
        using J = Job<T>;
        auto state = std::make_shared<typename J::State>();
        enqueue(
            [state, work = std::move(work)](DatabaseHelper &db) mutable {
                try {
                    if constexpr (std::is_void_v<T>) {
                        work(db);
                        state->value.emplace(std::monostate());
                    } else {
                        state->value.emplace(work(db));
                    }
                } catch (...) {
                    state->error = std::current_exception();
                }
            },
            [state] {
                state->done = true;
                if (auto waiting = std::exchange(state->waiting, {}))
                    waiting.resume();
            });
        return J(std::move(state));
    }

private:
    struct Entry
    {
        std::function<void(DatabaseHelper &)> work; // on the worker thread
        std::function<void()> deliver;              // afterwards, on the caller's thread
    };
    void enqueue(std::function<void(DatabaseHelper &)> work, std::function<void()> deliver);
    void loop();

    QString m_filePath;
    quint64 m_jobsGiven = 0; // on the caller's thread only
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
