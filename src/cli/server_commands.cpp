// ringfolio-cli server: the scoring-server client on the command line.
//
//   server [--endpoint URL] [--login NAME] [--password-stdin] BEFEHL [ARGUMENTE]
//
// Endpoint, login and password come from the settings (preferences and keyring) unless given; the
// stored password only ever goes to the stored endpoint. Passwords are never taken from the command line: with --password-stdin the first line of
// standard input is the password of the login, and add-user / set-password read the new
// password from the next line.

#include "cli_commands.h"
#include "cli_context.h"
#include "cli_error_text.h"
#include "models/score_text.h"
#include "providers/app_provider.h"
#include "services/meyton_api_document.h"
#include "services/meyton_api_service.h"
#include "services/server_import.h"
#include "sync_wait.h"

#include <QTextStream>
#include <functional>
#include <optional>

namespace {

// Printed to standard error with exit code 2 whenever parseInvocation returns nullopt, which
// covers an unknown flag, an unknown command and a wrong number of arguments.
const char serverUsage[] =
    "Aufruf: ringfolio-cli [--db PFAD] server [--endpoint URL] [--login NAME] [--password-stdin] BEFEHL\n"
    "\n"
    "Befehle:\n"
    "  today                     Scheiben von heute\n"
    "  shooter NACHNAME VORNAME  Scheiben eines Schützen\n"
    "  sportpass ID              Scheiben zu einer Sportpass-ID\n"
    "  fetch ID                  eine Scheibe mit Serien und Schüssen als JSON\n"
    "  import ID...              Scheiben abrufen und speichern\n"
    "  users                     Benutzerliste des Servers als JSON\n"
    "  add-user LOGIN ROLLE      Benutzer anlegen (Passwort von der Standardeingabe)\n"
    "  delete-user LOGIN         Benutzer löschen\n"
    "  set-role LOGIN ROLLE      Rolle ändern\n"
    "  set-password LOGIN        Passwort ändern (neues Passwort von der Standardeingabe)\n"
    "\n"
    "Ohne --endpoint, --login und --password-stdin gelten die Einstellungen der Anwendung;\n"
    "das gespeicherte Passwort nur für den gespeicherten Endpunkt.\n"
    "Mit --password-stdin ist die erste Zeile der Standardeingabe das Passwort des Logins;\n"
    "add-user und set-password lesen das neue Passwort aus der nächsten Zeile.\n";

// One parsed command line. Endpoint and login stay nullopt when their flag is absent, so
// runServerCommand can tell a value given on the command line from a settings value and apply the
// stored-password rule.
struct Invocation
{
    std::optional<QString> endpoint;
    std::optional<QString> login;
    bool passwordFromStdin = false;
    QString command;
    QStringList args;
};

// Flags first, then the command; nullopt on a malformed line.
std::optional<Invocation> parseInvocation(const QStringList &args)
{
    Invocation call;
    qsizetype i = 0;
    // Scans only the leading words that start with "--". A repeated --endpoint or --login keeps
    // the last value given.
    for (; i < args.size() && args[i].startsWith(QLatin1String("--")); ++i) {
        const QString &flag = args[i];
        if (flag == QLatin1String("--password-stdin")) {
            call.passwordFromStdin = true;
        } else if ((flag == QLatin1String("--endpoint") || flag == QLatin1String("--login")) && i + 1 < args.size()) {
            (flag == QLatin1String("--endpoint") ? call.endpoint : call.login) = args[++i];
        } else {
            // An unknown flag, or --endpoint or --login as the last word with no value after it,
            // rejects the whole line.
            return std::nullopt;
        }
    }
    // Only flags were given and no command word follows.
    if (i >= args.size())
        return std::nullopt;
    call.command = args[i];
    // Everything after the command word is an argument, even a word that starts with "--".
    call.args = args.mid(i + 1);

    // Minimum and maximum argument counts per command; a maximum of -1 means no limit, so import
    // takes one or more ids. A command not in this map is rejected, so the dispatch in
    // runServerCommand only ever sees these ten names.
    static const std::map<QString, std::pair<qsizetype, qsizetype>> arity{
        {QStringLiteral("today"), {0, 0}},       {QStringLiteral("shooter"), {2, 2}},
        {QStringLiteral("sportpass"), {1, 1}},   {QStringLiteral("fetch"), {1, 1}},
        {QStringLiteral("import"), {1, -1}},     {QStringLiteral("users"), {0, 0}},
        {QStringLiteral("add-user"), {2, 2}},    {QStringLiteral("delete-user"), {1, 1}},
        {QStringLiteral("set-role"), {2, 2}},    {QStringLiteral("set-password"), {1, 1}}};
    // For example, "shooter Muster" has 1 argument, below the minimum of 2, and the call is
    // rejected.
    const auto expected = arity.find(call.command);
    if (expected == arity.end() || call.args.size() < expected->second.first
        || (expected->second.second >= 0 && call.args.size() > expected->second.second))
        return std::nullopt;
    return call;
}

// Throws on any text that is not a whole decimal number that fits in qint64, such as "12a" or an
// empty string; what names the field in the German message.
qint64 parseId(const QString &text, const QString &what)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw RingfolioError(QStringLiteral("Ungültige %1: „%2“").arg(what, text));
    return id;
}

