// Start-up time and memory of the console against bare Qt programs, each as a whole
// process: from its start to its end after its window is drawn and the event loop is idle
// (the console's KEZ_QUIT_WHEN_IDLE), on the offscreen platform and, when Xvfb is there, on an
// X server of its own. Two pairs: the console without arguments against a main window of six
// docks, and the console started as `make run` starts it (the demo server of the bench's own
// embedded naming service, its first demo user), to its idle login dialog, against one dialog
// of a login's controls. Beside them, from the console's own report (KEZ_STARTUP_REPORT_FILE),
// the registry commits of a warm start (each a disk sync of the settings) and the time of
// each start-up step.
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef KEZ_CONSOLE_PATH
#error "KEZ_CONSOLE_PATH names the console program"
#endif
#ifndef KEZ_BARE_PATH
#error "KEZ_BARE_PATH names the bare program"
#endif
#ifndef KEZ_QZSERVER_PATH
#error "KEZ_QZSERVER_PATH names the server tool, which makes the demo server"
#endif

namespace {

struct SRun
{
    // The steady clock when the child was started, in nanoseconds.
    long long startNs = 0;
    double seconds = 0;
    long maxRssKb = 0;
    int status = 0;
};

// Runs program with the arguments and the environment and waits for it; the time is taken
// around fork and wait, the memory is the kernel's peak resident size of the child.
SRun RunOnce(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment)
{
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    SRun run;
    const auto start = std::chrono::steady_clock::now();
    run.startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    const pid_t pid = fork();
    if (pid == 0) {
        // The programs' own output is not part of the figure.
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) {
        run.status = -1;
        return run;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKb = usage.ru_maxrss;
    run.status = status;
    return run;
}

// What the console's report file says of one run.
struct SReport
{
    long commits = -1;
    // The end of the program's event loop on the steady clock, in nanoseconds; 0 without it.
    long long idleNs = 0;
    // Each step's name and its beginning, in milliseconds from the start of main.
    std::vector<std::pair<std::string, double>> steps;
};

struct SFigures
{
    double seconds = 0;
    // From the start to the end of the event loop, once idle; 0 when the program tells none.
    double idleSeconds = 0;
    long rssKb = 0;
    // The most registry commits of one counted run, by the console's own count; -1 when
    // the program wrote none (the bare one).
    long commits = -1;
    // The median milliseconds of each step, to the next step's beginning, in their order;
    // the last ("Exit") runs to the process's end and holds its loading before main too.
    std::vector<std::pair<std::string, double>> steps;
    bool ok = true;
};

// The report a console run left, removed after reading; empty without one.
SReport TakeReport(const std::filesystem::path& file)
{
    SReport report;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
        char kind[32] = {};
        char name[64] = {};
        double value = 0;
        while (std::fscanf(f, "%31s", kind) == 1) {
            if (std::strcmp(kind, "Commits") == 0 && std::fscanf(f, "%lf", &value) == 1)
                report.commits = static_cast<long>(value);
            else if (std::strcmp(kind, "Step") == 0 && std::fscanf(f, "%63s %lf", name, &value) == 2)
                report.steps.emplace_back(name, value);
            else if (std::strcmp(kind, "Idle") == 0 && std::fscanf(f, "%lld", &report.idleNs) == 1)
                continue;
            else
                break;
        }
        std::fclose(f);
    }
    std::error_code error;
    std::filesystem::remove(file, error);
    return report;
}

// The runs of one program in the same private home, taken one at a time so that the
// console and the bare program take turns and a change in the machine's load falls on
// both alike. The first run warms the caches and is not counted.
class Sampler
{
public:
    Sampler(std::string program, std::vector<std::string> arguments, std::vector<std::string> environment,
            std::filesystem::path reportFile)
        : m_program(std::move(program)), m_arguments(std::move(arguments)), m_environment(std::move(environment)),
          m_reportFile(std::move(reportFile))
    {
    }

