#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VDBField.h"

#include "RqlServerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using DBERROR = CVDBConstants::DBERROR;

constexpr const char* kGroups = "sys_AddOn_Template_GroupInfo";
const CUUID kGroupsTable("D5C8DED3-6936-426A-B977F1C7A9AC4793");
const CUUID kGroupSortIdColumn("64C1D2B4-5CBE-4322-85B771A0F542B54B");
const CUUID kSettingsUserIdColumn("7D1ABEF6-7EC7-4307-9D01C3CE27F0814D");
const CUUID kSettingsValueColumn("88643C16-8D63-40CB-9B176FF4AA9F2B0A");
const CUUID kNews("11111111-2222-3333-444455556666AAAA");
const CUUID kSport("11111111-2222-3333-444455556666BBBB");

constexpr int errAccessDenied = -32752;
constexpr int errRQLEngineError = -32668;

class VDBEngineTest : public kez::test::RqlServerFixture
{
protected:
    // Runs a statement in pattern A on the administrator's session.
    int Run(const std::string& statement, CVDBResult* rows = nullptr, const CKezDbI* session = nullptr)
    {
        CVDBEngine engine(session ? session : &m_admin);
        CVDBResult result;
        const int answer = engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result);
        if (rows != nullptr)
            *rows = result;
        return answer;
    }

    void InsertGroups()
    {
        ASSERT_EQ(Run("INSERT [GroupID],GroupName,GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] VALUES ({" +
                      kNews.ToString() + "},'News',3,NULL)"),
                  1)
            << Describe(m_admin);
        ASSERT_EQ(Run("INSERT [GroupID],GroupName,GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] VALUES ({" +
                      kSport.ToString() + "},'Football',7,{" + kNews.ToString() + "})"),
                  1)
            << Describe(m_admin);
    }

    // A statement run on a session, with the answer it gets: 1, or -1 for access denied.
    struct SRightsCase
    {
        const char* what;
        const CKezDbI* session;
        std::string statement;
        int answer;
    };
    void ExpectAnswers(const std::vector<SRightsCase>& cases)
    {
        for (const SRightsCase& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Run(c.statement, nullptr, c.session), c.answer) << Describe(*c.session);
            if (c.answer == -1) {
                EXPECT_EQ(c.session->GetLastError(), errAccessDenied);
            }
        }
    }

    static std::vector<std::string> Texts(const CVDBResult& rows, std::size_t field)
    {
        std::vector<std::string> texts;
        for (const CVDBRow& row : rows)
            texts.push_back(row.at(field).GetString() ? row.at(field).GetString() : "<null>");
        return texts;
    }
};

// The statements the row builders write, run against a real server one after the other.
TEST_F(VDBEngineTest, BuiltStatementsRunAsWritten)
{
    InsertGroups();
    CVDBResult rows;

    ASSERT_EQ(Run("INSERT [GroupName],GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] VALUES "
                  "('Late ''extra''',4,NULL)",
                  &rows),
              1)
        << Describe(m_admin);
    EXPECT_TRUE(rows.empty());

    ASSERT_EQ(Run("SELECT [GroupName],GroupSortID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 3", &rows),
              1);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_STREQ(rows[0][0].GetString(), "News");
    EXPECT_EQ(rows[0][1].GetLong(), 3);
    EXPECT_EQ(rows[0][0].GetUUIDRow(), kNews);
    EXPECT_EQ(rows[0].GetEState(), 0);

    ASSERT_EQ(Run("SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE ParentID IS NULL AND GroupName LIKE "
                  "'Late ''extra'''",
                  &rows),
              1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 4u);
    EXPECT_EQ(rows[0][2].GetLong(), 4);
    EXPECT_TRUE(rows[0][3].IsNull());

    ASSERT_EQ(Run("UPDATE [sys_AddOn_Template_GroupInfo] SET GroupName = 'Sport',GroupSortID = -1 WHERE GroupSortID "
                  ">= 7"),
              1);
    ASSERT_EQ(Run("SELECT [GroupName],GroupSortID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupID = {" +
                      kSport.ToString() + "}",
                  &rows),
              1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0][0].GetString(), "Sport");
    EXPECT_EQ(rows[0][1].GetLong(), -1);

    // Sort ids 3, 4 and -1 all differ from 2: every row goes.
    ASSERT_EQ(Run("DELETE FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID <> 2 OR ParentID IS NOT NULL"), 1);
    ASSERT_EQ(Run("SELECT * FROM [sys_AddOn_Template_GroupInfo]", &rows), 1);
    EXPECT_TRUE(rows.empty());
}

