#include "base/platform/engine/EngineErrorText.h"
#include "base/platform/engine/core/EngineSchema.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/RqlResult.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kez::engine;
using namespace std::chrono_literals;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr const char* kNewServerContentServer = "Fresh";

class NewServerContentTest : public kez::test::EngineFixture
{
protected:
    NewServerContentTest() : EngineFixture(kNewServerContentServer, "fresh server test", "fresh") {}

    void SetUp() override
    {
        m_before = CTimeVQZA::Now().GetTime();
        ASSERT_NO_FATAL_FAILURE(MakeServer());
        m_after = CTimeVQZA::Now().GetTime();
        ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    }

    RqlResult Run(const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        EXPECT_TRUE(m_engine->ExecuteRql(m_admin, statement, result, error)) << statement << ": " << Describe(error);
        return result;
    }

    std::int64_t m_before = 0;
    std::int64_t m_after = 0;
};

TEST_F(NewServerContentTest, ObjectTypesAreFoldersProjectsAndTheStandardFileTypes)
{
    std::vector<ObjectTypeRecord> types;
    DBERROR error;
    ASSERT_TRUE(m_engine->GetObjectTypes(m_admin, types, error)) << Describe(error);
    const std::vector<ObjectTypeRecord> expected = {
        {1, "Folder"},
        {2, "Project"},
        {47, "MATERIAL"},
        {48, "SCENE"},
        {49, "IMAGE"},
        {50, "GEOM"},
        {51, "FONT"},
        {148, "BASE_FONT"},
        {167, "SHARED_MEMORY_MAP"},
        {195, "AUDIO_CLIP"},
        {212, "MATERIAL_ADVANCED"},
        {248, "VIDEO_CLIP"},
        {256, "SUBSTANCE"},
        {274, "MATERIAL_DEFINITION"},
        {314, "FUSION_SHADER"},
    };
    EXPECT_EQ(types, expected);
    // The other ids up to 7 are no types.
    for (const ObjectTypeRecord& type : types)
        EXPECT_TRUE(type.id <= 2 || type.id > 7) << type.name;
}

TEST_F(NewServerContentTest, JournalBackupTaskIsFoundByItsTaskId)
{
    const std::string taskId = EngineSchema::kJournalBackupTaskId;
    const RqlResult result = Run("SELECT StartDateTime, Interval, ModificationDate FROM [sys_Scheduler_Task] "
                                 "WHERE TaskID = {" +
                                 taskId + "}");
    ASSERT_EQ(result.rows.size(), 1u);
    ASSERT_EQ(result.columns.size(), 3u);
    const RqlResult::SRow& row = result.rows[0];
    EXPECT_EQ(result.FieldRowUuid(0, 0), CUUID(taskId.c_str()));

    const std::int64_t start = row.values[0].AsTime().GetTime();
    EXPECT_EQ(start % 86400, 0) << "first due at a midnight";
    EXPECT_GT(start, m_before);
    EXPECT_LE(start, m_after + 86400);
    EXPECT_EQ(row.values[1].AsInt64(), EngineSchema::kJournalBackupInterval);
    const std::int64_t modified = row.values[2].AsTime().GetTime();
    EXPECT_GE(modified, m_before);
    EXPECT_LE(modified, m_after);
}

TEST_F(NewServerContentTest, JournalBackupTaskIsACompleteRow)
{
    const std::string taskId = EngineSchema::kJournalBackupTaskId;
    const RqlResult result = Run("RQL GET {" + taskId + "}");
    ASSERT_EQ(result.rows.size(), 1u);
    const auto column = [&](const std::string& name) -> const StoreValue& {
        for (std::size_t i = 0; i < result.columns.size(); ++i) {
            if (result.columns[i].name == name)
                return result.rows[0].values[i];
        }
        ADD_FAILURE() << "no column " << name;
        static const StoreValue none;
        return none;
    };
    EXPECT_EQ(column("TaskID").AsUuid(), CUUID(taskId.c_str()));
    EXPECT_TRUE(column("EndDateTime").IsNull()) << "recurs without end";
    EXPECT_EQ(column("Name").AsText(), EngineSchema::kJournalBackupTaskName);
    EXPECT_EQ(column("Paused").AsInt64(), 0);
    EXPECT_EQ(column("OwnerID").AsInt64(), 1);
    EXPECT_EQ(column("CreationDate").AsTime().GetTime(), column("ModificationDate").AsTime().GetTime());
}

// What the journal window writes back: start time, interval and modification date, each by
// RQL SET on the task row.
TEST_F(NewServerContentTest, JournalBackupTaskTakesTheConsolesWrites)
{
    const std::string taskId = EngineSchema::kJournalBackupTaskId;
    const std::string select = "SELECT StartDateTime, Interval, ModificationDate FROM [sys_Scheduler_Task] "
                               "WHERE TaskID = {" +
                               taskId + "}";
    const RqlResult before = Run(select);
    ASSERT_EQ(before.rows.size(), 1u);
    const std::string row = "}.{" + taskId + "} = ";
    Run("RQL SET {" + before.columns[0].uuid.ToString() + row + "#1700000000#");
    Run("RQL SET {" + before.columns[1].uuid.ToString() + row + "3600");
    Run("RQL SET {" + before.columns[2].uuid.ToString() + row + "#1700000100#");
    const RqlResult after = Run(select);
    ASSERT_EQ(after.rows.size(), 1u);
    EXPECT_EQ(after.rows[0].values[0].AsTime().GetTime(), 1700000000);
    EXPECT_EQ(after.rows[0].values[1].AsInt64(), 3600);
    EXPECT_EQ(after.rows[0].values[2].AsTime().GetTime(), 1700000100);
}

} // namespace
