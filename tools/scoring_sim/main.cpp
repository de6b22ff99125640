// ringfolio-scoring-sim: a scoring server on 127.0.0.1 for tests and for trying the server
// screens without a range.
//
//   ringfolio-scoring-sim [--port N] [--admin-login NAME] [--admin-password PW]
//
// The admin password comes from --admin-password or the environment variable
// RINGFOLIO_SIM_ADMIN_PASSWORD. --port 0 picks a free port. One line per request goes to stdout.

#include "scoring_simulator.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

namespace {

int usage()
{
    std::cerr << "Aufruf: ringfolio-scoring-sim [--port N] [--admin-login NAME] [--admin-password PW]\n"
                 "  --port N            Port auf 127.0.0.1 (Standard 8080, 0 = freier Port)\n"
                 "  --admin-login NAME  Login des Administrators (Standard admin)\n"
                 "  --admin-password PW Passwort des Administrators; sonst aus der Umgebungsvariable\n"
                 "                      RINGFOLIO_SIM_ADMIN_PASSWORD\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int port = 8080;
    ScoringSimulator::Options options;
    // Every option takes a value, so an option in last position without one, or any unknown word,
    // ends in the usage text and exit code 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--port") {
            // The whole value must be a number from 0 to 65535: "80x" fails the end check, while
            // "-1" and "70000" fail the range check.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
                return usage();
        } else if (arg == "--admin-login") {
            options.adminLogin = value;
        } else if (arg == "--admin-password") {
            options.adminPassword = value;
        } else {
            return usage();
        }
    }
    // The environment is read only when the command line gave no non-empty password.
    if (options.adminPassword.empty()) {
        if (const char *fromEnvironment = std::getenv("RINGFOLIO_SIM_ADMIN_PASSWORD"))
            options.adminPassword = fromEnvironment;
    }
    if (options.adminPassword.empty() || options.adminLogin.empty()) {
        std::cerr << "ringfolio-scoring-sim: kein Administrator-Passwort (--admin-password oder "
                     "RINGFOLIO_SIM_ADMIN_PASSWORD)\n";
        return 2;
    }

    ScoringSimulator simulator(std::move(options));
    // The logger runs on the server's worker threads, while the listening line is printed from
    // this thread; the mutex keeps their lines from interleaving on stdout.
    std::mutex outputMutex;
    simulator.setLogger([&outputMutex](const std::string &line) {
        std::lock_guard lock(outputMutex);
        std::cout << line << std::endl;
    });
    // run() blocks while serving; with --port 0 the callback prints the port actually bound, which
    // is the only place a caller can learn it.
    const bool served = simulator.run(port, [&outputMutex](int bound) {
        std::lock_guard lock(outputMutex);
        std::cout << "ringfolio-scoring-sim: http://127.0.0.1:" << bound << std::endl;
    });
    // A false result means the bind failed, and it gives exit code 1, distinct from the 2 for bad
    // arguments.
    if (!served) {
        std::cerr << "ringfolio-scoring-sim: Port " << port << " auf 127.0.0.1 nicht verfügbar\n";
        return 1;
    }
    return 0;
}
