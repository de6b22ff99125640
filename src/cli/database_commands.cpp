#include "cli_commands.h"
#include "cli_context.h"
#include "providers/app_provider.h"
#include "models/score_text.h"

int runInfoCommand(CliContext &context)
{
    DatabaseHelper &db = context.provider().db();
    const auto counts = db.counts();
    context.out() << "Datenbank:\t" << db.filePath() << "\n"
                  << "Schemaversion:\t" << DatabaseHelper::schemaVersion << "\n"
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
    return 0;
}
