/*
 * Serves the simulator's API through one catch-all handler. handle() records each request, applies
 * any delay set for its method and path, and either serves a scripted answer or splits the raw
 * path into decoded segments for route(). route() checks the path prefix, the bearer token and the
 * caller's role, then dispatches to the result and user handlers, which build JSON replies from
 * m_users, m_tokens and m_results. That state, the scripts, delays and logger all sit behind
 * m_mutex. start() serves on a background thread that stop() joins, while run() blocks its caller.
 */
#include "scoring_simulator.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>

namespace {

using Json = nlohmann::ordered_json;

const char *const roles[] = {"admin", "user", "restricted"};

// Exact, case-sensitive match against the three roles, so "Admin" is not a role.
bool isRole(const std::string &role)
{
    return std::find(std::begin(roles), std::end(roles), role) != std::end(roles);
}

// Gives the value of one hex digit in either case, or -1, so that decode() copies a malformed
// escape as literal text.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding; in query components and form bodies "+" also stands for a blank.
std::string decode(const std::string &text, bool plusIsBlank)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two hex digits after the percent sign; "%4" at the end or "%zz" is
        // copied unchanged, so "a%41%zz" becomes "aA%zz".
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Keeps empty parts, so "/api/users/" gives "", "api", "users", "" and route() can tell a trailing
// slash from none.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// name=value pairs of a query or a form body; the first occurrence of a name counts.
std::map<std::string, std::string> parseFields(const std::string &text)
{
    std::map<std::string, std::string> fields;
    // Without this return, split() would yield one empty part and the map would gain an entry with
    // an empty name.
    if (text.empty())
        return fields;
    for (const std::string &pair : split(text, '&')) {
        const std::size_t eq = pair.find('=');
        const std::string name = decode(pair.substr(0, eq), true);
        const std::string value = eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1), true);
        // emplace leaves an existing key untouched, which is what makes the first occurrence win:
        // "a=1&a=2" keeps 1. A pair without "=" maps to an empty value.
        fields.emplace(name, value);
    }
    return fields;
}

bool parseInteger(const std::string &text, long long &value)
{
    const char *end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text and the value must fit a long long; "12a", "+5", " 5"
    // and an empty text all fail, while "-5" passes.
    return !text.empty() && error == std::errc() && ptr == end;
}

std::string detail(const std::string &message)
{
    // Error and status bodies all share the shape {"detail": message}.
    return Json{{"detail", message}}.dump();
}

std::string newToken()
{
    // Forty hex characters, each taken from one draw of random_device reduced modulo 16.
    std::random_device device;
    std::string token;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 40; ++i)
        token += digits[device() % 16];
    return token;
}

// A JSON object body, or nothing.
std::optional<Json> jsonObject(const std::string &body)
{
    // The last argument turns parse errors into a discarded value instead of an exception; valid
    // JSON that is an array, string or number is refused as well.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

std::optional<std::string> stringField(const Json &object, const char *key)
{
    // A present key with a non-string value counts as absent, so {"role": 1} is treated like a
    // missing role.
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

const std::string *ScoringSimulator::ReceivedRequest::header(const std::string &name) const
{
    // Linear scan comparing bytes after tolower, so "content-type" finds "Content-Type". The sizes
    // are compared first, so std::equal never reads past the end of name.
    for (const auto &[key, value] : headers) {
        if (key.size() == name.size()
            && std::equal(key.begin(), key.end(), name.begin(),
                          [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
            return &value;
    }
    return nullptr;
}

ScoringSimulator::ScoringSimulator(Options options)
    : m_server(std::make_unique<httplib::Server>())
{
    // Checked here as well as in main(), so no instance ever holds an admin with an empty
    // password.
    if (options.adminPassword.empty())
        throw std::invalid_argument("the admin password must not be empty");
    // The configured admin is always the first user. Without results in the options, the seeded
    // set is built around the current time.
    m_users.push_back({options.adminLogin, options.adminPassword, "admin"});
    m_results = options.results ? std::move(*options.results) : SimResults::seed(std::time(nullptr));

    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        handle(request, response);
    };
    // Every path goes through one handler: routing works on the raw, still encoded target.
    const std::string any = "[\\s\\S]*";
    // The pattern matches any sequence of characters, newlines included, so all five registered
    // methods reach handle() whatever the path.
    m_server->Get(any, handler);
    m_server->Post(any, handler);
    m_server->Put(any, handler);
    m_server->Delete(any, handler);
    m_server->Patch(any, handler);
    // Runs after each response. The logger is copied under the lock and called outside it, so a
    // concurrent setLogger() cannot swap it in the middle of a call.
    m_server->set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        std::function<void(const std::string &)> logger;
        {
            std::lock_guard lock(m_mutex);
            logger = m_logger;
        }
        if (logger)
            logger(request.method + " " + request.target + " " + std::to_string(response.status));
    });
}

ScoringSimulator::~ScoringSimulator()
{
    stop();
}

int ScoringSimulator::start(int port)
{
    // Port 0 lets the library pick a free port and returns it; a fixed port returns itself on
    // success. Both paths yield -1 when binding fails.
    const int bound = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                                : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0)
        return -1;
    // The socket listens already; connections wait in its backlog until the loop runs.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return bound;
}

bool ScoringSimulator::run(int port, const std::function<void(int)> &onListening)
{
    const int bound = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                                : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0)
        return false;
    // The callback fires after binding but before the loop starts; clients may connect at once,
    // because the socket already listens.
    onListening(bound);
    // Blocks until stop() is called from another thread, then returns the loop's result.
    return m_server->listen_after_bind();
}

