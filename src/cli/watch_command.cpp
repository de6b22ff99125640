// ringfolio-cli watch: the application's watched folder without the window. Imports the sheets
// that arrive in a folder (and those there already that are not known) until it is stopped with
// SIGINT or SIGTERM; one line per file.

#include "cli_commands.h"
#include "cli_context.h"
#include "platform/app_paths.h"
#include "providers/app_provider.h"
#include "services/meyton_import_service.h"
#include "services/watched_folder.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end of the pipe that turns a signal into an event of the loop.
int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int runWatchCommand(CliContext &context)
{
    if (context.args().size() != 1) {
        context.err() << "Aufruf: ringfolio-cli [--db PFAD] watch ORDNER\n";
        return 2;
    }
    const QString folder = QFileInfo(context.args().first()).absoluteFilePath();
    if (!QFileInfo(folder).isDir()) {
        context.err() << "Fehler: Den Ordner gibt es nicht: " << folder << "\n";
        return 1;
    }
    // Storing needs the duplicate switch, not the stored list.
    AppProvider &provider = context.provider(CliContext::Load::SwitchesOnly);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        context.err() << "Fehler: Die Signale zum Beenden können nicht empfangen werden.\n";
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);

    QEventLoop loop;
    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &loop, [&loop] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        loop.quit();
    });

    {
        WatchedFolder watcher(provider, provider, AppPaths::attachmentsDirectory());
        QObject::connect(&watcher, &WatchedFolder::fileDone, &loop, [&](const WatchedFolder::FileOutcome &file) {
            switch (file.outcome) {
            case WatchedFolder::Outcome::Imported:
                context.out() << file.path << ": gespeichert als Eintrag " << file.scheibeId;
                if (file.positionsUnreadable)
                    context.out() << " (" << MeytonImportService::positionsUnreadableNote() << ")";
                context.out() << "\n";
                break;
            case WatchedFolder::Outcome::Known:
                context.out() << file.path << ": bereits importiert\n";
                break;
            case WatchedFolder::Outcome::FailedBefore:
                context.out() << file.path << ": übersprungen, unverändert seit dem Fehler: " << file.message << "\n";
                break;
            case WatchedFolder::Outcome::Failed:
                context.err() << file.path << ": Fehler: " << file.message << "\n";
                break;
            }
            context.out().flush();
            context.err().flush();
        });
        QObject::connect(&watcher, &WatchedFolder::availableChanged, &loop, [&](bool available) {
            context.err() << (available ? "Der Ordner ist wieder erreichbar: " : "Der Ordner ist nicht erreichbar: ")
                          << folder << "\n";
            context.err().flush();
        });
        context.err() << "Überwache " << folder << " (beenden mit Strg+C)\n";
        context.err().flush();
        watcher.setFolder(folder);
        loop.exec();
        // Stopped: what is stored stays stored; a sheet still being read is not stored.
    }
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    context.err() << "Beendet.\n";
    return 0;
}