// Lines of standard input, read one at a time and only when needed.
class StdinLines
{
public:
    // Lines are read lazily, so a command that needs no password from standard input never waits
    // on it.
    StdinLines() : m_in(stdin) {}

    QString next(const QString &what)
    {
        QString line;
        // End of input throws, with what naming the expected value. An empty line is not an error
        // here and comes back as an empty string.
        if (!m_in.readLineInto(&line))
            throw RingfolioError(QStringLiteral("%1 fehlt auf der Standardeingabe").arg(what));
        // A trailing carriage return from CRLF line ends is dropped, so it does not become part of
        // the password.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    }

private:
    QTextStream m_in;
};

// Server text never reaches the terminal raw: a control character could move the cursor, rewrite
// the title or break the tab-separated lines.
QString shown(const QString &text)
{
    return MeytonApiDocument::visibleText(text);
}

// JSON text: the writer escapes C0 controls inside strings, but not DEL and the C1 range.
QString shownJson(const RecordMap &json)
{
    QString text = QString::fromStdString(json.dump(2));
    for (QChar &c : text) {
        // Line feeds come from the indented dump itself and are kept. Every other Cc character,
        // such as DEL or a C1 code, becomes U+FFFD.
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n'))
            c = QChar::ReplacementCharacter;
    }
    return text;
}

void printList(QTextStream &out, const QList<MeytonApiScheibeItem> &items)
{
    for (const MeytonApiScheibeItem &item : items) {
        // Writes one tab-separated line per entry: id, name, discipline, ring total, date as
        // dd.MM.yyyy HH:mm, and starter list. Only the free-text fields go through shown.
        out << item.scheibenId << '\t' << shown(item.fullName()) << '\t' << shown(item.disziplin) << '\t'
            << item.totalRing << '\t' << item.zeitstempel.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
            << '\t' << shown(item.starterliste) << '\n';
    }
}

// Builds an object with the keys scheibe, serien and treffer. treffer is an array of arrays, one
// inner array per list in result.treffer, kept in the same order.
RecordMap importResultJson(const ResultRecord &result)
{
    RecordMap serien = RecordMap::array();
    for (const Serie &serie : result.serien)
        serien.push_back(serie.toMap());
    RecordMap treffer = RecordMap::array();
    for (const QList<Treffer> &shots : result.treffer) {
        RecordMap list = RecordMap::array();
        for (const Treffer &shot : shots)
            list.push_back(shot.toMap());
        treffer.push_back(list);
    }
    RecordMap json = RecordMap::object();
    json["scheibe"] = result.scheibe.toMap();
    json["serien"] = serien;
    json["treffer"] = treffer;
    return json;
}

} // namespace

