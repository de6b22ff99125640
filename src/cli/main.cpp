#include "cli_commands.h"
#include "cli_context.h"
#include "cli_error_text.h"
#include "off_thread.h"
#include "parse_command.h"
#include "platform/app_paths.h"
#include "platform/native_path.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>
#include <map>
#include <memory>

namespace {

struct Command
{
    int (*run)(CliContext &context); // null for "parse", which needs no database
    const char *usage;
};

const std::map<QString, Command> &commands()
{
    static const std::map<QString, Command> table{
        {QStringLiteral("info"), {runInfoCommand, "info                      Datenbankpfad, Schemaversion und Anzahl der Einträge"}},
        {QStringLiteral("list"), {runListCommand, "list                      alle Ergebnisse, neueste zuerst"}},
        {QStringLiteral("check"), {runCheckCommand, "check                     Ergebnisse, deren gedruckte Summen nicht zusammenpassen (Exitcode 1, wenn es welche gibt)"}},
        {QStringLiteral("parse"), {nullptr, "parse DATEI.pdf           Ergebnisliste lesen und als JSON ausgeben (speichert nichts)"}},
        {QStringLiteral("import"), {runImportCommand, "import DATEI.pdf...       Ergebnislisten importieren und speichern"}},
        {QStringLiteral("watch"), {runWatchCommand, "watch ORDNER              neue Ergebnislisten im Ordner importieren, bis Strg+C"}},
        {QStringLiteral("server"), {runServerCommand, "server [OPTIONEN] BEFEHL  Scoring-Server (Meyton API): Listen, Abruf, Import, Benutzer"}},
        {QStringLiteral("export"), {runExportCommand, "export [--attachments] DATEI  Datensicherung als JSON (\"-\": Standardausgabe) oder mit Anhängen als ZIP"}},
        {QStringLiteral("restore"), {runRestoreCommand, "restore DATEI             Datensicherung (JSON oder ZIP) einspielen"}},
        {QStringLiteral("csv"), {runCsvCommand, "csv [--shots] DATEI       Ergebnisse (oder mit --shots alle Schüsse) als CSV für Tabellenprogramme"}},
        {QStringLiteral("group"), {runGroupCommand, "group ID...               Gruppenanalyse der Ergebnisse (je Ergebnis und zusammen) als JSON, in 1/100 mm"}},
        {QStringLiteral("print"), {runPrintCommand, "print ID DATEI.pdf        Ergebnisblatt als PDF (A4); mit --all-filtered ORDNER eines je Ergebnis der gefilterten Liste"}},
    };
    return table;
}

// A command over the database, the preferences, the keyring or the network.
int runStateCommand(int (*run)(CliContext &), const QString &databasePath, const QStringList &args,
                    const QList<QByteArray> &nativeArgs)
{
    // Qt's own messages (network and file errors) in German, as in the application.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    CliContext context(databasePath, args, nativeArgs);
    int code = 1;
    try {
        code = run(context);
    } catch (const std::exception &error) {
        context.err() << CliErrorText::line(error) << "\n";
    }
    // A sheet that ran past its time limit may still be read on its own thread.
    context.out().flush();
    context.err().flush();
    OffThread::leaveIfRunning(code);
    return code;
}

int usage(QTextStream &err)
{
    err << "Aufruf: ringfolio-cli [--db PFAD] BEFEHL [ARGUMENTE]\n\nBefehle:\n";
    for (const auto &[name, command] : commands())
        err << "  " << command.usage << "\n";
    err.flush();
    return 2;
}

// Whether the command draws (print): it then needs fonts, so a QGuiApplication, which runs on the
// offscreen platform unless the caller chose one, so that no display is needed.
bool needsFonts(int argc, char *argv[])
{
    const int command = argc > 3 && qstrcmp(argv[1], "--db") == 0 ? 3 : 1;
    return command < argc && qstrcmp(argv[command], "print") == 0;
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    if (!needsFonts(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication &app = *application;
    // Numbers are read and written in the C locale whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    AppPaths::initApplicationNames();

    // The arguments as text, and as the bytes the system passed: Qt's text replaces what is not
    // UTF-8, so a file name in another encoding is reachable only through its bytes.
    QStringList args = app.arguments().mid(1);
    QList<QByteArray> nativeArgs;
    for (int i = 1; i < argc; ++i)
        nativeArgs.append(QByteArray(argv[i]));
    QTextStream err(stderr);
    if (nativeArgs.size() != args.size()) {
        err << "Die Argumente konnten nicht gelesen werden.\n";
        return 2;
    }
    // Without --db the application's own database, resolved (and its folder created) only by a
    // command that opens it.
    QString databasePath;
    qsizetype first = 0;
    if (args.size() >= 2 && args.first() == QLatin1String("--db")) {
        databasePath = args.at(1);
        first = 2;
    }
    if (args.size() <= first)
        return usage(err);
    const auto it = commands().find(args.at(first));
    if (it == commands().end())
        return usage(err);
    // Only the sheets of parse and import are read by the bytes of their names; anything else
    // that is not UTF-8 (a database, a backup, a login) is refused rather than taken as other text.
    const bool readsSheets = it->first == QLatin1String("parse") || it->first == QLatin1String("import");
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!NativePath::toText(nativeArgs.at(i)) && (i <= first || !readsSheets)) {
            err << "Das Argument ist kein gültiger UTF-8-Text: " << args.at(i) << "\n";
            return 2;
        }
    }
    args = args.mid(first + 1);
    nativeArgs = nativeArgs.mid(first + 1);
    if (it->second.run)
        return runStateCommand(it->second.run, databasePath, args, nativeArgs);

    QTextStream out(stdout);
    int code = 1;
    try {
        code = runParseCommand(nativeArgs, out, err);
    } catch (const std::exception &error) {
        out.flush();
        err << CliErrorText::line(error) << "\n";
    }
    // A sheet that ran past its time limit may still be read on its own thread.
    out.flush();
    err.flush();
    OffThread::leaveIfRunning(code);
    return code;
}
