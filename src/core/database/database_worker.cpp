#include "database_worker.h"

#include <QMetaObject>

DatabaseWorker::DatabaseWorker(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    m_thread = std::thread([this] { loop(); });
}

DatabaseWorker::~DatabaseWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // Results handed over but not yet delivered are dropped with this object's posted events.
}

void DatabaseWorker::enqueue(std::function<void(DatabaseHelper &)> work, std::function<void()> deliver)
{
    ++m_jobsGiven;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(work), std::move(deliver)});
    }
    m_wake.notify_one();
}

void DatabaseWorker::loop()
{
    // The connection is made, used and closed on this thread only (Qt Sql connections belong to
    // the thread that made them). It opens the file on its first job.
    DatabaseHelper db(m_filePath);
    for (;;) {
        Entry task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and every queued job has run
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task.work(db);
        // Posted events to one receiver arrive in the order they were posted: results come back
        // in job order. Once this object is gone they are dropped.
        QMetaObject::invokeMethod(this, std::move(task.deliver), Qt::QueuedConnection);
    }
}