int runServerCommand(CliContext &context)
{
    const std::optional<Invocation> call = parseInvocation(context.args());
    if (!call) {
        context.err() << serverUsage;
        context.err().flush();
        return 2;
    }
    const QString &command = call->command;
    const QStringList &args = call->args;

    // Every argument is checked before anything is read or sent.
    QList<qint64> ids;
    if (command == QLatin1String("sportpass"))
        ids << parseId(args[0], QStringLiteral("Sportpass-ID"));
    // For example, "import 5 x" throws on "x" even though 5 is valid, so nothing is imported.
    if (command == QLatin1String("fetch") || command == QLatin1String("import")) {
        for (const QString &arg : args)
            ids << parseId(arg, QStringLiteral("ScheibenID"));
    }

    // The settings are read only when a value is missing or results are to be stored.
    const bool needsSettings = !call->endpoint || !call->login || !call->passwordFromStdin;
    const AppSettings settings = needsSettings ? context.provider().settings() : AppSettings();
    StdinLines stdinLines;
    // A given --endpoint is kept exactly as typed. The stored-password check compares this text
    // with the stored endpoint as plain strings, so the same address written differently counts as
    // another endpoint.
    const QString endpoint = call->endpoint.value_or(settings.apiEndpoint);
    const QString login = call->login.value_or(settings.apiLogin);
    // The stored password belongs to the stored endpoint: it never goes to another address.
    if (call->endpoint && !call->passwordFromStdin && *call->endpoint != settings.apiEndpoint)
        throw RingfolioError(QStringLiteral("Das gespeicherte Passwort wird nur an den gespeicherten Endpunkt "
                                            "gesendet. Für einen anderen Endpunkt das Passwort mit "
                                            "--password-stdin angeben."));
    // The login password is the first line of standard input only because it is read here, before
    // the new password is read below. Swapping the order of the two next() calls would swap the
    // lines.
    const QString password =
        call->passwordFromStdin ? stdinLines.next(QStringLiteral("Passwort")) : settings.apiPassword;
    // An empty value from either source stops the command here, before any connection is made. An
    // empty first input line as the password is one example.
    if (endpoint.isEmpty() || login.isEmpty() || password.isEmpty())
        throw RingfolioError(QStringLiteral("API nicht konfiguriert. Bitte Endpunkt, Login und Passwort in den "
                                            "Einstellungen hinterlegen oder --endpoint, --login und "
                                            "--password-stdin angeben."));
    std::optional<QString> newPassword;
    // This is the second line of standard input. It is passed to the server as read.
    if (command == QLatin1String("add-user") || command == QLatin1String("set-password"))
        newPassword = stdinLines.next(QStringLiteral("Neues Passwort"));

    MeytonApiService api(endpoint);
    // Every command below runs after this one login, using the same api object.
    SyncWait::run(api.login(login, password));

    QTextStream &out = context.out();
    if (command == QLatin1String("today")) {
        printList(out, SyncWait::run(api.getScheibenToday()));
    } else if (command == QLatin1String("shooter")) {
        printList(out, SyncWait::run(api.getScheibenByName(args[0], args[1])));
    } else if (command == QLatin1String("sportpass")) {
        printList(out, SyncWait::run(api.getScheibenBySportpass(ids[0])));
    } else if (command == QLatin1String("fetch")) {
        // ids[0] is the single parsed ScheibenID. The fetched result is printed as indented JSON
        // and is not stored.
        out << shownJson(importResultJson(SyncWait::run(api.fetchImportData(ids[0])))) << '\n';
    } else if (command == QLatin1String("import")) {
        // The import screen's loop: a failed entry is reported and skipped, the others go on.
        const auto report = [&](qint64 id, const Scheibe *stored, const std::exception *error) {
            if (error) {
                // Failures go to standard error together with their id, so standard output holds
                // only imported lines. Flushing after each line keeps both streams in order when
                // they share one terminal.
                context.err() << id << '\t' << shown(CliErrorText::line(*error)) << '\n';
                context.err().flush();
                return;
            }
            // Writes a line such as 42, "importiert", shooter name, discipline and score, joined
            // by tabs.
            out << QStringLiteral("%1\timportiert\t%2\t%3\t%4")
                       .arg(QString::number(id), shown(stored->shooterName), shown(stored->discipline),
                            ScoreText::of(*stored))
                << '\n';
            out.flush();
        };
        const ServerImport::Summary summary =
            SyncWait::run(ServerImport::importEntries(api, ids, context.provider(), report));
        // Returns 1 if any entry failed, even when others were stored. Import never reaches the
        // final return.
        return summary.failed == 0 ? 0 : 1;
    } else if (command == QLatin1String("users")) {
        RecordMap users = RecordMap::array();
        // Each user map is moved into one JSON array, so the whole list prints as a single
        // document.
        for (RecordMap &user : SyncWait::run(api.listUsers()))
            users.push_back(std::move(user));
        out << shownJson(users) << '\n';
    } else if (command == QLatin1String("add-user")) {
        // args[1] is the ROLLE word from the command line. The password comes only from the second
        // line of standard input.
        SyncWait::run(api.addUser(args[0], *newPassword, args[1]));
        out << "Benutzer angelegt\n";
    } else if (command == QLatin1String("delete-user")) {
        SyncWait::run(api.deleteUser(args[0]));
        out << "Benutzer \"" << shown(args[0]) << "\" gelöscht\n";
    } else if (command == QLatin1String("set-role")) {
        SyncWait::run(api.changeRole(args[0], args[1]));
        out << "Rolle geändert\n";
    } else if (command == QLatin1String("set-password")) {
        SyncWait::run(api.changePassword(args[0], *newPassword));
        out << "Passwort geändert\n";
    }
    // Every command except import ends here. Import returns its own exit code above.
    return 0;
}
