#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

// How far long work has come, shared between the threads that do it and the window that shows it.
// The work is cut into parts, each a stretch of the whole; a part reports its own count (done of
// total) from any thread, without locks and as often as it likes. The share only grows; the
// window reads it when it repaints (so the reports never flood the window's thread).
class WorkProgress : public std::enable_shared_from_this<WorkProgress>
{
public:
    // A part's report: done of total (thread-safe). An empty one reports nowhere.
    using Report = std::function<void(qint64 done, qint64 total)>;

    static std::shared_ptr<WorkProgress> create() { return std::shared_ptr<WorkProgress>(new WorkProgress()); }

    // The stretch [from, to] of the whole (shares between 0 and 1); its report keeps this alive.
    Report part(double from, double to);
    // The share done, between 0 and 1.
    double fraction() const { return m_permyriad.load(std::memory_order_relaxed) / 10000.0; }
    // All done: the share is 1.
    void finish() { raise(10000); }

    // The stretch [from, to] of what whole reports (for a step of a longer piece of work); empty
    // when whole is.
    static Report slice(Report whole, double from, double to);

    // Calls report when it is set.
    static void tell(const Report &report, qint64 done, qint64 total)
    {
        if (report)
            report(done, total);
    }

private:
    WorkProgress() = default;
    void raise(int permyriad);

    std::atomic<int> m_permyriad{0};
};
