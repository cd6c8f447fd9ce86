// The failover of a console from a lost primary database to its promoted standby: a server
// kept in a PostgreSQL primary with a streaming standby (PostgreSQL's own durability), two
// `qzserver serve` processes on loopback (the first beside the primary, the second reaching
// either), and a console logged in through the first with a login session and its pool. The
// primary is crashed and the standby promoted at once, as a script would; the figure is the time
// from the crash to the console's every session logged in again on the second serve, less the
// promotion's own time, with each step's time.
//
//   bench_failover [--iterations=N] [--pool=N]
//
// Target: under 5 s plus the promotion's own time.

#include "support/BenchEngineSide.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "support/PeerProcess.h"
#include "support/PgCluster.h"
#include "tools/PgFailoverPair.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kez::bench::Ms;
using kez::bench::Verdict;
using kez::test::CPgFailoverPair;
using kez::test::PeerProcess;
using kez::test::Words;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 5000;
// The console's fail-safe time-out (the preference's default).
constexpr std::uint32_t kFailSafeMs = 15000;

std::size_t g_iterations = 3;
// A console holds its login session and the sessions of its pools (16 and 4).
std::size_t g_pool = 20;

struct SSteps
{
    double crash = 0;   // the primary stopped at once
    double promote = 0; // the standby takes writes
    double given = 0;   // from the crash to the first serve ending its connections
    double first = 0;   // from the crash to the login session's move
    double all = 0;     // from the crash to the last session's move
    double write = 0;   // a write afterwards
};

// The time of a steady clock reading in nanoseconds of another process (both read
// CLOCK_MONOTONIC).
Clock::time_point FromNs(const std::string& text)
{
    return Clock::time_point(std::chrono::nanoseconds(std::strtoll(text.c_str(), nullptr, 10)));
}

// When serve's log says it ended connections for the failed database (its stamp,
// "YYYY-MM-DDTHH:MM:SS.mmmZ"); nothing when it does not.
std::optional<std::chrono::system_clock::time_point> StoreGivenUp(const std::filesystem::path& log)
{
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("(the server's database failed)") == std::string::npos || line.size() < 24)
            continue;
        std::tm parts{};
        std::istringstream stamp(line.substr(0, 19));
        stamp >> std::get_time(&parts, "%Y-%m-%dT%H:%M:%S");
        if (stamp.fail())
            return std::nullopt;
        const auto seconds = std::chrono::system_clock::from_time_t(::timegm(&parts));
        return seconds + std::chrono::milliseconds(std::atoi(line.substr(20, 3).c_str()));
    }
    return std::nullopt;
}

bool RunOnce(SSteps& steps, std::string& failure)
{
    CPgFailoverPair pair;
    CPgFailoverPair::SOptions options;
    options.qzserver = KEZ_QZSERVER;
    options.durable = true;
    // Serve's default: two seconds without a writable database.
    options.storeTimeout = 2;
    options.password = kez::bench::RandomPassword();
    options.logToFiles = true;
    if (!pair.Start(options, failure))
        return false;
    PeerProcess console;
    std::string ready;
    if (!pair.StartConsole(console, KEZ_DB_PEER, "bench", kFailSafeMs, static_cast<int>(g_pool), ready)) {
        failure = "the console did not log in: " + ready;
        return false;
    }
    if (Words(console.Ask("keyword add before", std::chrono::seconds(30))).front() != "ok") {
        failure = "the console cannot write";
        return false;
    }

    const Clock::time_point start = Clock::now();
    const auto wallStart = std::chrono::system_clock::now();
    if (!pair.Primary().Crash(failure))
        return false;
    const Clock::time_point crashed = Clock::now();
    if (!pair.Standby().Promote(failure))
        return false;
    const Clock::time_point promoted = Clock::now();
    const auto moved = Words(console.Ask("wait-all-moved 60000", std::chrono::seconds(70)));
    if (moved.size() != 3 || moved[0] != "moved") {
        failure = "the console's sessions did not all move";
        return false;
    }
    const auto change = Words(console.Ask("wait-server-changed 1000", std::chrono::seconds(5)));
    if (change.size() != 5 || change[0] != "changed" || change[2] != "1") {
        failure = "the login session did not move to the other serve";
        return false;
    }
    const Clock::time_point writeStart = Clock::now();
    if (Words(console.Ask("keyword add after", std::chrono::seconds(30))).front() != "ok") {
        failure = "the console cannot write after the failover";
        return false;
    }
    steps.write = Ms(writeStart, Clock::now());
    steps.crash = Ms(start, crashed);
    steps.promote = Ms(crashed, promoted);
    steps.first = Ms(start, FromNs(change[4]));
    steps.all = Ms(start, FromNs(moved[2]));
    if (const auto given = StoreGivenUp(pair.Folder() / "first.log"))
        steps.given = std::chrono::duration<double, std::milli>(*given - wallStart).count();
    console.Ask("quit", std::chrono::seconds(10));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS", [](std::size_t n) { g_iterations = n; }},
         SSizeOption{"--pool=", "KEZ_BENCH_POOL", [](std::size_t n) { g_pool = n; }}});
    for (int i = 1; i < argc; ++i) {
        std::fprintf(stderr, "unknown argument %s\n", argv[i]);
        return 2;
    }
    if (!kez::test::PgCluster::BinDir()) {
        std::printf("PostgreSQL is not installed: nothing measured\n");
        return 0;
    }
    std::vector<double> crash, promote, given, first, all, write, figure;
    for (std::size_t i = 0; i < std::max<std::size_t>(g_iterations, 1); ++i) {
        SSteps steps;
        std::string failure;
        if (!RunOnce(steps, failure)) {
            std::fprintf(stderr, "failover run %zu failed: %s\n", i + 1, failure.c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "run %zu: crash %.1f ms, promotion %.1f ms, first serve gave up %.0f ms, login session moved "
                     "%.1f ms, all moved %.1f ms\n",
                     i + 1, steps.crash, steps.promote, steps.given, steps.first, steps.all);
        crash.push_back(steps.crash);
        promote.push_back(steps.promote);
        given.push_back(steps.given);
        first.push_back(steps.first);
        all.push_back(steps.all);
        write.push_back(steps.write);
        figure.push_back(steps.all - steps.promote);
    }
    using kez::bench::Median;
    std::printf("Failover of a console with %zu sessions from a crashed primary to its promoted standby\n", g_pool + 1);
    std::printf("(two serves on loopback, serve's failover.timeout 2 s, medians of %zu runs; times from the "
                "crash):\n",
                figure.size());
    std::printf("  %-44s %10.1f ms\n", "primary crashed (immediate stop)", Median(crash));
    std::printf("  %-44s %10.1f ms\n", "standby promoted (its own time)", Median(promote));
    std::printf("  %-44s %10.0f ms  (its log's stamp)\n", "first serve ended its connections", Median(given));
    std::printf("  %-44s %10.1f ms\n", "login session logged in again", Median(first));
    std::printf("  %-44s %10.1f ms\n", "every session logged in again", Median(all));
    std::printf("  %-44s %10.1f ms\n", "first write afterwards", Median(write));
    const double result = Median(figure);
    std::printf("  %-44s %10.1f ms  (target < %.0f ms plus the promotion)  %s\n", "failover less the promotion", result,
                kTargetMs, Verdict(result < kTargetMs));
    return 0;
}
