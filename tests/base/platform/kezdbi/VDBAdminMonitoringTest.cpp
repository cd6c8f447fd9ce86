#include "RqlServerFixture.h"

#include "base/platform/engineapi/EngineCallKind.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kez::engine::EEngineCall;
using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr std::uint16_t kImage = 49;

class VDBAdminMonitoringTest : public kez::test::RqlServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RqlServerFixture::SetUp());
        ASSERT_TRUE(m_admin.GetEngineSession(m_engine, m_session));
        m_data = m_admin.GetUuidFolder("/data/");
        ASSERT_FALSE(m_data.IsNull());
    }

    CUUID AddFile(const CUUID& folder, const std::string& name, std::uint64_t checksum)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kImage;
        file.size = 10;
        file.checksum = CCRC64(checksum);
        std::vector<CUUID> uuids;
        DBERROR error;
        EXPECT_TRUE(m_engine->AddFiles(m_session, folder, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }

    static const CVDBAdmin::FUNCTION_COUNTER& Of(const CVDBAdmin::MONITORING_DATA& data, EEngineCall kind)
    {
        return data.Functions.at(static_cast<std::size_t>(kind) - 1);
    }

    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_session = 0;
    CUUID m_data;
};

TEST_F(VDBAdminMonitoringTest, MonitoringDataCountTheServersCallsAndThoseOfOneSession)
{
    CVDBAdmin admin(&m_admin);
    CVDBAdmin::MONITORING_DATA all{};
    ASSERT_TRUE(admin.GetMonitoringData(all, 0)) << Describe(m_admin);
    EXPECT_GE(all.Logins, 2);
    EXPECT_EQ(all.ActiveSessions, 2);
    EXPECT_GT(all.UsedFileHandles, 0);
    EXPECT_EQ(all.LockedFiles, 0);
    EXPECT_EQ(all.CurrentlyOpenedFiles, 0);
    ASSERT_EQ(all.Functions.size(), kez::engine::EngineCallKindCount());
    for (std::size_t i = 0; i < all.Functions.size(); ++i) {
        const CVDBAdmin::FUNCTION_COUNTER& f = all.Functions[i];
        EXPECT_EQ(f.id, i + 1);
        EXPECT_EQ(f.cCalls, f.tCalls);
        EXPECT_EQ(f.cReturns, f.tReturns);
        EXPECT_LE(f.tReturns, f.tCalls);
    }

    // Jane opens a file; her session's counters hold her calls alone.
    const CUUID file = AddFile(m_data, "a.png", 5);
    CVDBFile opened(&m_jane);
    ASSERT_EQ(opened.Open(file, CVDBFile::eOpenRead, 0, nullptr, 0), 0) << opened.GetLastErrorDetail().GetText();
    CVDBAdmin::MONITORING_DATA hers{};
    ASSERT_TRUE(admin.GetMonitoringData(hers, m_jane.GetSessionID())) << Describe(m_admin);
    EXPECT_EQ(hers.FilesOpened, all.FilesOpened + 1);
    EXPECT_EQ(Of(hers, EEngineCall::getUnits).cCalls, 1u);
    EXPECT_EQ(Of(hers, EEngineCall::getUnits).cReturns, 1u);
    EXPECT_EQ(Of(hers, EEngineCall::getMonitoringData).cCalls, 0u);
    EXPECT_GT(Of(hers, EEngineCall::getMonitoringData).tCalls, 0u);

    struct SRefusal
    {
        const char* what;
        CKezDbI* session;
        int target;
        int code;
    };
    const std::vector<SRefusal> refusals = {
        {"a plain user", &m_jane, 0, EngineError::errAccessDenied},
        {"an unknown session", &m_admin, 424242, EngineError::errInvalidArgument},
    };
    for (const SRefusal& r : refusals) {
        SCOPED_TRACE(r.what);
        CVDBAdmin::MONITORING_DATA data{};
        data.Logins = -7;
        EXPECT_FALSE(CVDBAdmin(r.session).GetMonitoringData(data, r.target));
        EXPECT_EQ(r.session->GetLastError(), r.code) << Describe(*r.session);
        EXPECT_EQ(data.Logins, -7);
        EXPECT_TRUE(data.Functions.empty());
    }
}

TEST_F(VDBAdminMonitoringTest, NextDuplicateWalksTheChecksumsStoredTwiceInAscendingOrder)
{
    AddFile(m_data, "a1.png", 0x900);
    AddFile(m_data, "a2.png", 0x900);
    AddFile(m_data, "b1.png", 0x30);
    AddFile(m_data, "b2.png", 0x30);
    AddFile(m_data, "single.png", 0x40);

    CVDBAdmin admin(&m_jane);
    CCRC64 checksum;
    std::vector<std::uint64_t> walked;
    int result = 0;
    while ((result = admin.GetNextDuplicate(kImage, checksum)) > 0 && walked.size() < 5)
        walked.push_back(checksum.ToUInt64());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(walked, (std::vector<std::uint64_t>{0x30, 0x900}));
    EXPECT_EQ(checksum.ToUInt64(), 0x900u);

    EXPECT_LT(admin.GetNextDuplicate(1, checksum), 0);
    EXPECT_EQ(m_jane.GetLastError(), EngineError::errInvalidArgument);
}

TEST_F(VDBAdminMonitoringTest, HostFoldersFollowOneAnotherToTheEnd)
{
    const CUUID second = m_admin.AddFolder(m_data, "second");
    ASSERT_FALSE(second.IsNull()) << Describe(m_admin);
    const CUUID file = AddFile(m_data, "linked.png", 3);
    ASSERT_TRUE(m_admin.WriteFolderLinkEx(file, second, "linked.png")) << Describe(m_admin);

    CVDBFile db(&m_admin);
    CUUID folder;
    EXPECT_FALSE(db.GetNextHostFolder(folder));
    ASSERT_EQ(db.Open(file, CVDBFile::eOpenRead, 0, nullptr, 0), 0) << db.GetLastErrorDetail().GetText();
    std::vector<CUUID> hosts;
    while (db.GetNextHostFolder(folder) && hosts.size() < 4)
        hosts.push_back(folder);
    EXPECT_EQ(hosts, (std::vector<CUUID>{m_data, second}));
    // From a folder given, its next; a folder that does not list it has none.
    folder = m_data;
    EXPECT_TRUE(db.GetNextHostFolder(folder));
    EXPECT_EQ(folder, second);
    CUUID unknown("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    EXPECT_FALSE(db.GetNextHostFolder(unknown));
    EXPECT_EQ(db.Close(nullptr, false), 0);
}

} // namespace
