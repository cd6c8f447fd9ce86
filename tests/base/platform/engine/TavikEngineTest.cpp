// The Tavik tables on the server side: in every server's catalogue, added to older servers.

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/TavikTables.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

class TavikEngineTest : public kez::test::EngineFixture
{
protected:
    TavikEngineTest() : EngineFixture("Tavik") {}

    RqlResult Rql(const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        EXPECT_TRUE(Engine().ExecuteRql(m_admin, statement, result, error))
            << statement << ": " << TestServerRoot::Describe(error);
        return result;
    }

    // Statements straight on the server's database, beside the engine.
    void RunSql(const std::vector<std::string>& statements)
    {
        SqliteStore store;
        StoreError error;
        ASSERT_TRUE(
            store.Open((ServerFolder() / NamingService::kDatabaseFile).string(), EOpenMode::openExisting, error))
            << error.message;
        auto transaction = store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(store.GetDialect());
        for (const std::string& statement : statements)
            ASSERT_TRUE(sql.Run(*transaction, statement, {}, error)) << statement << ": " << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    void Reopen()
    {
        m_engine.reset();
        ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    }

    // Every Tavik table answers SELECT * with the columns of its definition.
    void ExpectTavikTables()
    {
        for (const CatalogueTable& table : kez::tavik::Tables()) {
            SCOPED_TRACE(table.name);
            const RqlResult result = Rql("SELECT * FROM [" + table.name + "]");
            ASSERT_EQ(result.columns.size(), table.columns.size());
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                EXPECT_EQ(result.columns[i].uuid, table.columns[i].uuid);
                EXPECT_EQ(result.columns[i].name, table.columns[i].name);
                EXPECT_EQ(result.columns[i].type, table.columns[i].type);
                EXPECT_EQ(result.columns[i].tableUuid, table.uuid);
            }
        }
    }
};

TEST_F(TavikEngineTest, ANewServerHoldsTheTavikTables)
{
    ASSERT_NO_FATAL_FAILURE(ExpectTavikTables());
    const std::string row = kez::tavik::RowUuidOfKind(7).ToString();
    Rql("RQL REP #0#, '', {" + row + "} $ INSERT [KindID], Name INTO [tvk_ElementKind] VALUES (7, 'Voice')");
    const RqlResult kinds = Rql("SELECT [KindID], Name FROM [tvk_ElementKind]");
    ASSERT_EQ(kinds.rows.size(), 1u);
    EXPECT_EQ(kinds.rows[0].rowUuids[0], kez::tavik::RowUuidOfKind(7));
}

// A server made before the Tavik tables: they are added when it is opened, its other rows kept.
TEST_F(TavikEngineTest, AnOlderServerGetsTheTavikTablesWhenOpened)
{
    Rql("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (1,2,'kept')");
    m_engine.reset();
    std::vector<std::string> drop;
    for (const CatalogueTable& table : kez::tavik::Tables()) {
        drop.push_back("DROP TABLE \"" + table.name + "\"");
        drop.push_back("DELETE FROM rql_columns WHERE table_uuid = (SELECT table_uuid FROM rql_tables WHERE name = '" +
                       table.name + "')");
        drop.push_back("DELETE FROM rql_tables WHERE name = '" + table.name + "'");
    }
    ASSERT_NO_FATAL_FAILURE(RunSql(drop));
    ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    ASSERT_NO_FATAL_FAILURE(ExpectTavikTables());
    EXPECT_EQ(Rql("SELECT [Value] FROM [kez_VRStudio_Setup]").rows.size(), 1u);
    Rql("INSERT [SessionID],LockedAt INTO [tvk_Lock] VALUES (5,#100#)");
    // Opened again, nothing is added twice and the rows stay.
    ASSERT_NO_FATAL_FAILURE(Reopen());
    ASSERT_NO_FATAL_FAILURE(ExpectTavikTables());
    EXPECT_EQ(Rql("SELECT [SessionID] FROM [tvk_Lock]").rows.size(), 1u);
}

// A table of a Tavik name the catalogue does not describe is not taken over: the open fails.
TEST_F(TavikEngineTest, AnUndescribedTableOfATavikNameStopsTheOpen)
{
    m_engine.reset();
    ASSERT_NO_FATAL_FAILURE(
        RunSql({"DROP TABLE \"tvk_Lock\"",
                "DELETE FROM rql_columns WHERE table_uuid = (SELECT table_uuid FROM rql_tables "
                "WHERE name = 'tvk_Lock')",
                "DELETE FROM rql_tables WHERE name = 'tvk_Lock'", "CREATE TABLE \"tvk_Lock\" (other INTEGER)"}));
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    EXPECT_FALSE(kez::rpc::EngineConnector::Connect("LOCALHOST", ServerName(), kPort, engine, error));
    EXPECT_NE(TestServerRoot::Describe(error).find("tvk_Lock"), std::string::npos) << TestServerRoot::Describe(error);
}

} // namespace
