#pragma once

#include "models/result_record.h"

#include <QCoroTask>
#include <QList>
#include <functional>

// Where an importer hands a result it has read. The importer stages (reads the source and maps it
// onto a ResultRecord); the store commits. The application state implements it, so an importer
// never needs to know the state.
class ResultStore
{
public:
    virtual ~ResultStore() = default;

    // Stores the result under the duplicate rule; yields the id of the new Scheibe.
    virtual QCoro::Task<qint64> addScheibe(ResultRecord record) = 0;
    // A result of a batch of sheets stored one after another: stored as addScheibe stores it, but
    // the store may show it together with the results stored after it (a long list is shown a few
    // times a second, not once per sheet), at the latest about a tenth of a second later or when
    // showStoredBatch is called.
    virtual QCoro::Task<qint64> addScheibeInBatch(ResultRecord record) { return addScheibe(std::move(record)); }
    // The end of a batch: resolves once every result stored so far is shown.
    virtual QCoro::Task<void> showStoredBatch() { co_return; }
    // Deletes the stored result oldId and stores the given one in its place, in one transaction:
    // on failure the old result stays. Yields the id of the new Scheibe.
    virtual QCoro::Task<qint64> replaceScheibe(qint64 oldId, ResultRecord record) = 0;
    // Stores the results of a backup in order, each under the duplicate rule, in one transaction:
    // a failure stores nothing and removes nothing. stored (from the storing thread) counts the
    // results written so far.
    virtual QCoro::Task<void> addResults(QList<ResultRecord> records,
                                         std::function<void(qint64 stored, qint64 total)> progress) = 0;
};
