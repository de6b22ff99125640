#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// What the benches that compare against another program share: timing a child process, medians,
// and running several contenders in turns within one run.
namespace BenchSupport {

// Runs a program with standard output to outPath (discarded by default) and standard error
// discarded; returns the wall time in seconds. Aborts the bench when it fails.
double timedRun(const std::vector<std::string> &args, const char *outPath = "/dev/null");

double median(std::vector<double> values);

// The ringfolio-cli to compare against, from RINGFOLIO_CLI_BEFORE (for example a build of the
// previous commit), or none.
std::string beforeCli();

struct Timer
{
    std::string name;
    std::function<double()> run; // seconds
};

// Runs the timers in turn, each round starting one later, so that none always goes first on a
// warmer machine; the first timer's time is the iteration time. Reports each median as the counter
// "<name>_ms" and yields the medians in seconds.
std::map<std::string, double> rotate(benchmark::State &state, const std::vector<Timer> &timers);

// A bench's main after its application object exists: reads the benchmark options, runs the
// chosen benchmarks; 1 for an option it does not know.
int runBenchmarks(int argc, char **argv);

} // namespace BenchSupport
