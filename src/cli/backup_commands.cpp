// ringfolio-cli export, restore and csv: the backup of the "Import / Export" screen without its
// dialogs, and the spreadsheet export. Failures go to stderr with the screen's texts, exit code 1.

#include "cli_commands.h"
#include "cli_context.h"
#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "services/backup_service.h"
#include "services/csv_export.h"
#include "sync_wait.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

// Writes bytes to FILE, or to standard output for "-". A file appears only complete.
void writeOutput(CliContext &context, const QString &target, const QByteArray &bytes)
{
    if (target == QLatin1String("-")) {
        context.out().flush();
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
            throw RingfolioError(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."), out.errorString());
        return;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(target),
                             file.errorString());
}

// The arguments: optional flag first, then exactly one file name.
bool splitArgs(const QStringList &args, const QString &flag, bool &flagSet, QString &file)
{
    QStringList rest = args;
    flagSet = !rest.isEmpty() && rest.first() == flag;
    if (flagSet)
        rest.removeFirst();
    if (rest.size() != 1)
        return false;
    file = rest.first();
    return true;
}

int fail(CliContext &context, const QString &prefix, const std::exception &error)
{
    context.err() << prefix << errorDisplayText(error) << "\n";
    context.err().flush();
    return 1;
}

} // namespace

int runExportCommand(CliContext &context)
{
    bool attachments = false;
    QString target;
    if (!splitArgs(context.args(), QStringLiteral("--attachments"), attachments, target)
        || (attachments && target == QLatin1String("-"))) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] export [--attachments] DATEI  (DATEI \"-\": JSON auf "
                         "die Standardausgabe, nur ohne --attachments)\n";
        return 2;
    }
    try {
        AppProvider &provider = context.provider();
        const BackupArchive::Payload payload = BackupService::exportPayload(provider, attachments);
        writeOutput(context, target, payload.bytes);
        if (target != QLatin1String("-"))
            context.out() << provider.scheibenCount() << " Ergebnisse exportiert\n";
        return 0;
    } catch (const std::exception &error) {
        return fail(context, QStringLiteral("Speichern fehlgeschlagen: "), error);
    }
}

int runRestoreCommand(CliContext &context)
{
    if (context.args().size() != 1) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] restore DATEI.json|DATEI.zip\n";
        return 2;
    }
    try {
        AppProvider &provider = context.provider();
        const int count = SyncWait::run(BackupService::importFile(provider, context.args().first(),
                                                                  BackupService::attachmentsDirectory()));
        context.out() << count << " Ergebnisse importiert\n";
        return 0;
    } catch (const std::exception &error) {
        return fail(context, QStringLiteral("Import fehlgeschlagen: "), error);
    }
}

int runCsvCommand(CliContext &context)
{
    bool shots = false;
    QString target;
    if (!splitArgs(context.args(), QStringLiteral("--shots"), shots, target)) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] csv [--shots] DATEI  (DATEI \"-\": Standardausgabe)\n";
        return 2;
    }
    try {
        const RecordMap rows = context.provider().exportData();
        writeOutput(context, target, shots ? CsvExport::shots(rows) : CsvExport::results(rows));
        return 0;
    } catch (const std::exception &error) {
        return fail(context, QStringLiteral("Speichern fehlgeschlagen: "), error);
    }
}
