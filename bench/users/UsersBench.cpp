// The baselines of the user administration windows, on a server of 10,000 users in 200
// groups, 5,000 keywords and 1,000,000 files of 10 keywords each (generated once and kept in
// the build tree between runs):
//
// - the client library's keyword list with object counts for all keywords (EnumKeyword), the
//   baseline of the keyword window's fill;
// - the library's own delivery of 1,000 user changes made by another session, from the first
//   change until the last one has reached a session that receives user changes, the baseline
//   of the users window's updates.
//
// Sizes from --users=N, --groups=N, --keywords=N, --files=N and --changes=N (KEZ_BENCH_USERS_*);
// runs from --runs=K (default 3), each figure the median of the runs. Every figure is printed
// beside the baseline it is measured against; with --smoke a run only checks that every
// measurement completes.

#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"

#include "SyntheticUsers.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezdbi/VDBKeywordTable.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPort = 19405;
constexpr const char* kProject = "Synthetic";

kez::qzserver::SyntheticUsers::SSizes g_sizes;
std::size_t g_changes = 1000;
std::size_t g_runs = 3;
bool g_smoke = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ServerName()
{
    return "Users" + std::to_string(g_sizes.users) + "x" + std::to_string(g_sizes.keywords) + "x" +
           std::to_string(g_sizes.files);
}

bool EnsureServer(const std::string& password)
{
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    const std::string name = ServerName();
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", name, kPort, engine, error)) {
        if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", name, kPort, password}, error) ||
            !kez::engine::ServerConnector::Connect("LOCALHOST", name, kPort, engine, error)) {
            std::fprintf(stderr, "no server %s: %s\n", name.c_str(), error.GetText().c_str());
            return false;
        }
    }
    kez::engine::SessionOpenRequest request;
    request.appName = "bench";
    kez::engine::SessionId session = 0;
    kez::engine::UserRecord user;
    if (!engine->OpenSession(request, session, error) ||
        !engine->Login(session, "Administrator", password, user, error)) {
        std::fprintf(stderr, "no session on %s: %s\n", name.c_str(), error.GetText().c_str());
        return false;
    }
    CUUID project;
    bool found = false;
    bool ok = engine->FindChild(session, CUUID(), kProject, -1, project, found, error);
    if (ok && !found) {
        std::fprintf(stderr, "making %s (kept for later runs)...\n", name.c_str());
        kez::qzserver::SyntheticUsers::SResult result;
        ok = kez::qzserver::SyntheticUsers::Build(*engine, session, kProject, g_sizes, password, result, error);
        if (ok)
            std::fprintf(stderr, "made in %.1f s\n", result.seconds);
    }
    engine->CloseSession(session, true);
    if (!ok)
        std::fprintf(stderr, "no content on %s: %s\n", name.c_str(), error.GetText().c_str());
    return ok;
}

// A session that counts the user changes it is told of.
class CUserChangeCounter : public CKezDbI
{
public:
    CUserChangeCounter() : CKezDbI(nullptr, nullptr, 0, ePriorityHigh, eAccessReadWrite, eReceiveUserChng) {}
    ~CUserChangeCounter() override { EndCallbacks(); }

    std::atomic<std::size_t> changes{0};

protected:
    void OnChanged(short, int, unsigned) override { ++changes; }
};

bool Login(CKezDbI& session, const std::string& password)
{
    if (session.OpenServerAny(ServerName().c_str(), "LOCALHOST", kPort) &&
        session.Login("Administrator", password.c_str()))
        return true;
    std::fprintf(stderr, "no login: %s\n", session.GetLastErrorStr().c_str());
    return false;
}

void Report(const char* figure, double seconds)
{
    std::printf("  %-56s %10.1f ms  (baseline)\n", figure, seconds * 1e3);
}

