#pragma once

#include "base/abstractdata/RowLog.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/RegisteredServerLookup.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "support/TestServerRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kez::test::servers {

using namespace std::chrono_literals;

constexpr const char* kServer = "Studio";
using kez::test::kAdminPassword;
using kez::test::kPort;
inline const std::wstring kAdminPasswordWide(kAdminPassword,
                                             kAdminPassword + std::char_traits<char>::length(kAdminPassword));
constexpr std::uint32_t kLoginMask = 0x43F;
inline const DBVERSION kAppVersion{4, 2, 0, 17, false};

struct SLoggedRow
{
    std::wstring cause;
    unsigned int level = 0;
    std::wstring server;
    unsigned int thread = 0;
};

// The application side: records log rows (and deletes them, as the main window does).
class FakeShell : public IServerConnectionShell
{
public:
    FakeShell() { m_previous = KezServers::SetServerConnectionShell(this); }
    ~FakeShell() override { KezServers::SetServerConnectionShell(m_previous); }

    bool SendLogRowToMainFrame(CRowLog* row) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_rows.push_back({row->GetCause(), row->GetEventLevel(), row->GetServer(), row->GetThread()});
        }
        m_signal.notify_all();
        delete row;
        return true;
    }
    DBVERSION GetApplicationVersion() const override { return kAppVersion; }

    std::vector<SLoggedRow> Rows()
    {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_rows.clear();
    }
    bool WaitForCause(const std::wstring& cause, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] {
            for (const SLoggedRow& row : m_rows) {
                if (row.cause == cause)
                    return true;
            }
            return false;
        });
    }

private:
    IServerConnectionShell* m_previous = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<SLoggedRow> m_rows;
};

// The server registry as the connections see it.
class FakeRegistry : public IRegisteredServerLookup
{
public:
    FakeRegistry() { m_previous = KezServers::SetRegisteredServerLookup(this); }
    ~FakeRegistry() override { KezServers::SetRegisteredServerLookup(m_previous); }

    CKezDbServer* GetRegisteredServerByName(const std::wstring& fullName) const override
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_servers.find(fullName);
        return it != m_servers.end() ? it->second : nullptr;
    }
    void Set(const std::wstring& fullName, CKezDbServer* server)
    {
        std::lock_guard lock(m_mutex);
        m_servers[fullName] = server;
    }

private:
    IRegisteredServerLookup* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::map<std::wstring, CKezDbServer*> m_servers;
};

// A login connection as the login makes it: no name yet, opened afterwards.
inline std::unique_ptr<CKezDbServer> MakeLoginConnection()
{
    return std::make_unique<CKezDbServer>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                          static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
}

inline std::unique_ptr<CKezDbServerBase> MakePoolSession()
{
    return std::make_unique<CKezDbServerBase>(L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
                                              CKezDbI::eReceiveNone, L"NULL", 15000, true);
}

// An embedded server "Studio" in a naming root of the test's own.
// Records each record with the thread it came on.
template <class TReceiver, class TRecord> class Recorder : public TReceiver
{
public:
    void OnNotification(const TRecord& record) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_records.push_back(record);
            m_threads.push_back(std::this_thread::get_id());
        }
        m_signal.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_signal.wait_for(lock, timeout, [&] { return m_records.size() >= count; });
    }
    std::vector<TRecord> Records()
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<TRecord> m_records;
    std::vector<std::thread::id> m_threads;
};

class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServer, kPort, kAdminPassword}, error))
            << error.GetText();
    }
    void TearDown() override {}

    std::unique_ptr<CKezDbServer> LoggedInConnection()
    {
        auto connection = MakeLoginConnection();
        EXPECT_TRUE(connection->OpenServerAny(L"Studio", L"localhost", kPort)) << connection->GetLastErrorStr();
        EXPECT_TRUE(connection->DoLogin(L"Administrator", kAdminPasswordWide));
        return connection;
    }

    FakeShell m_shell;
    FakeRegistry m_registry;
    kez::test::TestServerRoot m_root{"naming"};
};

// The application's two pools of sessions, installed while the object lives.
class FakePools : public ISessionPools
{
public:
    FakePools(std::uint32_t executeMaximum, std::uint32_t workMaximum)
        : m_execute(executeMaximum, false, L"Kez execute"), m_work(workMaximum, false, L"Kez work")
    {
        m_previous = KezServers::SetSessionPools(this);
    }
    ~FakePools() override { KezServers::SetSessionPools(m_previous); }
    FakePools(const FakePools&) = delete;
    FakePools& operator=(const FakePools&) = delete;

    CVExecuteSessions* GetExecuteSessions() const override { return &m_execute; }
    CVExecuteSessions* GetWorkSessions() const override { return &m_work; }

    mutable CVExecuteSessions m_execute;
    mutable CVExecuteSessions m_work;

private:
    ISessionPools* m_previous = nullptr;
};

// Sets an option of the current set for one test and puts the old value back.
template <class TSet, class T> class ScopedOption
{
public:
    ScopedOption(TSet* set, unsigned int id, const T& value) : m_set(set), m_id(id)
    {
        m_old = set->template GetValue<T>(id);
        set->template SetOptionValue<T>(id, value);
    }
    ~ScopedOption() { m_set->template SetOptionValue<T>(m_id, m_old); }

private:
    TSet* m_set;
    unsigned int m_id;
    T m_old{};
};

} // namespace kez::test::servers
