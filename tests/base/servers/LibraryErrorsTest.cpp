// Failures of the library's own work for a connection reach the connection's error handler
// as "[nnn]" texts and end up as Error rows naming the server.

#include "ServersTestSupport.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/servers/ConnectionLostDistributor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

using namespace kez::test::servers;

using LostRecorder = Recorder<CConnectionLostReceiver, SConnectionLostPara>;

class LibraryErrorsTest : public ServerFixture
{
protected:
    // Path of the server's database below the fixture's root folder, which lets a test delete or
    // lock the file behind the connection's back.
    std::filesystem::path DatabaseFile() const
    {
        return m_root.ServerFolder(kServer) / std::string(kez::engine::NamingService::kDatabaseFile);
    }
    // The connection's text after its "{address} ".
    static std::wstring Text(const SLoggedRow& row)
    {
        // For example "{1234} [501] Studio: x" becomes "[501] Studio: x"; the 2 skips the brace
        // and the space. A text without that separator is returned whole.
        const std::size_t space = row.cause.find(L"} ");
        return space == std::wstring::npos ? row.cause : row.cause.substr(space + 2);
    }
};

TEST_F(LibraryErrorsTest, AGoneDatabaseIsReportedAs501WithTheServerNameAndLosesTheConnection)
{
    auto server = LoggedInConnection();
    ASSERT_TRUE(server->IsValid());
    m_registry.Set(CKezDbServerBase::GetDisplayName(server.get()), server.get());
    LostRecorder lost;
    ASSERT_TRUE(server->Register(&lost, true));
    m_shell.Clear();

    ASSERT_TRUE(std::filesystem::remove(DatabaseFile()));
    // The address appears in decimal, so the wait matches a row of this very connection.
    ASSERT_TRUE(m_shell.WaitForCause(L"{" + std::to_wstring(reinterpret_cast<std::uintptr_t>(server.get())) +
                                     L"} [501] Studio: the server's database is gone"));
    for (const SLoggedRow& row : m_shell.Rows()) {
        if (Text(row).starts_with(L"[501]")) {
            EXPECT_EQ(row.level, CKezDbServerBase::kLogError);
            EXPECT_NE(row.server.find(L"Studio"), std::wstring::npos);
        }
    }
    EXPECT_TRUE(lost.WaitFor(1));
    // The recorder is destroyed before the connection, being declared after it, so it has to leave
    // the receiver list first.
    server->UnRegister(&lost);
}

TEST_F(LibraryErrorsTest, AHeartbeatThatCannotBeWrittenIsReportedOnceAs405)
{
    kez::engine::EngineSettings settings = kez::engine::ServerConnector::GetSettings();
    // Set before the login, so that a blocked write gives up after 50 ms and not after the usual
    // wait.
    settings.busyTimeout = std::chrono::milliseconds(50);
    kez::engine::ServerConnector::SetSettings(settings);
    auto server = LoggedInConnection();
    ASSERT_TRUE(server->IsValid());
    m_shell.Clear();

    // Another writer holds the database for several heartbeats.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &blocker), SQLITE_OK);
    // The session's own heartbeat may be writing at this moment: wait for it.
    sqlite3_busy_timeout(blocker, 10000);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first write
    // and block nobody.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::wstring prefix = L"[405] Studio: the session's heartbeat could not be written: ";
    bool reported = false;
    // Polls up to 400 times with 10 ms sleeps, so it gives up after roughly four seconds.
    for (int i = 0; i < 400 && !reported; ++i) {
        for (const SLoggedRow& row : m_shell.Rows())
            reported = reported || Text(row).starts_with(prefix);
        if (!reported)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The lock stays held after the first report so that further heartbeats can fail too;
    // otherwise a count of one would prove nothing about repeats.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Released before the assertion, since a failing ASSERT leaves the test at once and the lock
    // would stay held.
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    ASSERT_TRUE(reported);
    std::size_t count = 0;
    for (const SLoggedRow& row : m_shell.Rows()) {
        if (Text(row).starts_with(prefix)) {
            ++count;
            EXPECT_EQ(row.level, CKezDbServerBase::kLogError);
        }
    }
    EXPECT_EQ(count, 1u) << "one row for the whole run of failures";
}

} // namespace