TEST_F(VDBEngineTest, SelectStarGivesTheTableColumnsInDefinitionOrder)
{
    struct SCase
    {
        const char* table;
        std::vector<std::string> columns;
    };
    const std::vector<SCase> cases = {
        {kGroups, {"GroupID", "GroupName", "GroupSortID", "ParentID"}},
        {"sys_AddOn_Template",
         {"Name", "SortID", "StageID", "TypeID", "ModifiedBy", "ModifiedAt", "Data", "GroupID", "AdvancedInfo"}},
        {"kez_UserSettings", {"UserID", "Application", "DateTime", "CategoryID", "Value"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.table);
        CVDBEngine engine(&m_admin);
        CVDBResult rows;
        ASSERT_EQ(
            engine.ExecuteRQLStatementAndGetDBResult((std::string("SELECT * FROM [") + c.table + "]").c_str(), rows),
            1);
        const CVDBResultInfo info = engine.GetDBResultInfo();
        ASSERT_EQ(info.size(), c.columns.size());
        EXPECT_FALSE(info.GetIsJoin());
        for (std::size_t i = 0; i < info.size(); ++i) {
            EXPECT_EQ(info[i].GetName(), c.columns[i]);
            EXPECT_STREQ(info[i].GetNameTable(), c.table);
            CVDBColumnDesc column;
            ASSERT_TRUE(engine.GetDBColumnDesc(info[i].GetUUID(), column));
            EXPECT_EQ(column.GetName(), c.columns[i]);
            EXPECT_EQ(column.GetDataType(), info[i].GetDataType());
            EXPECT_EQ(column.GetPosition(), static_cast<int>(i + 1));
        }
    }
}

TEST_F(VDBEngineTest, JoinsNameEachColumnsTable)
{
    const CUUID application("AAAAAAAA-0000-0000-0000000000000001");
    ASSERT_EQ(
        Run("INSERT [ApplicationID],Name INTO [sys_Application] VALUES ({" + application.ToString() + "},'Deploy')"),
        1);
    for (int level : {10, 20})
        ASSERT_EQ(Run("INSERT [ApplicationID],Level,Subject,Description INTO [sys_Alert] VALUES ({" +
                      application.ToString() + "}," + std::to_string(level) + ",'s','d')"),
                  1)
            << Describe(m_admin);
    CVDBEngine engine(&m_admin);
    CVDBResult rows;
    ASSERT_EQ(engine.ExecuteRQLStatementAndGetDBResult(
                  "SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM [sys_Alert], "
                  "[sys_Application] WHERE [sys_Application].[ApplicationID] = [sys_Alert].[ApplicationID]",
                  rows),
              1)
        << Describe(m_admin);
    const CVDBResultInfo info = engine.GetDBResultInfo();
    EXPECT_TRUE(info.GetIsJoin());
    ASSERT_EQ(info.size(), 2u);
    EXPECT_STREQ(info[1].GetNameTable(), "sys_Application");
    // One row per alert.
    EXPECT_EQ(Texts(rows, 1), (std::vector<std::string>{"Deploy", "Deploy"}));
}

// Pattern B: execute, then fetch when a result is pending. A write that found no row leaves a
// failing fetch with detail 4 = 100; one that changed rows leaves nothing to fetch.
TEST_F(VDBEngineTest, ExecuteThenFetch)
{
    InsertGroups();
    const std::string newsField = "{" + kGroupSortIdColumn.ToString() + "}.{" + kNews.ToString() + "}";
    const std::string missingRow = "{" + kGroupSortIdColumn.ToString() + "}.{" + CUUID(77).ToString() + "}";
    struct SCase
    {
        std::string statement;
        bool pending;
        int fetch;   // the answer of GetDBResult when pending
        int detail4; // the session's GetLastError(4) after a failed fetch
    };
    const std::vector<SCase> cases = {
        {"SELECT [GroupName] FROM [sys_AddOn_Template_GroupInfo]", true, 2, 0},
        {"SELECT [GroupName] FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 99", true, 0, 0},
        {"RQL GET " + newsField, true, 1, 0},
        {"RQL SET " + newsField + " = 5", false, 0, 0},
        {"UPDATE [sys_AddOn_Template_GroupInfo] SET GroupSortID = 1 WHERE GroupSortID = 99", true, -1, 100},
        {"DELETE FROM [sys_AddOn_Template_GroupInfo] WHERE GroupName = 'nobody'", true, -1, 100},
        {"RQL SET " + missingRow + " = 5", true, -1, 100},
        {"RQL DEL " + missingRow, true, -1, 100},
        {"RQL GET " + missingRow, true, -1, 100},
        {"RQL DEL " + newsField, false, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.statement);
        m_admin.ClearLastError();
        CVDBEngine engine(&m_admin);
        bool pending = !c.pending;
        ASSERT_NE(engine.ExecuteRQLStatement(c.statement.c_str(), &pending), -1) << Describe(m_admin);
        EXPECT_EQ(pending, c.pending);
        EXPECT_EQ(engine.Proceed(), c.pending);
        if (!c.pending)
            continue;
        CVDBResult rows;
        EXPECT_EQ(engine.GetDBResult(rows, 10, 30000, nullptr, nullptr, false, false), c.fetch);
        EXPECT_EQ(m_admin.GetLastError(4), c.detail4);
        EXPECT_EQ(engine.GetLastErrorLocal()[4], c.detail4);
        EXPECT_FALSE(engine.Proceed());
    }
    // The set took effect before the row went.
    CVDBResult rows;
    EXPECT_EQ(Run("SELECT * FROM [sys_AddOn_Template_GroupInfo]", &rows), 1);
    EXPECT_EQ(Texts(rows, 1), (std::vector<std::string>{"Football"}));
}

TEST_F(VDBEngineTest, ExecuteAndReadAnswersOneOnlyForARunStatement)
{
    InsertGroups();
    struct SCase
    {
        std::string statement;
        int answer;
        std::size_t rows;
        int detail4;
    };
    const std::vector<SCase> cases = {
        {"SELECT * FROM [sys_AddOn_Template_GroupInfo]", 1, 2, 0},
        {"SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 99", 1, 0, 0},
        {"RQL GET {" + kNews.ToString() + "}", 1, 1, 0},
        {"UPDATE [sys_AddOn_Template_GroupInfo] SET GroupSortID = 1 WHERE GroupSortID = 99", -1, 0, 100},
        {"RQL GET {" + CUUID(5).ToString() + "}", -1, 0, 100},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.statement);
        m_admin.ClearLastError();
        CVDBResult rows;
        EXPECT_EQ(Run(c.statement, &rows), c.answer);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(m_admin.GetLastError(4), c.detail4);
    }
    // The whole row of "RQL GET {row}": every column, the first naming the table.
    CVDBEngine engine(&m_admin);
    CVDBResult rows;
    ASSERT_EQ(engine.ExecuteRQLStatementAndGetDBResult(("RQL GET {" + kSport.ToString() + "}").c_str(), rows), 1);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 4u);
    EXPECT_STREQ(engine.GetDBResultInfo()[0].GetNameTable(), kGroups);
    for (const CVDBField& field : rows[0])
        EXPECT_EQ(field.GetUUIDRow(), kSport);
    EXPECT_EQ(CUUID(rows[0][3].GetUUID()), kNews);
}

