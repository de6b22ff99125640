#pragma once

#include "models/watched_file.h"

#include <QCoroTask>
#include <QList>
#include <utility>

// Where the watched folder keeps what it remembers of the files it took, so that a file is taken
// once, also across restarts. The application state implements it on its database worker.
class WatchedFileStore
{
public:
    virtual ~WatchedFileStore() = default;

    // One status per (path, SHA-256) pair, in the given order.
    virtual QCoro::Task<QList<WatchedFileStatus>> watchedStatus(QList<std::pair<QString, QString>> pathsAndHashes) = 0;
    // Remembers each file under its path (replacing what was remembered there), all or none.
    virtual QCoro::Task<void> rememberWatchedFiles(QList<WatchedFile> files) = 0;
};