bool MeasureKeywordList(const std::string& password)
{
    CKezDbI session;
    if (!Login(session, password))
        return false;
    std::vector<double> times;
    for (std::size_t run = 0; run < g_runs; ++run) {
        std::uint64_t counted = 0;
        const auto start = Clock::now();
        const int listed = CVDBKeywordTable(&session).EnumKeyword(
            [](const CVKeywordCBInfo* keyword, void* data) {
                *static_cast<std::uint64_t*>(data) += keyword ? keyword->GetObjectCount() : 0;
                return true;
            },
            "*", &counted);
        times.push_back(Since(start));
        if (listed < static_cast<int>(g_sizes.keywords) || counted < g_sizes.files * g_sizes.keywordsPerFile) {
            std::fprintf(stderr, "the keyword list is short: %d keywords, %llu uses\n", listed,
                         static_cast<unsigned long long>(counted));
            return false;
        }
    }
    Report("keyword list with object counts (library)", kez::bench::Median(times));
    return true;
}

bool MeasureUserChanges(const std::string& password)
{
    CUserChangeCounter receiver;
    if (!Login(receiver, password))
        return false;
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionOpenRequest request;
    request.appName = "bench writer";
    kez::engine::SessionId writer = 0;
    kez::engine::UserRecord admin;
    if (!kez::engine::ServerConnector::Connect("LOCALHOST", ServerName(), kPort, engine, error) ||
        !engine->OpenSession(request, writer, error) ||
        !engine->Login(writer, "Administrator", password, admin, error)) {
        std::fprintf(stderr, "no writer: %s\n", error.GetText().c_str());
        return false;
    }
    std::vector<kez::engine::UserRecord> users;
    bool ok = engine->GetUsers(writer, users, error);
    // Only the generated users change.
    std::erase_if(users, [](const kez::engine::UserRecord& user) { return !user.name.starts_with("user_"); });
    ok = ok && users.size() >= g_changes;
    std::vector<double> times;
    for (std::size_t run = 0; ok && run < g_runs; ++run) {
        const std::size_t before = receiver.changes;
        const auto start = Clock::now();
        for (std::size_t i = 0; ok && i < g_changes; ++i) {
            kez::engine::UserRecord user = users[i];
            user.fullName = "Changed " + std::to_string(run) + " " + std::to_string(i);
            ok = engine->UpdateUser(writer, user, nullptr, error);
        }
        while (ok && receiver.changes < before + g_changes && Since(start) < 120)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (receiver.changes < before + g_changes) {
            std::fprintf(stderr, "only %zu of %zu user changes arrived\n", receiver.changes - before, g_changes);
            ok = false;
        }
        times.push_back(Since(start));
    }
    engine->CloseSession(writer, true);
    if (!ok) {
        std::fprintf(stderr, "the user changes failed: %s\n", error.GetText().c_str());
        return false;
    }
    Report("1,000 user changes of another session delivered (library)", kez::bench::Median(times));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            g_smoke = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--users=", "KEZ_BENCH_USERS_USERS", [](std::size_t n) { g_sizes.users = n; }},
         SSizeOption{"--groups=", "KEZ_BENCH_USERS_GROUPS", [](std::size_t n) { g_sizes.groups = n; }},
         SSizeOption{"--keywords=", "KEZ_BENCH_USERS_KEYWORDS", [](std::size_t n) { g_sizes.keywords = n; }},
         SSizeOption{"--files=", "KEZ_BENCH_USERS_FILES", [](std::size_t n) { g_sizes.files = n; }},
         SSizeOption{"--changes=", "KEZ_BENCH_USERS_CHANGES", [](std::size_t n) { g_changes = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_USERS_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_changes = std::min<std::size_t>(g_changes, g_sizes.users);
    const std::filesystem::path home = kez::bench::MakeBenchHome("users", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    bool ok = EnsureServer(password);
    std::printf("user administration baselines\n");
    ok = ok && MeasureKeywordList(password);
    ok = ok && MeasureUserChanges(password);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    return 0;
}
