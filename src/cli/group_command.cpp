// ringfolio-cli group: the group figures of stored results as JSON, one object per given result in
// the given order, then one over all of them together.

#include "cli_commands.h"
#include "cli_context.h"
#include "database/database_helper.h"
#include "ringfolio_error.h"
#include "services/group_analysis.h"

#include <QSet>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// Lengths in whole hundredths of a millimetre, the unit of the stored positions.
Json toJson(const GroupFigures &figures)
{
    const auto hundredths = [](double value) { return std::llround(value); };
    return Json{{"mpiX", hundredths(figures.mpiX)},
                {"mpiY", hundredths(figures.mpiY)},
                {"extremeSpread", hundredths(figures.extremeSpread)},
                {"meanRadius", hundredths(figures.meanRadius)},
                {"coveringRadius", hundredths(figures.coveringRadius)},
                {"cep50", hundredths(figures.cep50)},
                {"shots", figures.shots}};
}

qint64 resultId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw RingfolioError(QStringLiteral("Ungültige Ergebnis-ID: „%1“").arg(text));
    return id;
}

} // namespace

int runGroupCommand(CliContext &context)
{
    if (context.args().isEmpty()) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] group ID...\n";
        return 2;
    }
    // Every id is read before anything is printed: an unknown one prints the error alone.
    DatabaseHelper db(context.databasePath());
    QList<std::vector<QPointF>> perResult;
    std::vector<QPointF> combined;
    QSet<qint64> counted; // a result named twice counts once in the combined figures
    for (const QString &text : context.args()) {
        const qint64 id = resultId(text);
        const std::optional<ResultRecord> record = db.getResult(id);
        if (!record)
            throw RingfolioError(QStringLiteral("Kein Ergebnis mit der ID %1 gespeichert").arg(id));
        perResult.append(GroupAnalysis::positions(*record));
        if (!counted.contains(id)) {
            counted.insert(id);
            combined.insert(combined.end(), perResult.last().begin(), perResult.last().end());
        }
    }
    Json list = Json::array();
    for (const std::vector<QPointF> &points : std::as_const(perResult))
        list.push_back(toJson(GroupAnalysis::analyse(points)));
    list.push_back(toJson(GroupAnalysis::analyse(combined)));
    context.out() << QString::fromStdString(list.dump(2)) << "\n";
    return 0;
}
