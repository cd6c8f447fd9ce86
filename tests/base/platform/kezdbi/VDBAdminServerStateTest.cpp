#include "RqlServerFixture.h"

#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBAdmin.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr std::uint16_t kVDBAdminServerStateImage = 49;

class VDBAdminServerStateTest : public kez::test::RqlServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RqlServerFixture::SetUp());
        ASSERT_TRUE(m_admin.GetEngineSession(m_engine, m_session));
        m_data = m_admin.GetUuidFolder("/data/");
        ASSERT_FALSE(m_data.IsNull());
    }

    void AddFile(const CUUID& folder, const std::string& name, std::uint64_t size)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kVDBAdminServerStateImage;
        file.size = size;
        file.checksum = CCRC64(size);
        std::vector<CUUID> uuids;
        DBERROR error;
        ASSERT_TRUE(m_engine->AddFiles(m_session, folder, {file}, uuids, error)) << error.GetText();
    }

    std::shared_ptr<IServerEngine> m_engine;
    SessionId m_session = 0;
    CUUID m_data;
};

TEST_F(VDBAdminServerStateTest, MonitoringDataFillTheRecordOfSeventyTwoBytes)
{
    AddFile(m_data, "a.png", 10);
    AddFile(m_data, "b.png", 10);
    DBERROR error;
    ASSERT_TRUE(m_engine->SetDiskLimit(m_session, 3, error)) << error.GetText();

    // Every operator reads them; the bytes the record does not use stay zero.
    CVDBAdmin::MONITORING_DATA_EX data;
    std::memset(&data, 0, sizeof data);
    data.RestartNecessary = 1;
    data.Deadlocks = 9;
    ASSERT_TRUE(CVDBAdmin(&m_jane).GetMonitoringDataEx(&data)) << Describe(m_jane);
    EXPECT_EQ(data.RestartRecommended, 0);
    EXPECT_EQ(data.RestartNecessary, 0);
    EXPECT_EQ(data.ActiveSessions, 2);
    EXPECT_EQ(data.Deadlocks, 0);
    EXPECT_EQ(data.FileOpens, 0);
    EXPECT_EQ(data.Files, 2);
    EXPECT_EQ(data.FilesInMemory, 0);
    EXPECT_EQ(data.DiskLimitMB, 3);
    EXPECT_GT(data.DiskTotalMB, 0);
    EXPECT_LE(data.DiskFreeGrossMB, data.DiskTotalMB);
    EXPECT_EQ(data.DiskFreeMB, std::max(0, data.DiskFreeGrossMB - 3));
    EXPECT_GT(data.MemoryTotalMB, 0);
    EXPECT_LE(data.MemoryFreeMB, data.MemoryTotalMB);
    EXPECT_GE(data.MemoryUsedPercent, 0);
    EXPECT_LE(data.MemoryUsedPercent, 100);
    EXPECT_GT(data.Calls, 0u);

    // No record, or a session that is not logged in: false, and nothing written.
    EXPECT_FALSE(CVDBAdmin(&m_jane).GetMonitoringDataEx(nullptr));
    EXPECT_EQ(m_jane.GetLastError(), EngineError::errInvalidArgument);
    CKezDbI anonymous;
    ASSERT_TRUE(anonymous.openServer(&m_admin));
    CVDBAdmin::MONITORING_DATA_EX untouched{};
    untouched.Files = 77;
    EXPECT_FALSE(CVDBAdmin(&anonymous).GetMonitoringDataEx(&untouched));
    EXPECT_EQ(untouched.Files, 77);
}

TEST_F(VDBAdminServerStateTest, TotalsCountObjectsOfATypeAndTheirSizeInKibRoundedUp)
{
    const CUUID shots = m_admin.AddFolder(m_data, "shots");
    ASSERT_FALSE(shots.IsNull()) << Describe(m_admin);
    AddFile(shots, "a.png", 1000);
    AddFile(shots, "b.png", 1500);

    struct SCase
    {
        int type;
        int files;
        std::uint32_t kib;
    };
    const std::vector<SCase> cases = {
        {1, 1, 0},                         // "shots"
        {2, 1, 0},                         // "/data"
        {kVDBAdminServerStateImage, 2, 3}, // 2500 bytes
        {50, 0, 0},
        {0, 4, 3},
    };
    const CVDBAdmin admin(&m_jane);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.type);
        int inMemory = -5;
        EXPECT_EQ(admin.GetTotalFiles(c.type, &inMemory), c.files) << Describe(m_jane);
        EXPECT_EQ(inMemory, 0);
        EXPECT_EQ(admin.GetTotalFileSize(c.type), c.kib);
    }
    EXPECT_EQ(admin.GetTotalFiles(-3), -1);
    CKezDbI closed;
    EXPECT_EQ(CVDBAdmin(&closed).GetTotalFiles(kVDBAdminServerStateImage), -1);
    EXPECT_EQ(CVDBAdmin(&closed).GetTotalFileSize(kVDBAdminServerStateImage), CVDBAdmin::kTotalFileSizeFailed);
}