void ScoringSimulator::stop()
{
    // A stop before the serving loop has started would be lost, and the join would hang.
    for (int i = 0; i < 5000 && m_thread.joinable() && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above lasts at most about five seconds and is skipped when no background thread
    // exists, as after run().
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void ScoringSimulator::setLogger(std::function<void(const std::string &)> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

std::vector<ScoringSimulator::ReceivedRequest> ScoringSimulator::received() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so tests can inspect it while the server keeps appending.
    return m_received;
}

void ScoringSimulator::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

void ScoringSimulator::script(const std::string &method, const std::string &path, ScriptedAnswer answer)
{
    std::lock_guard lock(m_mutex);
    // A second script for the same method and path replaces the first. The path is matched against
    // the target before its query, still percent-encoded.
    m_scripts[{method, path}] = std::move(answer);
}

void ScoringSimulator::delayAnswers(const std::string &method, const std::string &path, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_delays[{method, path}] = delay;
}

void ScoringSimulator::clearScripts()
{
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
    m_delays.clear();
}

void ScoringSimulator::putUser(const std::string &login, const std::string &password, const std::string &role)
{
    std::lock_guard lock(m_mutex);
    // Leaves m_tokens alone, so the user's existing tokens stay valid and carry the new role on
    // their next request, because caller() looks the user up each time.
    if (User *user = findUser(login)) {
        user->password = password;
        user->role = role;
    } else {
        m_users.push_back({login, password, role});
    }
}

std::vector<std::pair<std::string, std::string>> ScoringSimulator::users() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> list;
    // Passwords are left out of the list.
    for (const User &user : m_users)
        list.emplace_back(user.login, user.role);
    return list;
}

void ScoringSimulator::handle(const httplib::Request &request, httplib::Response &response)
{
    // The server library adds these entries to request.headers itself; dropping them keeps
    // received() to what the client sent.
    static const char *const serverHeaders[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
    ReceivedRequest received{request.method, request.target, {}, request.body};
    for (const auto &[name, value] : request.headers) {
        if (std::find(std::begin(serverHeaders), std::end(serverHeaders), name) == std::end(serverHeaders))
            received.headers.emplace_back(name, value);
    }

    // The query is split off at the first "?": "/api/scheibe/1005?x=1" gives the path
    // "/api/scheibe/1005" and the query "x=1".
    const std::size_t queryAt = request.target.find('?');
    const std::string path = request.target.substr(0, queryAt);
    const std::string query = queryAt == std::string::npos ? std::string() : request.target.substr(queryAt + 1);

    Reply reply{500, detail("Internal Server Error")};
    std::chrono::milliseconds delay{0};
    {
        // Recording, the delay and script lookups, and routing all happen under m_mutex, so every
        // handler below reads and changes users, tokens and results without further locking.
        std::lock_guard lock(m_mutex);
        m_received.push_back(std::move(received));
        if (const auto slow = m_delays.find({request.method, path}); slow != m_delays.end())
            delay = slow->second;
        // A scripted answer takes precedence over routing and also skips the token check.
        const auto scripted = m_scripts.find({request.method, path});
        if (scripted != m_scripts.end()) {
            const ScriptedAnswer &answer = scripted->second;
            reply = {answer.status, answer.body, answer.contentType, answer.headers};
        } else {
            std::vector<std::string> segments = split(path, '/');
            // Segments are decoded only after splitting and without the plus rule, so
            // "/api/users/a%2Fb" names the login "a/b" and "a+b" stays as written.
            for (std::string &segment : segments)
                segment = decode(segment, false);
            reply = route(request.method, segments, parseFields(query), request);
        }
    }
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay); // outside the lock: other requests go on
    response.status = reply.status;
    // Every 401, scripted or routed, gets the Bearer challenge.
    if (reply.status == 401)
        response.set_header("WWW-Authenticate", "Bearer");
    for (const auto &[name, value] : reply.headers)
        response.set_header(name.c_str(), value);
    response.set_content(reply.body, reply.contentType.c_str());
}

ScoringSimulator::Reply ScoringSimulator::route(const std::string &method, const std::vector<std::string> &segments,
                                                const std::map<std::string, std::string> &query,
                                                const httplib::Request &request)
{
    // segments[0] is the empty text before the leading slash.
    const std::size_t n = segments.size();
    // is(i, text) is false for a missing segment, so checks past the end never index out of range.
    const auto is = [&](std::size_t i, const char *text) { return i < n && segments[i] == text; };
    // A path must be "/api/" followed by at least one segment; "/other/x" or a target without the
    // leading slash gets 404.
    if (n < 3 || !segments[0].empty() || !is(1, "api"))
        return {404, detail("Not Found")};
    const auto methodNotAllowed = Reply{405, detail("Method Not Allowed")};

    // The token endpoint is the only one reachable without a bearer token.
    if (n == 3 && is(2, "token"))
        return method == "POST" ? login(request) : methodNotAllowed;

    const User *user = caller(request);
    const bool scheibenPath = is(2, "scheiben") || is(2, "scheibe");
    const bool usersPath = is(2, "users");
    // Unknown paths answer 404 before the token is checked, so an unauthenticated request to a
    // missing endpoint sees 404, not 401.
    if (!scheibenPath && !usersPath)
        return {404, detail("Not Found")};
    if (!user)
        return {401, detail("Not authenticated")};

    if (scheibenPath) {
        // The method is checked before the role, so a restricted user sending POST here gets 405
        // rather than 403.
        if (method != "GET")
            return methodNotAllowed;
        // Today's list and single results come before the role check, and they are all that a
        // restricted user can reach.
        if (n == 4 && is(2, "scheiben") && is(3, "today"))
            return listToday();
        if (n == 4 && is(2, "scheibe"))
            return result(segments[3]);
        if (user->role == "restricted")
            return {403, detail("Keine Berechtigung")};
        if (n == 4 && is(2, "scheiben") && is(3, "shooter"))
            return listShooter(query);
        if (n == 5 && is(2, "scheiben") && is(3, "sportpass"))
            return listSportpass(segments[4], query);
        return {404, detail("Not Found")};
    }

    if (user->role != "admin")
        return {403, detail("Keine Berechtigung")};
    if (n == 3) {
        if (method == "GET")
            return listUsers();
        if (method == "POST")
            return addUser(request);
        return methodNotAllowed;
    }
    // A path with four segments is /api/users/<login>. A trailing slash gives an empty login,
    // which deleteUser() answers with 404.
    if (n == 4)
        return method == "DELETE" ? deleteUser(segments[3]) : methodNotAllowed;
    if (n == 5 && is(4, "role"))
        return method == "PUT" ? changeRole(segments[3], request) : methodNotAllowed;
    if (n == 5 && is(4, "password"))
        return method == "PUT" ? changePassword(segments[3], request) : methodNotAllowed;
    return {404, detail("Not Found")};
}

ScoringSimulator::Reply ScoringSimulator::login(const httplib::Request &request)
{
    // The content type must match exactly, so "application/x-www-form-urlencoded; charset=utf-8"
    // is refused with 422.
    if (request.get_header_value("Content-Type") != "application/x-www-form-urlencoded")
        return {422, detail("Formular erwartet (application/x-www-form-urlencoded)")};
    const auto fields = parseFields(request.body);
    const auto field = [&](const char *name) {
        const auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
    };
    if (field("grant_type") != "password")
        return {400, detail("unsupported_grant_type")};
    // An unknown login and a wrong password give the same 401. A missing username field looks up
    // the empty login.
    const User *user = findUser(field("username"));
    if (!user || user->password != field("password"))
        return {401, detail("Login oder Passwort falsch")};
    // Each successful login adds a new token; earlier tokens of the same user stay valid.
    const std::string token = newToken();
    m_tokens[token] = user->login;
    return {200, Json{{"access_token", token}, {"token_type", "bearer"}}.dump()};
}

namespace {

// Newest first, at most limit entries.
std::string listOf(std::vector<const SimResult *> results, std::size_t limit)
{
    // stable_sort keeps equal timestamps in their m_results order. The vector is a copy, so the
    // caller's order is untouched.
    std::stable_sort(results.begin(), results.end(),
                     [](const SimResult *a, const SimResult *b) { return a->time > b->time; });
    Json list = Json::array();
    for (std::size_t i = 0; i < results.size() && i < limit; ++i)
        list.push_back(results[i]->listEntry());
    return list.dump();
}

// The "limit" parameter: 1 to 1000, 100 when absent.
std::optional<std::size_t> limitOf(const std::map<std::string, std::string> &query)
{
    const auto it = query.find("limit");
    if (it == query.end())
        return 100;
    long long limit = 0;
    // "limit=0", "limit=1001", "limit=" and "limit=abc" all give nullopt, which the callers answer
    // with 422.
    if (!parseInteger(it->second, limit) || limit < 1 || limit > 1000)
        return std::nullopt;
    return std::size_t(limit);
}

} // namespace

ScoringSimulator::Reply ScoringSimulator::listToday()
{
    const std::time_t now = std::time(nullptr);
    std::vector<const SimResult *> today;
    for (const SimResult &result : m_results) {
        // Today means the server's local calendar day at the time of the request, so results
        // seeded on the previous day drop out after local midnight.
        if (SimResults::sameLocalDay(result.time, now))
            today.push_back(&result);
    }
    // This list takes no limit parameter and is capped at 1000 entries.
    return {200, listOf(today, 1000)};
}

ScoringSimulator::Reply ScoringSimulator::listShooter(const std::map<std::string, std::string> &query)
{
    const auto nachname = query.find("nachname");
    const auto vorname = query.find("vorname");
    const auto limit = limitOf(query);
    if (nachname == query.end() || vorname == query.end() || !limit)
        return {422, detail("nachname, vorname und limit (1 bis 1000) erwartet")};
    std::vector<const SimResult *> found;
    for (const SimResult &result : m_results) {
        // Both names must match exactly and case-sensitively; an empty vorname matches only
        // results with an empty vorname.
        if (result.nachname == nachname->second && result.vorname == vorname->second)
            found.push_back(&result);
    }
    return {200, listOf(found, *limit)};
}

ScoringSimulator::Reply ScoringSimulator::listSportpass(const std::string &id,
                                                        const std::map<std::string, std::string> &query)
{
    long long sportpassId = 0;
    const auto limit = limitOf(query);
    // The sportpass id comes from the path, so "/api/scheiben/sportpass/abc" gets 422, not 404.
    if (!parseInteger(id, sportpassId) || !limit)
        return {422, detail("Sportpass-ID und limit (1 bis 1000) erwartet")};
    std::vector<const SimResult *> found;
    for (const SimResult &result : m_results) {
        if (result.sportpassId == sportpassId)
            found.push_back(&result);
    }
    return {200, listOf(found, *limit)};
}

ScoringSimulator::Reply ScoringSimulator::result(const std::string &id)
{
    long long scheibenId = 0;
    if (!parseInteger(id, scheibenId))
        return {422, detail("ScheibenID erwartet")};
    for (const SimResult &result : m_results) {
        // Returns the full document with its series and every hit, unlike the shorter list
        // entries.
        if (result.scheibenId == scheibenId)
            return {200, result.document.dump()};
    }
    return {404, detail("Scheibe nicht gefunden")};
}

ScoringSimulator::Reply ScoringSimulator::listUsers()
{
    Json list = Json::array();
    for (const User &user : m_users)
        list.push_back(Json{{"Login", user.login}, {"Role", user.role}});
    return {200, list.dump()};
}

ScoringSimulator::Reply ScoringSimulator::addUser(const httplib::Request &request)
{
    const auto body = jsonObject(request.body);
    const auto login = body ? stringField(*body, "login") : std::nullopt;
    const auto password = body ? stringField(*body, "password") : std::nullopt;
    const auto role = body ? stringField(*body, "role") : std::nullopt;
    // The checks run in this order: missing or non-string fields or an empty login, then an
    // unknown role, then a short password, then an existing login. Only after all of them is the
    // user added with 201.
    if (!login || !password || !role || login->empty())
        return {422, detail("login, password und role erwartet")};
    if (!isRole(*role))
        return {422, detail("Unbekannte Rolle: " + *role)};
    // size() counts bytes, so ten bytes of UTF-8 may be fewer than ten characters.
    if (password->size() < 10)
        return {422, detail("Das Passwort muss mindestens 10 Zeichen haben")};
    if (findUser(*login))
        return {409, detail("Benutzer existiert bereits")};
    m_users.push_back({*login, *password, *role});
    return {201, Json{{"Login", *login}, {"Role", *role}}.dump()};
}

ScoringSimulator::Reply ScoringSimulator::deleteUser(const std::string &login)
{
    const auto it = std::find_if(m_users.begin(), m_users.end(), [&](const User &u) { return u.login == login; });
    if (it == m_users.end())
        return {404, detail("Benutzer nicht gefunden")};
    // Admins can never be deleted, the configured one included.
    if (it->role == "admin")
        return {403, detail("Administratoren können nicht gelöscht werden")};
    m_users.erase(it);
    // Every token of the deleted login is dropped, so requests from its open sessions get 401 from
    // then on.
    for (auto token = m_tokens.begin(); token != m_tokens.end();)
        token = token->second == login ? m_tokens.erase(token) : std::next(token);
    return {200, detail("Benutzer gelöscht")};
}

ScoringSimulator::Reply ScoringSimulator::changeRole(const std::string &login, const httplib::Request &request)
{
    const auto body = jsonObject(request.body);
    const auto role = body ? stringField(*body, "role") : std::nullopt;
    if (!role || !isRole(*role))
        return {422, detail("Gültige role erwartet")};
    User *user = findUser(login);
    if (!user)
        return {404, detail("Benutzer nicht gefunden")};
    // An admin may only be set to admin again, while promoting a user or restricted account to
    // admin is allowed.
    if (user->role == "admin" && *role != "admin")
        return {403, detail("Die Rolle eines Administrators kann nicht geändert werden")};
    user->role = *role;
    return {200, Json{{"Login", user->login}, {"Role", user->role}}.dump()};
}

ScoringSimulator::Reply ScoringSimulator::changePassword(const std::string &login, const httplib::Request &request)
{
    const auto body = jsonObject(request.body);
    const auto password = body ? stringField(*body, "password") : std::nullopt;
    if (!password)
        return {422, detail("password erwartet")};
    if (password->size() < 10)
        return {422, detail("Das Passwort muss mindestens 10 Zeichen haben")};
    User *user = findUser(login);
    if (!user)
        return {404, detail("Benutzer nicht gefunden")};
    user->password = *password;
    return {200, detail("Passwort geändert")};
}

const ScoringSimulator::User *ScoringSimulator::caller(const httplib::Request &request) const
{
    const std::string authorization = request.get_header_value("Authorization");
    static const std::string bearer = "Bearer ";
    // The scheme must be exactly "Bearer " with that case and a single space; a shorter header
    // fails the compare.
    if (authorization.compare(0, bearer.size(), bearer) != 0)
        return nullptr;
    const auto token = m_tokens.find(authorization.substr(bearer.size()));
    if (token == m_tokens.end())
        return nullptr;
    // The token maps to a login rather than to a user record, so a role change applies from the
    // very next request.
    for (const User &user : m_users) {
        if (user.login == token->second)
            return &user;
    }
    return nullptr;
}

ScoringSimulator::User *ScoringSimulator::findUser(const std::string &login)
{
    for (User &user : m_users) {
        if (user.login == login)
            return &user;
    }
    return nullptr;
}
