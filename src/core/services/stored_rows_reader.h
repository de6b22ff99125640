#pragma once

#include <QCoroTask>

#include <functional>

class DatabaseHelper;

// Reading the whole database for an export, where its one connection lives: read runs on that
// connection's own thread (never on the caller's), after every write started before it; the caller
// awaits it. The application state implements it. read may only read.
class StoredRowsReader
{
public:
    virtual ~StoredRowsReader() = default;

    virtual QCoro::Task<void> readStored(std::function<void(DatabaseHelper &)> read) = 0;
};
