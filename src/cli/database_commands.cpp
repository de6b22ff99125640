#include "cli_commands.h"
#include "cli_context.h"
#include "providers/app_provider.h"
#include "models/score_text.h"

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

int runListCommand(CliContext &context)
{
    for (const Scheibe &s : context.provider().scheiben()) {
        context.out() << s.date.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) << "\t"
                      << s.discipline << "\t" << s.shooterName << "\t" << ScoreText::of(s) << "\n";
    }
    if (const QString notice = context.provider().unreadableNotice(); !notice.isEmpty())
        context.err() << notice << "\n";
    return 0;
}
