// ringfolio-cli export, restore and csv: the backup of the "Import / Export" screen without its
// dialogs, and the spreadsheet export. Failures go to stderr with the screen's texts, exit code 1.

#include "cli_commands.h"
#include "cli_context.h"
#include "cli_error_text.h"
#include "providers/app_provider.h"
#include "ringfolio_error.h"
#include "services/backup_service.h"
#include "services/csv_export.h"
#include "sync_wait.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <functional>

namespace {

using Sink = std::function<void(const char *, qsizetype)>;

// Hands produce a sink that writes to FILE, or to standard output for "-". A file appears only
// complete; standard output gets the pieces as they come.
void writeOutput(CliContext &context, const QString &target, const std::function<void(const Sink &)> &produce)
{
    // For "-", context.out() is flushed first: its buffered text would otherwise land after the
    // bytes written through this separate QFile on the same stream.
    if (target == QLatin1String("-")) {
        context.out().flush();
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw RingfolioError(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."), out.errorString());
        // Each piece goes out at once, so standard output may already hold part of the output when
        // a short write throws here and ends the command.
        produce([&](const char *data, qsizetype size) {
            if (out.write(data, size) != size)
                throw RingfolioError(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."),
                                     out.errorString());
        });
        if (!out.flush())
            throw RingfolioError(QStringLiteral("Die Standardausgabe kann nicht geschrieben werden."), out.errorString());
        return;
    }
    // QSaveFile writes to a temporary file, and only commit() puts it in place; when produce
    // throws, nothing is committed and an existing target stays as it was.
    QSaveFile file(target);
    // The lambda reads errorString() when it is called, so the error carries the reason of the
    // step that just failed.
    const auto fail = [&] {
        return RingfolioError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(target),
                              file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    produce([&](const char *data, qsizetype size) {
        if (file.write(data, size) != size)
            throw fail();
    });
    if (!file.commit())
        throw fail();
}

// Whole-buffer form: the bytes reach the sink as a single piece.
void writeOutput(CliContext &context, const QString &target, const QByteArray &bytes)
{
    writeOutput(context, target, [&](const Sink &sink) { sink(bytes.constData(), bytes.size()); });
}

// The arguments: optional flag first, then exactly one file name.
bool splitArgs(const QStringList &args, const QString &flag, bool &flagSet, QString &file)
{
    // The flag counts only in first place: ["--shots", "a.csv"] gives flagSet true and file
    // "a.csv", while ["a.csv", "--shots"] leaves two arguments and fails; no arguments, or the
    // flag alone, fail as well.
    QStringList rest = args;
    flagSet = !rest.isEmpty() && rest.first() == flag;
    if (flagSet)
        rest.removeFirst();
    if (rest.size() != 1)
        return false;
    file = rest.first();
    return true;
}

// Prefix and message are flushed at once so the line is out before the exit code 1 is returned.
int fail(CliContext &context, const QString &prefix, const std::exception &error)
{
    context.err() << prefix << CliErrorText::message(error) << "\n";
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
        qsizetype count = 0;
        // With attachments the whole archive is built in memory before anything is written; the
        // count comes from the provider, whose list is loaded in full.
        if (attachments) {
            AppProvider &provider = context.provider();
            writeOutput(context, target, SyncWait::run(BackupService::buildExport(provider, true)).bytes);
            count = provider.scheibenCount();
        } else { // the document as it is written: no list to load, no copy of the whole file in memory
            AppProvider &provider = context.provider(CliContext::Load::SwitchesOnly);
            // writeDocument feeds the sink piece by piece and returns how many results it wrote.
            writeOutput(context, target,
                        [&](const Sink &sink) { count = SyncWait::run(BackupService::writeDocument(provider, sink)); });
        }
        // On standard output the count line is left out, since it would mix with the JSON there.
        if (target != QLatin1String("-"))
            context.out() << count << " Ergebnisse exportiert\n";
        return 0;
    } catch (const std::exception &error) {
        return fail(context, QStringLiteral("Speichern fehlgeschlagen: "), error);
    }
}

int runRestoreCommand(CliContext &context)
{
    // Exactly one file name; the attachments of a restored backup go into the application's
    // attachments folder.
    if (context.args().size() != 1) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] restore DATEI.json|DATEI.zip\n";
        return 2;
    }
    try {
        AppProvider &provider = context.provider();
        const BackupService::RestoreSummary summary = SyncWait::run(
            BackupService::restoreFile(provider, context.args().first(), BackupService::attachmentsDirectory()));
        context.out() << summary.results << " Ergebnisse importiert" << BackupService::droppedPathsNote(summary.droppedPaths)
                      << "\n";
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
        // Unlike the export without attachments, the CSV is built whole in memory and then
        // written; "-" is accepted here and no count is printed.
        writeOutput(context, target, SyncWait::run(BackupService::buildCsv(context.provider(), shots)).bytes);
        return 0;
    } catch (const std::exception &error) {
        return fail(context, QStringLiteral("Speichern fehlgeschlagen: "), error);
    }
}
