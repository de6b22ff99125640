/*
 * Times child programs, takes medians and runs several contenders in rotating order inside one
 * Google Benchmark loop. rotate calls each Timer's run once untimed, then records seconds per
 * timer per iteration, and hands the per-timer lists to median to build "<name>_ms" counters and
 * its returned map. timedRun is a contender's usual body: its seconds come from a steady clock
 * around the whole child process.
 */
#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so the child inherits the bench's environment.
extern char **environ;

namespace BenchSupport {

double timedRun(const std::vector<std::string> &args, const char *outPath)
{
    // The pointers refer into args' strings, so args must outlive the spawn; the trailing null
    // ends the list.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child goes to outPath, created or truncated with mode 0644.
    posix_spawn_file_actions_addopen(&actions, 1, outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Taken before the spawn and read after waitpid, so the time includes process start-up and
    // exit.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    // A signal or a nonzero exit status aborts the whole bench run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args.front().c_str());
        std::abort();
    }
    return std::chrono::duration<double>(end - start).count();
}

// Taken by value so sorting leaves the caller's vector in order; {3, 1, 2, 4} sorts to 1, 2, 3, 4
// and gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string beforeCli()
{
    const char *value = std::getenv("RINGFOLIO_CLI_BEFORE");
    // An unset variable gives an empty string.
    return value ? std::string(value) : std::string();
}

std::map<std::string, double> rotate(benchmark::State &state, const std::vector<Timer> &timers)
{
    for (const Timer &timer : timers) // warm the page cache for each
        timer.run();
    std::vector<std::vector<double>> times(timers.size());
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < timers.size(); ++k) {
            // Round r starts at timer r mod size; with three timers round 1 runs 1, 2, 0.
            const std::size_t i = (round + k) % timers.size();
            times[i].push_back(timers[i].run());
        }
        ++round;
        state.SetIterationTime(times[0].back());
    }
    std::map<std::string, double> medians;
    for (std::size_t i = 0; i < timers.size(); ++i) {
        medians[timers[i].name] = median(times[i]);
        state.counters[timers[i].name + "_ms"] = medians[timers[i].name] * 1e3;
    }
    return medians;
}

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchSupport
