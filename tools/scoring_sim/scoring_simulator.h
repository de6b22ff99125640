#pragma once

#include "sim_results.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A scoring server for tests and for trying the server screens without a range. It speaks the
// token login, the result lists, the single result and the user administration on 127.0.0.1,
// checks bearer tokens and roles ("admin", "user", "restricted"), and keeps every request it
// received so that tests can check what the client sent.
//
// Roles: "admin" may do everything; "user" may read results; "restricted" may read only today's
// list and single results. The user endpoints answer 403 to anyone but an admin.
class ScoringSimulator
{
public:
    struct Options
    {
        std::string adminLogin = "admin";
        std::string adminPassword; // required; never part of the source
        std::optional<std::vector<SimResult>> results; // absent: the seeded results of today
    };

    // One request as it arrived on the wire.
    struct ReceivedRequest
    {
        std::string method;
        std::string target; // path and query exactly as sent, still percent-encoded
        std::vector<std::pair<std::string, std::string>> headers; // in arrival order
        std::string body;

        // The first header of that name (case-insensitive), or nullptr.
        const std::string *header(const std::string &name) const;
    };

    // A fixed answer for one method and path (the target without its query), served instead of
    // the regular one after the request was recorded.
    struct ScriptedAnswer
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers; // e.g. a redirect's Location
    };

    explicit ScoringSimulator(Options options);
    ~ScoringSimulator();
    ScoringSimulator(const ScoringSimulator &) = delete;
    ScoringSimulator &operator=(const ScoringSimulator &) = delete;

    // Binds 127.0.0.1 (port 0: a free port) and serves on a background thread. Returns the port,
    // or -1 when the port cannot be bound.
    int start(int port);
    // Serves on the calling thread until stop(); returns false when the port cannot be bound.
    bool run(int port, const std::function<void(int port)> &onListening);
    void stop();

    // Called with one line per request ("POST /api/token 200"); no bodies, no headers.
    void setLogger(std::function<void(const std::string &line)> logger);

    std::vector<ReceivedRequest> received() const;
    void clearReceived();
    void script(const std::string &method, const std::string &path, ScriptedAnswer answer);
    // Holds back the answers to one method and path (the target without its query) by the given
    // time, as a slow server would; the other requests are served meanwhile.
    void delayAnswers(const std::string &method, const std::string &path, std::chrono::milliseconds delay);
    // Forgets the scripted answers and the delays.
    void clearScripts();

    // Adds a user or replaces its password and role.
    void putUser(const std::string &login, const std::string &password, const std::string &role);
    std::vector<std::pair<std::string, std::string>> users() const; // login, role

private:
    struct User
    {
        std::string login;
        std::string password;
        std::string role;
    };
    struct Reply
    {
        int status;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers = {};
    };

    void handle(const httplib::Request &request, httplib::Response &response);
    Reply route(const std::string &method, const std::vector<std::string> &segments,
                const std::map<std::string, std::string> &query, const httplib::Request &request);
    Reply login(const httplib::Request &request);
    Reply listToday();
    Reply listShooter(const std::map<std::string, std::string> &query);
    Reply listSportpass(const std::string &id, const std::map<std::string, std::string> &query);
    Reply result(const std::string &id);
    Reply listUsers();
    Reply addUser(const httplib::Request &request);
    Reply deleteUser(const std::string &login);
    Reply changeRole(const std::string &login, const httplib::Request &request);
    Reply changePassword(const std::string &login, const httplib::Request &request);

    // The logged-in user of the request's bearer token, or nullptr.
    const User *caller(const httplib::Request &request) const;
    User *findUser(const std::string &login);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    mutable std::mutex m_mutex; // guards everything below
    std::vector<User> m_users;
    std::map<std::string, std::string> m_tokens; // token -> login
    std::vector<SimResult> m_results;
    std::vector<ReceivedRequest> m_received;
    std::map<std::pair<std::string, std::string>, ScriptedAnswer> m_scripts;
    std::map<std::pair<std::string, std::string>, std::chrono::milliseconds> m_delays;
    std::function<void(const std::string &)> m_logger;
};