    // False when the program failed.
    bool Next()
    {
        const SRun run = RunOnce(m_program, m_arguments, m_environment);
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            std::fprintf(stderr, "%s ended with status %d\n", m_program.c_str(), run.status);
            m_figures.ok = false;
            return false;
        }
        SReport report = TakeReport(m_reportFile);
        if (m_warm++ == 0)
            return true;
        m_figures.commits = std::max(m_figures.commits, report.commits);
        if (!report.steps.empty()) {
            // main's own beginning opens the list (QApplication's construction follows it),
            // the run's end closes it: the last step, from the end of the event loop, also
            // holds the loading of the program before main.
            report.steps.insert(report.steps.begin(), {"Main", 0.0});
            report.steps.emplace_back("End", run.seconds * 1000);
            m_reports.push_back(std::move(report));
        }
        m_times.push_back(run.seconds);
        if (report.idleNs > run.startNs)
            m_idle.push_back(static_cast<double>(report.idleNs - run.startNs) / 1e9);
        m_rss.push_back(static_cast<double>(run.maxRssKb));
        return true;
    }

    SFigures Figures() const
    {
        SFigures figures = m_figures;
        if (!figures.ok)
            return figures;
        figures.seconds = kez::bench::Median(m_times);
        figures.idleSeconds = m_idle.size() == m_times.size() ? kez::bench::Median(m_idle) : 0;
        figures.rssKb = static_cast<long>(kez::bench::Median(m_rss));
        // Steps of runs that went the same way only.
        if (!m_reports.empty()) {
            const auto& first = m_reports.front().steps;
            for (std::size_t k = 0; k + 1 < first.size(); ++k) {
                std::vector<double> lengths;
                for (const SReport& r : m_reports) {
                    if (r.steps.size() != first.size() || r.steps[k].first != first[k].first)
                        continue;
                    lengths.push_back(r.steps[k + 1].second - r.steps[k].second);
                }
                figures.steps.emplace_back(first[k].first, kez::bench::Median(lengths));
            }
        }
        return figures;
    }

private:
    std::string m_program;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_environment;
    std::filesystem::path m_reportFile;
    SFigures m_figures;
    std::size_t m_warm = 0;
    std::vector<double> m_times;
    std::vector<double> m_idle;
    std::vector<double> m_rss;
    std::vector<SReport> m_reports;
};

std::filesystem::path ReportFile(const std::filesystem::path& home)
{
    return home / "startup-report";
}

std::vector<std::string> Environment(const std::filesystem::path& home, const std::string& platform,
                                     const std::string& display)
{
    std::vector<std::string> env = {
        "HOME=" + home.string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_CACHE_HOME=" + (home / "cache").string(),
        "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
        "KEZ_LOCAL_MACHINE_DIR=" + (home / "machine").string(),
        "KEZ_KEY_STORE=file",
        "KEZ_QUIT_WHEN_IDLE=1",
        "KEZ_STARTUP_REPORT_FILE=" + ReportFile(home).string(),
        "QT_QPA_PLATFORM=" + platform,
        "PATH=/usr/bin:/bin",
    };
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    // A sanitizer build's programs keep the run's sanitizer settings (its suppressions).
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// An X server of our own: Xvfb tells its display number through a pipe.
struct SXServer
{
    pid_t pid = -1;
    std::string display;
};

SXServer StartXvfb()
{
    SXServer server;
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    const char* xvfb = nullptr;
    for (const char* c : candidates)
        if (access(c, X_OK) == 0)
            xvfb = c;
    if (!xvfb)
        return server;
    int fds[2];
    if (pipe(fds) != 0)
        return server;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return server;
    }
    char buffer[32] = {};
    std::size_t used = 0;
    while (used + 1 < sizeof buffer) {
        const ssize_t n = read(fds[0], buffer + used, sizeof buffer - 1 - used);
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
        if (std::memchr(buffer, '\n', used))
            break;
    }
    close(fds[0]);
    const int number = std::atoi(buffer);
    if (used == 0 || number < 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return server;
    }
    server.pid = pid;
    server.display = ":" + std::to_string(number);
    return server;
}

