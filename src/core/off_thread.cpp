/*
 * Counts the worker threads that detail::start raises and lowers, for leaveIfRunning, and keeps a
 * lazily made pool of its own.
 */
#include "off_thread.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<int> workers{0};
Q_GLOBAL_STATIC(QThreadPool, computations)
} // namespace

QThreadPool *OffThread::pool()
{
    return computations();
}

int OffThread::running()
{
    return workers.load();
}

void OffThread::leaveIfRunning(int code)
{
    if (running() == 0)
        return;
    std::fflush(nullptr);
    // _Exit skips static destructors and does not flush, hence the fflush first.
    std::_Exit(code);
}

void OffThread::detail::started()
{
    ++workers;
}

void OffThread::detail::ended()
{
    --workers;
}
