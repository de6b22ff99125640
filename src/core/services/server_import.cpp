/*
 * Fetches and stores entries in list order, counting each outcome. Stop is checked before each
 * fetch and after every await, so nothing runs on after it says stop.
 */
#include "server_import.h"

#include "services/meyton_api_service.h"

namespace ServerImport {

QCoro::Task<Summary> importEntries(MeytonApiService &api, QList<qint64> scheibenIds, ResultStore &store,
                                   Report report, Stop stop)
{
    const auto stopped = [&stop] { return stop && stop(); };
    Summary summary;
    for (const qint64 id : scheibenIds) {
        if (stopped())
            co_return summary;
        Scheibe stored;
        bool ok = false;
        try {
            ResultRecord result = co_await api.fetchImportData(id);
            if (stopped())
                co_return summary;
            // Copied before the record is moved into the store, for the success report.
            stored = result.scheibe;
            co_await store.addScheibe(std::move(result));
            if (stopped())
                co_return summary;
            ok = true;
        } catch (const std::exception &error) {
            if (stopped())
                co_return summary;
            ++summary.failed;
            report(id, nullptr, &error);
        }
        // Reporting outside the try keeps an exception from report out of the failure count.
        if (ok) {
            ++summary.imported;
            report(id, &stored, nullptr);
        }
    }
    co_return summary;
}

} // namespace ServerImport
