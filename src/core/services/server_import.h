#pragma once

#include "models/scheibe.h"
#include "services/result_store.h"

#include <QCoroTask>
#include <QList>
#include <exception>
#include <functional>

class MeytonApiService;

// The one import loop over entries of the scoring server, for the server screen and the command
// line alike: each entry is fetched and stored in the given order; a failed entry is reported and
// skipped, the others go on.
namespace ServerImport {

// The outcome of one entry: the result as stored (without its id), or the error (never both).
using Report = std::function<void(qint64 scheibenId, const Scheibe *stored, const std::exception *error)>;
// Asked before each entry and before each store: true ends the loop there (the screen was left,
// the state is gone); nothing more is fetched, stored or reported.
using Stop = std::function<bool()>;

struct Summary
{
    int imported = 0;
    int failed = 0;
};

// api must be logged in; it and store are used only while stop says to go on.
QCoro::Task<Summary> importEntries(MeytonApiService &api, QList<qint64> scheibenIds, ResultStore &store,
                                   Report report, Stop stop = {});

} // namespace ServerImport