struct SEnumRecord
{
    std::vector<std::string> names;
    std::uint32_t announced = 0;
    std::size_t stopAfter = 100;
    CVDBEngine* engine = nullptr;
};

bool RecordRow(const CVDBRow* row, void* data)
{
    auto* record = static_cast<SEnumRecord*>(data);
    if (record->names.empty())
        record->announced = record->engine->GetDBResultInfo().GetNoOfDBRows();
    record->names.push_back(row->at(0).GetString());
    return record->names.size() < record->stopAfter;
}

TEST_F(VDBEngineTest, EnumerationCallsBackInOrderUntilFalse)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Run("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (" + std::to_string(i) +
                      ",1,'v" + std::to_string(i) + "')"),
                  1);
    const char* select = "SELECT [Value],StudioID FROM [kez_VRStudio_Setup]";
    CVDBEngine engine(&m_admin);

    SEnumRecord all;
    all.engine = &engine;
    EXPECT_EQ(engine.ExecuteRQLStatementAndEnumDBRow(select, RecordRow, &all), 4);
    EXPECT_EQ(all.names, (std::vector<std::string>{"v0", "v1", "v2", "v3"}));
    EXPECT_EQ(all.announced, 4u);

    SEnumRecord two;
    two.engine = &engine;
    two.stopAfter = 2;
    EXPECT_EQ(engine.ExecuteRQLStatementAndEnumDBRow(select, RecordRow, &two), 2);
    EXPECT_EQ(two.names.size(), 2u);

    // Without a callback: the number of rows.
    EXPECT_EQ(engine.ExecuteRQLStatementAndEnumDBRow(select, nullptr, nullptr), 4);
    EXPECT_EQ(engine.ExecuteRQLStatementAndEnumDBRow("SELECT [Value] FROM [kez_VRStudio_Setup] WHERE StudioID = 9",
                                                     nullptr, nullptr),
              0);

    const auto cancel = [](void*) { return true; };
    SEnumRecord cancelled;
    cancelled.engine = &engine;
    EXPECT_EQ(engine.ExecuteRQLStatementAndEnumDBRow(select, RecordRow, &cancelled, 10, 30000, cancel, nullptr), -1);
    EXPECT_TRUE(cancelled.names.empty());
    EXPECT_EQ(m_admin.GetLastError(4), CVDBEngine::kCancelled);
}