TEST_F(VDBAdminServerStateTest, ServerChecksumsMarkEveryFailureInTheDetail)
{
    EXPECT_TRUE(m_admin.Supports(CKezDbI::eFeatureServerChecksum));
    AddFile(m_data, "a.png", 10);

    struct SCase
    {
        const char* who;
        const CKezDbI* session;
        int request;
        bool obtained;
    };
    CKezDbI closed;
    const std::vector<SCase> cases = {
        {"administrator, total", &m_admin, 0, true},
        {"administrator, file data", &m_admin, 48, true},
        {"administrator, unknown request", &m_admin, 1, false},
        {"plain user", &m_jane, 0, false},
        {"closed session", &closed, 16, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.who);
        // A failure left behind by an earlier call does not read as this call's.
        c.session->SetLastError(DBERROR(EngineError::errCantOpenRead, EngineError::ObjectMissing(), "earlier"));
        const CCRC64 checksum = CVDBAdmin(c.session).GetServerChecksum(c.request);
        const DBERROR error = c.session->GetLastErrorDetail();
        EXPECT_EQ(checksum.IsNull(), !c.obtained);
        EXPECT_EQ(error.GetDetail().IsZero(), c.obtained) << Describe(*c.session);
        EXPECT_EQ(error.IsError(), !c.obtained);
        if (!c.obtained) {
            EXPECT_NE(error.GetText(), "earlier");
        }
    }
    EXPECT_EQ(CVDBAdmin(&m_jane).GetServerChecksum(0), CCRC64());
    EXPECT_EQ(m_jane.GetLastError(), EngineError::errAccessDenied);
}

TEST_F(VDBAdminServerStateTest, AStandaloneServerHasNoPartnerAndAnOpenClusterStateOfZero)
{
    for (CKezDbI* session : {&m_admin, &m_jane}) {
        SCOPED_TRACE(session->GetUser().GetName());
        EXPECT_TRUE(session->FillServerDeployInfo()) << Describe(*session);
        const CVDBConstants::CLUSTER_STATE state = session->ClusterState();
        EXPECT_EQ(state.firstRole, 0);
        EXPECT_EQ(state.secondRole, 0);
        EXPECT_EQ(state.linkState, -1);
        const CKezDbI::SDeployPartnerInfo partner = session->GetDeployPartnerInfo();
        EXPECT_TRUE(partner.host.empty());
        EXPECT_TRUE(partner.serverName.empty());
        EXPECT_FALSE(session->IsDeployMainServer());
        EXPECT_FALSE(session->IsDeployReplicationServer());
        EXPECT_FALSE(session->IsDeployPartner(&m_admin));
        EXPECT_FALSE(session->IsDeployPartner(&m_jane));

        const CVDBAdmin admin(session);
        bool main = true;
        bool recovering = true;
        EXPECT_EQ(admin.GetServerState(main, recovering), 0);
        EXPECT_FALSE(main);
        EXPECT_FALSE(recovering);
        EXPECT_FALSE(admin.IsClusterConnected());
        EXPECT_EQ(admin.GetClusterWaitingForSwitchbackStartTime(), 0);
    }

    // A closed session keeps nothing and cannot ask.
    CKezDbI closed;
    EXPECT_FALSE(closed.FillServerDeployInfo());
    EXPECT_EQ(closed.GetLastError(), EngineError::errSessionNotActive);
    EXPECT_TRUE(closed.GetDeployPartnerInfo().host.empty());
    bool main = true;
    bool recovering = true;
    EXPECT_EQ(CVDBAdmin(&closed).GetServerState(main, recovering), -1);
    EXPECT_FALSE(main);
    EXPECT_FALSE(recovering);
}

} // namespace