void StopXvfb(SXServer& server)
{
    if (server.pid <= 0)
        return;
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
}

constexpr double kTargetRatio = 3.0;
constexpr double kTargetWarmSeconds = 1.0;
constexpr long kTargetCommits = 10;

// The console started on the demo server against the one-dialog program: each from its start
// until its event loop is idle, the window drawn (the end of the process beside it).
bool ReportDemo(const char* platform, const SFigures& console, const SFigures& dialog)
{
    const double ratio = dialog.idleSeconds > 0 ? console.idleSeconds / dialog.idleSeconds : 0;
    const bool met = ratio > 0 && ratio <= kTargetRatio;
    std::printf("startup %-9s demo server, console to its idle login dialog %7.1f ms  one dialog %7.1f ms  ratio "
                "%5.2f (target <= %.1f) %s\n",
                platform, console.idleSeconds * 1000, dialog.idleSeconds * 1000, ratio, kTargetRatio,
                met ? "met" : "MISSED");
    std::printf("startup %-9s demo server, to the end of the process: console %7.1f ms  one dialog %7.1f ms\n",
                platform, console.seconds * 1000, dialog.seconds * 1000);
    std::printf("startup %-9s demo server, resident memory: console %ld KiB  one dialog %ld KiB\n", platform,
                console.rssKb, dialog.rssKb);
    std::printf("startup %-9s demo server, console steps (median ms):", platform);
    for (const auto& [name, ms] : console.steps)
        if (ms >= 1.0)
            std::printf(" %s %.1f", name.c_str(), ms);
    std::printf("\n");
    return met;
}

bool Report(const char* platform, const SFigures& console, const SFigures& bare)
{
    const double ratio = bare.seconds > 0 ? console.seconds / bare.seconds : 0;
    const bool ratioMet = ratio <= kTargetRatio;
    const bool timeMet = console.seconds < kTargetWarmSeconds;
    std::printf("startup %-9s console %7.1f ms  bare %7.1f ms  ratio %5.2f (target <= %.1f) %s\n", platform,
                console.seconds * 1000, bare.seconds * 1000, ratio, kTargetRatio, ratioMet ? "met" : "MISSED");
    std::printf("startup %-9s console warm %7.1f ms (target < %.0f ms) %s\n", platform, console.seconds * 1000,
                kTargetWarmSeconds * 1000, timeMet ? "met" : "MISSED");
    const bool commitsMet = console.commits >= 0 && console.commits <= kTargetCommits;
    std::printf("startup %-9s registry commits per warm start %ld (target <= %ld) %s\n", platform, console.commits,
                kTargetCommits, commitsMet ? "met" : "MISSED");
    std::printf("startup %-9s resident memory after start-up: console %ld KiB  bare %ld KiB\n", platform, console.rssKb,
                bare.rssKb);
    // Where the console's time goes: the steps of a millisecond or more.
    std::printf("startup %-9s console steps (median ms):", platform);
    for (const auto& [name, ms] : console.steps)
        if (ms >= 1.0)
            std::printf(" %s %.1f", name.c_str(), ms);
    std::printf("\n");
    return ratioMet && timeMet && commitsMet;
}

} // namespace

// The login dialog's broadcast search waits "ReceiveUDPTimeout" for answers from the network
// (500 ms by default), and the search for running deploy agents "UDPReceiveTimeoutInMSecs"
// (100 ms): waits the settings choose and no work of the start-up. The runs' console searches
// with waits of none, as the login benchmark's does. Written into the runs' settings once the
// first run has made them.
bool SetNoBroadcastWait(const std::filesystem::path& home)
{
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("KEZ_LOCAL_MACHINE_DIR", (home / "machine").c_str(), 1);
    CRegistryUtilityCU terminals(GetRegistryRootKeyPath() + L"\\options\\terminals\\general");
    CRegistryUtilityCU agents(GetRegistryRootKeyPath() + L"\\options\\agents\\deploy");
    return terminals.WriteInt(L"ReceiveUDPTimeout", 0, false, false) &&
           agents.WriteInt(L"UDPReceiveTimeoutInMSecs", 0, false, false);
}

