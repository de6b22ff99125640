#pragma once

#include "ringfolio_error.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

// Work that must not hold the window: it runs on a thread of its own, and the caller awaits it
// with a time limit. Work that overruns cannot be stopped from outside (a PDF library call does
// not return early); it is left to finish on its own thread while the caller goes on with the
// time-out error. The work should also watch the same deadline and give up at its next step.
namespace OffThread {

// The pool for long computations off the window's thread (figures over the whole list, the shot
// picture, freeing large values). Not QThreadPool::globalInstance(): Qt's raster painter splits
// large fills and image scaling across the global pool and waits for the pieces on the thread
// that paints, so a long job there holds every frame painted meanwhile until a pool thread is free.
QThreadPool *pool();

// Threads started by run() that have not ended yet. A process that exits while one of them still
// runs must leave without running static destructors (libraries the thread still uses would be
// torn down under it): see leaveIfRunning().
int running();

// For the end of main(), after the program's own streams are flushed: when a worker still runs,
// flushes the C streams and ends the process at once with the code; otherwise returns.
void leaveIfRunning(int code);

namespace detail {
void started();
void ended();

template<typename T, typename Work>
QFuture<T> start(Work work)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    started();
    std::thread([promise = std::move(promise), work = std::move(work)]() mutable {
        try {
            promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
        ended();
    }).detach();
    return future;
}

template<typename T>
QCoro::Task<T> awaitResult(QFuture<T> future, std::chrono::milliseconds limit, RingfolioError timeoutError)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    if (!future.isFinished()) {
        const auto signalled = co_await qCoro(&watcher, &QFutureWatcher<T>::finished, limit);
        if (!signalled && !future.isFinished())
            throw timeoutError;
    }
    co_return future.result();
}

} // namespace detail

// Not itself a coroutine: the work (often a lambda) never lives in a coroutine frame, where g++ 12
// destroys by-value closure parameters twice.
template<typename T, typename Work>
QCoro::Task<T> run(Work work, std::chrono::milliseconds limit, RingfolioError timeoutError)
{
    return detail::awaitResult<T>(detail::start<T>(std::move(work)), limit, std::move(timeoutError));
}

// Frees a large value (a long list, a table of positions) on a pool thread: freeing a hundred
// thousand results costs the window a frame. Whatever else still shares the value keeps it.
template<typename T>
void release(T value)
{
    pool()->start([value = std::move(value)]() mutable { value = T(); });
}

} // namespace OffThread
