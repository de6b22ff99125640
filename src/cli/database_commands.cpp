#include "cli_commands.h"
#include "cli_context.h"
#include "providers/app_provider.h"
#include "models/local_clock.h"
#include "models/score_text.h"
#include "services/sum_check.h"
#include "sync_wait.h"

#include <algorithm>

int runInfoCommand(CliContext &context)
{
    // Counted in SQL: the list of results is not read.
    DatabaseHelper db(context.databasePath());
    const auto counts = db.counts();
    // What the file carries: older files are upgraded on opening, a newer one keeps its version.
    const int fileVersion = std::max(db.openedVersion(), DatabaseHelper::schemaVersion);
    context.out() << "Datenbank:\t" << db.filePath() << "\n"
                  << "Schemaversion:\t" << fileVersion << "\n"
                  << "Ergebnisse:\t" << counts.scheiben << "\n"
                  << "Serien:\t" << counts.serien << "\n"
                  << "Schüsse:\t" << counts.treffer << "\n";
    return 0;
}

namespace {

// A text as one cell of a tab-separated line: a tab or line break inside (a name typed with one,
// a server's data) would split the line; each becomes a space.
QString cell(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028
            || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

int runListCommand(CliContext &context)
{
    const LocalClock clock;
    for (const Scheibe &s : context.provider().scheiben()) {
        context.out() << clock.wallClock(s.date).dateTimeText() << "\t" << cell(s.discipline) << "\t"
                      << cell(s.shooterName) << "\t" << ScoreText::of(s) << "\n";
    }
    if (const QString notice = context.provider().unreadableNotice(); !notice.isEmpty())
        context.err() << notice << "\n";
    return 0;
}

int runCheckCommand(CliContext &context)
{
    // The list marks the results to look at; each is then checked from its whole record, as the
    // detail does, so that the lines are the detail's own.
    AppProvider &provider = context.provider();
    SyncWait::run(provider.checkUncheckedSums()); // results stored without a kept outcome
    const LocalClock clock;
    qint64 disagreeing = 0;
    for (const Scheibe &s : provider.scheiben()) {
        if (!s.id || !provider.sumsDisagree(*s.id))
            continue;
        const std::optional<ResultRecord> record = SyncWait::run(provider.getResult(*s.id));
        const QStringList lines = record ? SumCheck::disagreements(*record) : QStringList();
        if (lines.isEmpty())
            continue;
        ++disagreeing;
        context.out() << *s.id << "\t" << clock.wallClock(s.date).dateTimeText() << "\t" << cell(s.shooterName) << "\t"
                      << cell(s.discipline);
        for (const QString &line : lines)
            context.out() << "\t" << line;
        context.out() << "\n";
    }
    if (const QString notice = provider.unreadableNotice(); !notice.isEmpty())
        context.err() << notice << "\n";
    return disagreeing > 0 ? 1 : 0;
}