// The demo server "Demo" in the runs' embedded naming service, made by the server tool as
// `make run` makes it; the first demo user after the Administrator, empty on failure.
std::string MakeDemoServer(const std::filesystem::path& home, const std::vector<std::string>& environment)
{
    const std::filesystem::path passwords = home / "demo-passwords.txt";
    const SRun made =
        RunOnce(KEZ_QZSERVER_PATH, {"demo", "Demo", "--new-password-file", passwords.string()}, environment);
    if (!WIFEXITED(made.status) || WEXITSTATUS(made.status) != 0)
        return {};
    std::string user;
    if (FILE* f = std::fopen(passwords.c_str(), "r")) {
        char line[256];
        for (int n = 0; user.empty() && std::fgets(line, sizeof line, f); ++n) {
            const char* colon = std::strstr(line, ": ");
            const std::string name = colon ? std::string(line, static_cast<std::size_t>(colon - line)) : "";
            if (n > 0 && !name.empty() && name != "Administrator")
                user = name;
        }
        std::fclose(f);
    }
    return user;
}

int main(int argc, char* argv[])
{
    std::size_t runs = 9;
    kez::bench::ReadSizeOptions(argc, argv, {{"--runs=", "KEZ_BENCH_STARTUP_RUNS", [&](std::size_t n) { runs = n; }}});

    char pattern[] = "/tmp/kez-startup-bench-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path home(root);

    bool ok = true;
    struct SPlatform
    {
        const char* name;
        std::string qpa;
        std::string display;
    };
    std::vector<SPlatform> platforms = {{"offscreen", "offscreen", ""}};
    SXServer xvfb = StartXvfb();
    if (xvfb.pid > 0)
        platforms.push_back({"Xvfb", "xcb", xvfb.display});
    else
        std::printf("startup: no Xvfb here; offscreen only\n");

    const std::string demoUser = MakeDemoServer(home, Environment(home, "offscreen", ""));
    if (demoUser.empty()) {
        std::fprintf(stderr, "startup: the demo server cannot be made\n");
        ok = false;
    }

    for (const SPlatform& platform : platforms) {
        if (demoUser.empty())
            break;
        const auto env = Environment(home, platform.qpa, platform.display);
        Sampler bareRuns(KEZ_BARE_PATH, {}, env, ReportFile(home));
        Sampler consoleRuns(KEZ_CONSOLE_PATH, {}, env, ReportFile(home));
        Sampler dialogRuns(KEZ_BARE_PATH, {"--dialog"}, env, ReportFile(home));
        Sampler demoRuns(KEZ_CONSOLE_PATH, {"-HLOCALHOST", "-SDemo", "-U" + demoUser}, env, ReportFile(home));
        // The first runs warm the caches and make the settings.
        if (bareRuns.Next() && consoleRuns.Next() && !SetNoBroadcastWait(home)) {
            std::fprintf(stderr, "startup: the runs' settings cannot be written\n");
            ok = false;
            continue;
        }
        // The other pair's first runs warm the caches too; then the four take turns.
        bool running = dialogRuns.Next() && demoRuns.Next();
        for (std::size_t i = 0; running && i < runs; ++i)
            running = bareRuns.Next() && consoleRuns.Next() && dialogRuns.Next() && demoRuns.Next();
        const SFigures bare = bareRuns.Figures();
        const SFigures console = consoleRuns.Figures();
        const SFigures dialog = dialogRuns.Figures();
        const SFigures demo = demoRuns.Figures();
        if (!bare.ok || !console.ok || !dialog.ok || !demo.ok) {
            ok = false;
            continue;
        }
        Report(platform.name, console, bare);
        ReportDemo(platform.name, demo, dialog);
    }
    StopXvfb(xvfb);
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return ok ? 0 : 1;
}
