#pragma once

#include "base/serverdata/OpenArchiveTables.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace kez::test::serverdata {

// Open archives as the tests make them, installed while the object lives.
class FakeOpenArchives : public IOpenArchiveTables
{
public:
    FakeOpenArchives() { m_previous = KezServerData::SetOpenArchiveTables(this); }
    ~FakeOpenArchives() override { KezServerData::SetOpenArchiveTables(m_previous); }
    FakeOpenArchives(const FakeOpenArchives&) = delete;
    FakeOpenArchives& operator=(const FakeOpenArchives&) = delete;

    bool FindArchive(std::uint16_t handle, SOpenArchiveTables& tables) const override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_archives.find(handle);
        if (found == m_archives.end())
            return false;
        tables = found->second;
        return true;
    }
    void Open(std::uint16_t handle, SOpenArchiveTables tables)
    {
        std::lock_guard lock(m_mutex);
        m_archives[handle] = std::move(tables);
    }
    void Close(std::uint16_t handle)
    {
        std::lock_guard lock(m_mutex);
        m_archives.erase(handle);
    }

private:
    const IOpenArchiveTables* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::map<std::uint16_t, SOpenArchiveTables> m_archives;
};

} // namespace kez::test::serverdata

#include "base/abstractdata/RowUserTablesGeneric.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/win/NameResolutionTable.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/ServersTestSupport.h"
#include "base/utilities/LightLock.h"
#include "base/utilities/ProgramConstants.h"
#include "base/utilities/TextConversion.h"

#include <memory>
#include <string>
#include <vector>

namespace kez::test::serverdata {

// The embedded server "Studio", logged in as the administrator, registered in the server list
// and with the application's session pools, so caches of its id borrow sessions.
class ServerCachesFixture : public kez::test::servers::ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        const std::string computer = kez::utils::ToUtf8(GetLocalComputerName());
        m_previousResolver = kez::win::NameResolution::Install(
            std::make_shared<kez::win::NameResolutionTable>(std::vector<kez::win::NameResolutionTable::SHost>{
                {"localhost", {"127.0.0.1"}, {}}, {computer, {"10.1.2.99"}, {}}}));
        ClearTable();
        m_server = LoggedInConnection();
        m_id = CKezDbServers::GetInstance()->RegisterServer(m_server.get());
        ASSERT_NE(m_id, 0);
        m_pools = std::make_unique<kez::test::servers::FakePools>(4, 4);
    }
    void TearDown() override
    {
        m_pools.reset();
        CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(m_server.get()));
        m_server.reset();
        CKezDbServers::Instance(CKezDbServers::eDelete);
        ClearTable();
        kez::win::NameResolution::Install(m_previousResolver);
        ServerFixture::TearDown();
    }

    static void ClearTable()
    {
        CVLightLockGuard guard(CKezDbServers::GetLock());
        CKezDbServers::GetTable().Clear();
    }

    // Runs a statement on the administrator's connection; the rows it delivered.
    CVDBResult Run(const std::string& statement, CVDBResultInfo* info = nullptr)
    {
        CVDBEngine engine(m_server.get());
        CVDBResult result;
        EXPECT_NE(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), -1)
            << statement << ": " << engine.GetLastErrorLocal().GetText();
        if (info)
            *info = engine.GetDBResultInfo();
        return result;
    }

    // Inserts a row of the table; its row UUID, read back with where (a WHERE clause).
    CUUID Insert(const CRowUserTablesGeneric& row, const std::vector<SUserTableColumnValue>& values,
                 const std::string& where)
    {
        std::string statement;
        EXPECT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(statement, row.GetTableDescription(), values));
        Run(statement);
        const std::string table = kez::utils::ToUtf8(row.GetTableDescription().m_strName);
        const CVDBResult result = Run("SELECT * FROM [" + table + "] WHERE " + where);
        EXPECT_EQ(result.size(), 1u) << where;
        return result.empty() || result.front().empty() ? CUUID() : result.front().front().GetUUIDRow();
    }

    static std::string Text(const std::string& text) { return "'" + text + "'"; }
    static std::string Uuid(const CUUID& uuid) { return uuid.ToFullString(); }

    std::shared_ptr<kez::win::INameResolver> m_previousResolver;
    std::unique_ptr<CKezDbServer> m_server;
    std::uint16_t m_id = 0;
    std::unique_ptr<kez::test::servers::FakePools> m_pools;
};

} // namespace kez::test::serverdata

#include "base/serverdata/ServerDataLog.h"

namespace kez::test::serverdata {

// The events-log rows of the server data, kept while the object lives.
class RecordingServerDataLog : public IServerDataLog
{
public:
    RecordingServerDataLog() { m_previous = KezServerData::SetServerDataLog(this); }
    ~RecordingServerDataLog() override { KezServerData::SetServerDataLog(m_previous); }
    RecordingServerDataLog(const RecordingServerDataLog&) = delete;
    RecordingServerDataLog& operator=(const RecordingServerDataLog&) = delete;

    void LogMessage(unsigned int kind, const std::wstring& text) override
    {
        std::lock_guard lock(m_mutex);
        m_rows.emplace_back(kind, text);
    }
    std::vector<std::pair<unsigned int, std::wstring>> Rows()
    {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }

private:
    IServerDataLog* m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<std::pair<unsigned int, std::wstring>> m_rows;
};

} // namespace kez::test::serverdata
