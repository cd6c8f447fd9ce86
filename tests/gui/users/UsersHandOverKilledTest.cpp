/*
 * Kills a child process while it hands a user's objects over, then connects to the server data it
 * left behind and checks the owners. The child reports its progress in lines that begin with "= ",
 * which ReadUntil gathers into an SChildReport until the awaited key comes. Only after the kill
 * does ScopedNamingRoot point this process to the child's root, where ServerConnector opens
 * "Studio".
 */
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "support/PeerProcess.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kez::users::test {
namespace {

using namespace std::chrono_literals;

struct SChildReport
{
    std::string root;
    int userId = 0;
    std::vector<CUUID> files;
    // The progress the child reported before the kill, a lower bound for the objects handed over.
    std::uint64_t processed = 0;
    // Lines that are not reports, kept to explain a failed assertion.
    std::string output;
};

// Reads report lines until the key comes; false when the process stopped reporting first.
bool ReadUntil(kez::test::PeerProcess& child, SChildReport& report, const std::string& key, std::string& value)
{
    std::string line;
    // The 30 seconds apply to each line, not to the whole wait.
    while (child.ReadLine(line, 30s)) {
        if (line.rfind("= ", 0) != 0) {
            report.output += line + "\n";
            continue;
        }
        // "= user 7" has its space at 6, which gives the key "user" and the value "7". Without a
        // space the rest of the line is the key and the value is empty.
        const std::size_t space = line.find(' ', 2);
        const std::string found = line.substr(2, space == std::string::npos ? std::string::npos : space - 2);
        value = space == std::string::npos ? std::string() : line.substr(space + 1);
        // Files are collected whichever key is awaited. Every report line overwrites value, so it
        // belongs to the key only when the result is true.
        if (found == "file")
            report.files.emplace_back(value.c_str());
        if (found == key)
            return true;
    }
    return false;
}

class ScopedNamingRoot
{
public:
    explicit ScopedNamingRoot(const std::string& root)
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        // Copied into a string, because setenv may invalidate the pointer from getenv.
        m_previous = previous ? previous : "";
        ::setenv("KEZ_NAMING_ROOT", root.c_str(), 1);
    }
    ~ScopedNamingRoot() { ::setenv("KEZ_NAMING_ROOT", m_previous.c_str(), 1); }
    ScopedNamingRoot(const ScopedNamingRoot&) = delete;
    ScopedNamingRoot& operator=(const ScopedNamingRoot&) = delete;

private:
    std::string m_previous;
};

// A console killed while it hands a deleted user's objects over leaves every object with an
// owner that exists: the objects handed over have the new owner, the others still have the
// user, who is still there.
TEST(UsersHandOverKilled, EveryObjectKeepsAValidOwner)
{
    SChildReport report;
    {
        kez::test::PeerProcess child;
        ASSERT_TRUE(child.Start({KEZ_USERS_HANDOVER_CHILD}));
        ASSERT_TRUE(child.WriteLine("300 20"));
        std::string value;
        ASSERT_TRUE(ReadUntil(child, report, "root", report.root)) << report.output;
        ASSERT_TRUE(ReadUntil(child, report, "user", value)) << report.output;
        report.userId = std::stoi(value);
        ASSERT_TRUE(ReadUntil(child, report, "processed", value)) << report.output;
        report.processed = std::stoull(value);
        // The wait status shows whether the signal ended the child or it had already exited by
        // itself.
        const int status = child.Kill();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    // Nothing is read after "processed", so all 300 file lines must come before it.
    ASSERT_EQ(report.files.size(), 300u);

    // Declared before the engine, so the variable is restored only after the engine pointer is
    // released.
    ScopedNamingRoot root(report.root);
    std::shared_ptr<kez::engine::IServerEngine> engine;
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error))
        << error.GetText();
    kez::engine::SessionId session = 0;
    kez::engine::SessionOpenRequest request;
    request.appName = "kill check";
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->OpenSession(request, session, error) &&
                engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error))
        << error.GetText();
    std::vector<kez::engine::UserRecord> users;
    ASSERT_TRUE(engine->GetUsers(session, users, error)) << error.GetText();
    std::set<int> userIds;
    for (const auto& record : users)
        userIds.insert(record.id);
    std::size_t handedOver = 0;
    std::size_t stillTheUsers = 0;
    for (const CUUID& file : report.files) {
        kez::engine::ObjectRecord object;
        ASSERT_TRUE(engine->GetObject(session, file, CUUID(), object, error)) << error.GetText();
        EXPECT_EQ(userIds.count(object.owner), 1u) << file.ToString() << " has owner " << object.owner;
        handedOver += object.owner == 1 ? 1 : 0;
        stillTheUsers += object.owner == report.userId ? 1 : 0;
    }
    // The child may go on between its report and the kill: with 40 reported and 43 done, 43 and
    // 257 still add up to 300.
    EXPECT_GE(handedOver, report.processed);
    EXPECT_EQ(handedOver + stillTheUsers, report.files.size());
    // The user goes only after every object went, which the kill kept from happening.
    EXPECT_EQ(userIds.count(report.userId), 1u);
    std::vector<std::string> faults;
    EXPECT_TRUE(engine->CheckIntegrity(session, faults, error)) << error.GetText();
    EXPECT_EQ(faults, std::vector<std::string>{});
    engine->CloseSession(session, true);
}

} // namespace
} // namespace kez::users::test
