// ringfolio-cli import: result-sheet PDFs stored as the application stores them (duplicate rule and
// the developer switch devModeAllowDuplicates from the preferences).

#include "cli_commands.h"
#include "cli_context.h"
#include "cli_error_text.h"
#include "platform/app_paths.h"
#include "platform/native_path.h"
#include "providers/app_provider.h"
#include "services/meyton_import_service.h"
#include "sync_wait.h"

#include <QFile>
#include <QFileInfo>

int runImportCommand(CliContext &context)
{
    if (context.args().isEmpty()) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] import DATEI.pdf...\n";
        return 2;
    }
    // Storing needs the duplicate switch, not the stored list.
    AppProvider &provider = context.provider(CliContext::Load::SwitchesOnly);
    // The stored path is what a later re-import reads, so it must not depend on the folder the
    // command ran in. A name that is not UTF-8 is read by its bytes, and the result keeps a copy
    // of the sheet in the application's attachments folder.
    QList<QByteArray> absolutePaths;
    for (const QByteArray &path : context.nativeArgs()) {
        const std::optional<QString> text = NativePath::toText(path);
        absolutePaths << (text ? QFile::encodeName(QFileInfo(*text).absoluteFilePath()) : NativePath::absolute(path));
    }
    const auto report = [&](qsizetype index, const MeytonImportService::Imported *imported,
                            const std::exception *error) {
        const QString &path = context.args().at(index);
        if (error) {
            context.err() << path << ": " << CliErrorText::line(*error) << "\n";
            context.err().flush();
            return;
        }
        context.out() << path << ": gespeichert als Eintrag " << imported->id;
        if (imported->positionsUnreadable)
            context.out() << " (" << MeytonImportService::positionsUnreadableNote() << ")";
        if (!imported->copy.isEmpty())
            context.out() << " (Dateiname nicht UTF-8, gespeichert als Kopie: " << imported->copy << ")";
        context.out() << "\n";
        context.out().flush();
    };
    // The file screen's batch: read ahead on other threads, stored one by one in the given order.
    const MeytonImportService::Summary summary = SyncWait::run(
        MeytonImportService::importFiles(absolutePaths, AppPaths::attachmentsDirectory(), provider, report));
    return summary.failed == 0 ? 0 : 1;
}