TEST_F(VDBEngineTest, MalformedStatementsFailWithACode)
{
    const std::vector<const char*> statements = {
        nullptr,
        "",
        "SELEC * FROM [sys_Alert]",
        "SELECT * FROM [no_such_table]",
        "SELECT Nope FROM [sys_Alert]",
        "INSERT [GroupName] INTO [sys_AddOn_Template_GroupInfo] VALUES (",
        "SELECT * FROM [sys_Alert] WHERE Level = 'text'",
        "SELECT * FROM [sys_Alert] WHERE Subject = 'unterminated",
        "RQL GET {not-a-uuid}",
        "RQL GET {"
        "11111111-2222-3333-444455556666AAAA"
        "}.{11111111-2222-3333-444455556666AAAA}",
        "UPDATE [sys_Alert] SET Subject = NULL",
        "DROP TABLE [sys_Alert]; --",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement ? statement : "<null>");
        m_admin.ClearLastError();
        CVDBEngine engine(&m_admin);
        EXPECT_EQ(engine.ExecuteRQLStatement(statement, nullptr), -1);
        EXPECT_FALSE(engine.Proceed());
        EXPECT_NE(m_admin.GetLastError(), 0);
        EXPECT_LT(m_admin.GetLastError(4), 0);
        EXPECT_TRUE(engine.GetLastErrorLocal());
        EXPECT_FALSE(engine.ErrorToString().empty());
        CVDBResult rows;
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement, rows), -1);
        EXPECT_EQ(engine.ExecuteRQLStatementAndEnumDBRow(statement, nullptr, nullptr), -1);
    }
    // Fetching with nothing pending is an error, not a crash.
    CVDBEngine engine(&m_admin);
    CVDBResult rows;
    EXPECT_EQ(engine.GetDBResult(rows), -1);
    EXPECT_EQ(m_admin.GetLastError(), errRQLEngineError);
}

// Reads are open to every logged-in user; of "kez_UserSettings" a user may write only the rows
// that are the user's own, while an administrator writes every row.
TEST_F(VDBEngineTest, UserSettingsRowsAreWritableByTheirOwnUserAndAdministrators)
{
    ASSERT_EQ(Run("INSERT [UserID],Application,Value INTO [kez_UserSettings] VALUES (1,'Console','admin')"), 1);
    const std::vector<SRightsCase> cases = {
        {"jane reads every row", &m_jane, "SELECT * FROM [kez_UserSettings]", 1},
        {"jane adds her own row", &m_jane,
         "INSERT [UserID],Application,Value INTO [kez_UserSettings] VALUES (2,'Console','jane')", 1},
        {"jane changes her own row", &m_jane, "UPDATE [kez_UserSettings] SET Value = 'jane 2' WHERE UserID = 2", 1},
        {"jane adds a row of the administrator", &m_jane,
         "INSERT [UserID],Application,Value INTO [kez_UserSettings] VALUES (1,'Other','x')", -1},
        {"jane hands her row to the administrator", &m_jane,
         "UPDATE [kez_UserSettings] SET UserID = 1 WHERE UserID = 2", -1},
        {"jane changes every row", &m_jane, "UPDATE [kez_UserSettings] SET Value = 'mine'", -1},
        {"jane deletes every row", &m_jane, "DELETE FROM [kez_UserSettings]", -1},
        {"jane writes the VR studio setups", &m_jane,
         "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (1,1,'x')", -1},
        {"the administrator changes jane's row", &m_admin,
         "UPDATE [kez_UserSettings] SET Value = 'by admin' WHERE UserID = 2", 1},
    };
    ExpectAnswers(cases);
    CVDBResult rows;
    ASSERT_EQ(Run("SELECT [Value] FROM [kez_UserSettings]", &rows), 1);
    EXPECT_EQ(Texts(rows, 0), (std::vector<std::string>{"admin", "by admin"}));

    // A session that is open but not logged in runs nothing.
    CKezDbI anonymous;
    ASSERT_TRUE(anonymous.openServer(&m_admin));
    EXPECT_EQ(Run("SELECT * FROM [kez_UserSettings]", nullptr, &anonymous), -1);
    EXPECT_EQ(anonymous.GetLastError(), errAccessDenied);
    // Nor does one that was never opened.
    CKezDbI closed;
    EXPECT_EQ(Run("SELECT * FROM [kez_UserSettings]", nullptr, &closed), -1);
    EXPECT_NE(closed.GetLastError(), 0);
}

