// ringfolio-cli print: the printed result sheet of the detail screen as a PDF, for one result or for
// every result the results list shows under its stored filters. A file that exists is never
// replaced unless --overwrite says so; it then counts as a failure and the others are still written.

#include "cli_commands.h"
#include "cli_context.h"
#include "cli_error_text.h"
#include "providers/app_provider.h"
#include "result_sheet.h"
#include "ringfolio_error.h"
#include "sync_wait.h"

#include <QDir>
#include <QFileInfo>

namespace {

int usage(CliContext &context)
{
    context.err() << "Aufruf: ringfolio-cli [--db PFAD] print [--overwrite] ID DATEI.pdf\n"
                     "       ringfolio-cli [--db PFAD] print [--overwrite] --all-filtered ORDNER\n";
    return 2;
}

QString pagesText(int pages)
{
    return pages == 1 ? QStringLiteral("1 Seite") : QStringLiteral("%1 Seiten").arg(pages);
}

// Writes the sheet of the stored result id to target; throws with the German reason.
int printOne(AppProvider &provider, qint64 id, const QString &target, bool overwrite)
{
    if (!overwrite && QFileInfo::exists(target))
        throw RingfolioError(QStringLiteral("Die Datei %1 gibt es bereits (--overwrite ersetzt sie).").arg(target));
    std::optional<ResultRecord> record = SyncWait::run(provider.getResult(id));
    if (!record)
        throw RingfolioError(QStringLiteral("Es gibt kein Ergebnis mit der ID %1.").arg(id));
    const ResultSheet sheet(std::move(*record), provider.settings());
    sheet.writePdf(target);
    return sheet.pageCount();
}

} // namespace

int runPrintCommand(CliContext &context)
{
    QStringList args = context.args();
    const bool overwrite = args.removeAll(QStringLiteral("--overwrite")) > 0;
    if (args.size() != 2)
        return usage(context);

    if (args.first() == QLatin1String("--all-filtered")) {
        const QDir folder(args.at(1));
        if (!folder.mkpath(QStringLiteral(".")))
            throw RingfolioError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(args.at(1)));
        AppProvider &provider = context.provider();
        int failed = 0;
        int written = 0;
        for (const Scheibe &scheibe : provider.filteredScheiben()) {
            if (!scheibe.id)
                continue;
            const QString target = folder.filePath(ResultSheet::proposedFileName(scheibe));
            try {
                const int pages = printOne(provider, *scheibe.id, target, overwrite);
                context.out() << target << ": gespeichert (" << pagesText(pages) << ")\n";
                ++written;
            } catch (const std::exception &error) {
                context.err() << target << ": " << CliErrorText::line(error) << "\n";
                context.err().flush();
                ++failed;
            }
            context.out().flush();
        }
        context.out() << written << (written == 1 ? " Ergebnisblatt" : " Ergebnisblätter") << " gespeichert";
        if (failed > 0)
            context.out() << ", " << failed << " fehlgeschlagen";
        context.out() << "\n";
        return failed == 0 ? 0 : 1;
    }

    bool isNumber = false;
    const qint64 id = args.first().toLongLong(&isNumber);
    if (!isNumber)
        return usage(context);
    const int pages = printOne(context.provider(), id, args.at(1), overwrite);
    context.out() << args.at(1) << ": gespeichert (" << pagesText(pages) << ")\n";
    return 0;
}