// Scheduler tasks run with rights of their own (the server's, a deploy agent's): every user
// reads them, only administrators add, change or delete them.
TEST_F(VDBEngineTest, SchedulerTasksAreWrittenByAdministratorsOnly)
{
    const std::string taskColumn = "A88B81C4-F368-49F8-8237C576EF79629D";
    const auto insert = [](const char* id) {
        return std::string("INSERT [TaskID],ApplicationID,Host,Name,Command,Interval,Cleanup,OwnerID,CreationDate "
                           "INTO [sys_Scheduler_Task] VALUES ({") +
               id + "},{49DEE533-C6FB-4837-9841B0BF403E0C89},'agent','Deploy','<Commands/>',3600,0,1,#1700000000#)";
    };
    const auto where = [](const char* id) { return std::string(" WHERE TaskID = {") + id + "}"; };
    constexpr const char* kTask = "11111111-2222-3333-4444555566660001";
    constexpr const char* kJanes = "11111111-2222-3333-4444555566660002";
    constexpr const char* kAdmins = "11111111-2222-3333-4444555566660003";
    const auto count = [&] {
        CVDBResult rows;
        EXPECT_EQ(Run("SELECT [TaskID] FROM [sys_Scheduler_Task]", &rows), 1);
        return rows.size();
    };
    const std::size_t before = count(); // a new server has tasks of its own
    ASSERT_EQ(Run(insert(kTask)), 1) << Describe(m_admin);

    const std::vector<SRightsCase> cases = {
        {"jane reads the tasks", &m_jane, "SELECT [TaskID],Name,Paused FROM [sys_Scheduler_Task]", 1},
        {"jane adds a task", &m_jane, insert(kJanes), -1},
        {"jane pauses a task", &m_jane, "UPDATE [sys_Scheduler_Task] SET Paused = 1" + where(kTask), -1},
        {"jane changes every task", &m_jane, "UPDATE [sys_Scheduler_Task] SET Command = '<Changed/>'", -1},
        {"jane deletes a task", &m_jane, "DELETE FROM [sys_Scheduler_Task]" + where(kTask), -1},
        {"jane deletes a task by its row", &m_jane, "RQL DEL {" + taskColumn + "}.{" + kTask + "}", -1},
        {"the administrator adds a task", &m_admin, insert(kAdmins), 1},
        {"the administrator pauses a task", &m_admin, "UPDATE [sys_Scheduler_Task] SET Paused = 1" + where(kTask), 1},
        {"the administrator deletes a task", &m_admin, "DELETE FROM [sys_Scheduler_Task]" + where(kAdmins), 1},
    };
    ExpectAnswers(cases);
    EXPECT_EQ(count(), before + 1);
    CVDBResult rows;
    ASSERT_EQ(Run("SELECT [Paused],Command FROM [sys_Scheduler_Task]" + where(kTask), &rows), 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).GetShort(), 1);
    EXPECT_STREQ(rows[0].at(1).GetString(), "<Commands/>");
}

// The Tavik clean-up tasks only delete rows every user may delete: any user may change them,
// but not add, delete or turn them into other tasks.
TEST_F(VDBEngineTest, TavikCleanupTasksAreChangedByAnyUser)
{
    constexpr const char* kTavik = "2E79C5CD-D4BE-47F9-B479E38C2C529587";
    constexpr const char* kData = "9F7428B4-13E6-48A5-8960841D712E05D3";
    constexpr const char* kChangeLog = "852540A6-F024-4C2D-A146B74088EBA6AA";
    const auto insert = [&](const char* id) {
        return std::string("INSERT [TaskID],ApplicationID,Host,Name,Command,Interval,Cleanup,OwnerID,CreationDate "
                           "INTO [sys_Scheduler_Task] VALUES ({") +
               id + "},{" + kTavik + "},'localhost','Tavik task','<Commands/>',3600,0,1,#1700000000#)";
    };
    const auto where = [](const char* id) { return std::string(" WHERE TaskID = {") + id + "}"; };
    ASSERT_EQ(Run(insert(kData)), 1) << Describe(m_admin);

    const std::vector<SRightsCase> cases = {
        {"jane changes the data task", &m_jane, "UPDATE [sys_Scheduler_Task] SET Interval = 86400" + where(kData), 1},
        {"jane moves it to another application", &m_jane,
         "UPDATE [sys_Scheduler_Task] SET ApplicationID = {49DEE533-C6FB-4837-9841B0BF403E0C89}" + where(kData), -1},
        {"jane deletes it", &m_jane, "DELETE FROM [sys_Scheduler_Task]" + where(kData), -1},
        {"jane adds the change-log task", &m_jane, insert(kChangeLog), -1},
    };
    ExpectAnswers(cases);
    CVDBResult rows;
    ASSERT_EQ(Run("SELECT [Interval],ApplicationID FROM [sys_Scheduler_Task]" + where(kData), &rows), 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0).GetLong(), 86400);
    EXPECT_EQ(Run("SELECT [TaskID] FROM [sys_Scheduler_Task]" + where(kChangeLog), &rows), 1);
    EXPECT_TRUE(rows.empty());
}

TEST_F(VDBEngineTest, DescriptionsComeFromTheCatalogue)
{
    CVDBEngine engine(&m_admin);
    CVDBTableDesc table;
    ASSERT_TRUE(engine.GetDBTableDesc(kGroupsTable, table));
    EXPECT_STREQ(table.GetName(), kGroups);
    EXPECT_EQ(table.GetNoOfColumns(), 4);
    EXPECT_EQ(table.GetLockedBy(), 0);
    CVDBColumnDesc column;
    ASSERT_TRUE(engine.GetDBColumnDesc(kSettingsUserIdColumn, column));
    EXPECT_STREQ(column.GetName(), "UserID");
    EXPECT_EQ(column.GetDataType(), KezDbDB::eDataTypeShort);
    EXPECT_FALSE(column.GetIsNullAllowed());
    std::string comment = "stale";
    EXPECT_TRUE(engine.GetDBComment(kGroupsTable, comment));
    EXPECT_TRUE(comment.empty());

    // A column is no table, a table no column, and an unknown UUID neither.
    EXPECT_FALSE(engine.GetDBTableDesc(kSettingsUserIdColumn, table));
    EXPECT_FALSE(engine.GetDBColumnDesc(kGroupsTable, column));
    EXPECT_FALSE(engine.GetDBComment(CUUID(9), comment));
    EXPECT_NE(m_admin.GetLastError(), 0);
}

TEST(VDBFieldTest, ConstructorsKeepTypeValueAndRow)
{
    const CUUID row(42);
    const CUUID value("49DEE533-C6FB-4837-9841B0BF403E0C89");
    EXPECT_EQ(CVDBField(row, std::int16_t{-3}).GetType(), KezDbDB::eDataTypeShort);
    EXPECT_EQ(CVDBField(row, std::int16_t{-3}).GetShort(), -3);
    EXPECT_EQ(CVDBField(row, 70000).GetType(), KezDbDB::eDataTypeLong);
    EXPECT_EQ(CVDBField(row, 70000L).GetLong(), 70000);
    EXPECT_EQ(CVDBField(row, CTimeVQZA(42)).GetType(), KezDbDB::eDataTypeTime);
    EXPECT_EQ(CVDBField(row, CTimeVQZA(42)).GetTime(), 42);
    EXPECT_STREQ(CVDBField(row, "abcdef", 3).GetString(), "abc");
    EXPECT_STREQ(CVDBField(row, "O'Neil").GetString(), "O'Neil");
    EXPECT_EQ(CUUID(CVDBField(row, value).GetUUID()), value);

    const CVDBField null(row);
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.GetType(), KezDbDB::eDataTypeNull);
    EXPECT_EQ(null.GetString(), nullptr);
    EXPECT_EQ(null.GetLong(), 0);
    EXPECT_EQ(null.GetUUIDRow(), row);
    EXPECT_TRUE(CVDBField(row, static_cast<const char*>(nullptr)).IsNull());
    // Read as another type: a harmless value, never the bytes of another kind.
    EXPECT_EQ(CVDBField(row, "12").GetLong(), 0);
    EXPECT_EQ(CVDBField(row, 12).GetString(), nullptr);
}

} // namespace

// How the user properties count a user's settings and delete them: the count of a selection by
// UserID, then either one DELETE for the user or "RQL DEL {UserID column}.{row}" row by row. A
// user deletes only the own rows that way; an administrator every user's.
TEST_F(VDBEngineTest, AUsersSettingsAreCountedAndDeletedByTheirUserId)
{
    for (const char* values : {"(1,'Console','a1')", "(2,'Console','j1')", "(2,'Tool','j2')", "(2,'Other','j3')"})
        ASSERT_EQ(Run(std::string("INSERT [UserID],Application,Value INTO [kez_UserSettings] VALUES ") + values), 1)
            << Describe(m_admin);
    const auto select = [](int user) {
        return "SELECT [UserID] FROM [kez_UserSettings] WHERE UserID = " + std::to_string(user);
    };
    const auto count = [&](int user) {
        return CVDBEngine(&m_admin).ExecuteRQLStatementAndEnumDBRow(select(user).c_str(), nullptr, nullptr);
    };
    const auto rowsOf = [&](int user) {
        std::vector<CUUID> rows;
        const auto collect = [](const CVDBRow* row, void* data) {
            if (row->GetEState() == 0 && row->size() == 1)
                static_cast<std::vector<CUUID>*>(data)->push_back(row->at(0).GetUUIDRow());
            return true;
        };
        const int called = CVDBEngine(&m_admin).ExecuteRQLStatementAndEnumDBRow(select(user).c_str(), collect, &rows);
        EXPECT_EQ(called, static_cast<int>(rows.size()));
        return rows;
    };
    const auto deleteRow = [&](const CKezDbI& session, const CUUID& row) {
        const std::string statement =
            "RQL DEL {" + kSettingsUserIdColumn.ToString(CUUID::uuidFmt) + "}.{" + row.ToString(CUUID::uuidFmt) + "}";
        CVDBResult result;
        return CVDBEngine(&session).ExecuteRQLStatementAndGetDBResult(statement.c_str(), result);
    };
    ASSERT_EQ(count(1), 1);
    ASSERT_EQ(count(2), 3);
    const std::vector<CUUID> janes = rowsOf(2);
    const std::vector<CUUID> administrators = rowsOf(1);
    ASSERT_EQ(janes.size(), 3u);
    ASSERT_EQ(administrators.size(), 1u);

    struct SCase
    {
        const char* what;
        std::function<int()> call;
        int answer;
        int adminRows; // afterwards
        int janeRows;
    };
    const std::vector<SCase> cases = {
        {"jane deletes a row of hers", [&] { return deleteRow(m_jane, janes[0]); }, 1, 1, 2},
        {"jane deletes a row of the administrator", [&] { return deleteRow(m_jane, administrators[0]); }, -1, 1, 2},
        {"jane deletes the administrator's rows",
         [&] {
             return CVDBEngine(&m_jane).ExecuteRQLStatement(
                 "DELETE FROM [kez_UserSettings] WHERE [kez_UserSettings].[UserID] = 1");
         },
         -1, 1, 2},
        {"the administrator deletes a row of jane's", [&] { return deleteRow(m_admin, janes[1]); }, 1, 1, 1},
        {"a row that is gone", [&] { return deleteRow(m_admin, janes[1]); }, -1, 1, 1},
        {"the administrator deletes all of jane's rows",
         [&] {
             return CVDBEngine(&m_admin).ExecuteRQLStatement(
                 "DELETE FROM [kez_UserSettings] WHERE [kez_UserSettings].[UserID] = 2");
         },
         0, 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(count(1), c.adminRows);
        EXPECT_EQ(count(2), c.janeRows);
    }
}
