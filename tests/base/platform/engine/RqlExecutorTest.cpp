/*
 * Runs RQL statements through an RqlExecutor on a new SQLite server database and checks the rows,
 * error codes, row UUIDs and notifications that come back. The fixture opens the store, creates
 * the system tables in it, opens the catalogue and then builds the executor, in that order.
 * Statements go through helpers that pass one set of hooks: a recorder that keeps the
 * notifications of a statement before and after its commit, and a rights check that a test can
 * script. Result rows are turned into sorted text lines, so a test compares them with a plain list
 * of strings. The recorder and the rights check keep their state for a whole test, so tests clear
 * the recorded lists or reset the callbacks between steps.
 */
#include "base/platform/engine/exec/RqlExecutor.h"
#include "base/platform/engine/exec/RqlError.h"
#include "base/platform/engine/store/Catalogue.h"
#include "base/platform/engine/store/SqliteStore.h"
#include "base/platform/engine/store/SystemTables.h"
#include "base/platform/win/ThreadNames.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace kez::engine;

namespace {

using DBERROR = CVDBConstants::DBERROR;

// The UUIDs here are written as 8-4-4-16 hex digits, with three dashes and no braces. An RQL
// statement needs the braces, which Braced adds; the CUUID constructor is given the bare form.
constexpr const char* kGroupsTable = "D5C8DED3-6936-426A-B977F1C7A9AC4793";
constexpr const char* kGroupIdColumn = "25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681";
constexpr const char* kGroupNameColumn = "1F86DC85-A815-4A70-8A17C9D0C6B3F733";
constexpr const char* kGroupSortColumn = "64C1D2B4-5CBE-4322-85B771A0F542B54B";
constexpr const char* kParentColumn = "4930708F-9B3D-4CB3-8B77324285690FD5";
constexpr const char* kTaskTable = "6F19150D-DEC5-4A49-B8294F6B8051C0AB";
constexpr const char* kVRStudioSetupTable = "499DEDE9-37F6-4EB7-B658FDFFA01EC32E";
constexpr const char* kTaskIdColumn = "A88B81C4-F368-49F8-8237C576EF79629D";
constexpr const char* kPausedColumn = "19F5EC51-E16C-4A5D-B900570559AECF08";
constexpr const char* kModificationColumn = "1E7D2845-5F2E-43DC-9065B8B743B83C57";
constexpr const char* kNoteColumn = "1FA72CA9-DA30-416D-842B2724274E5E3D";
constexpr const char* kSetupTable = "499DEDE9-37F6-4EB7-B658FDFFA01EC32E";
constexpr const char* kStudioColumn = "97278B57-AC75-4057-A9E12A013A1BC4F5";
constexpr const char* kSetupValueColumn = "24ECDF9B-0B55-4880-9A2528C829776B8E";
constexpr const char* kAlertSubjectColumn = "FABE68A4-B008-4451-9AACD19685DE9047";
constexpr const char* kDeployApplication = "49DEE533-C6FB-4837-9841B0BF403E0C89";

// Two overloads let a statement be put together from a constant or from a CUUID the executor
// returned. This one adds the braces itself, while the other relies on ToFullString to give the
// braced form.
std::string Braced(const char* uuid)
{
    return std::string("{") + uuid + "}";
}

std::string Braced(const CUUID& uuid)
{
    return uuid.ToFullString();
}

// A value as an RQL literal would write it, so expected rows read like the statements.
std::string ValueText(const StoreValue& value)
{
    switch (value.Kind()) {
    case EValueKind::null:
        return "NULL";
    case EValueKind::int64:
        return std::to_string(value.AsInt64());
    case EValueKind::real:
        return std::to_string(value.AsReal());
    case EValueKind::text:
        return "'" + value.AsText() + "'";
    case EValueKind::uuid:
        return value.AsUuid().ToFullString();
    case EValueKind::time:
        return "#" + std::to_string(value.AsInt64()) + "#";
    // Expected rows can't tell two blobs apart, since the content is left out.
    case EValueKind::blob:
        return "blob";
    }
    // Reached only if the kind is none of the listed values; it also gives the function a return
    // on every path.
    return "?";
}

std::string RowText(const RqlResult::SRow& row)
{
    std::string text;
    for (const auto& value : row.values) {
        // The separator depends on the text so far being non-empty. That holds after the first
        // value even for an empty text, because ValueText writes it as two quotes and NULL as a
        // word.
        if (!text.empty())
            text += ",";
        text += ValueText(value);
    }
    return text;
}

// The rows of a result, sorted: statements carry no ORDER BY.
std::vector<std::string> RowTexts(const RqlResult& result)
{
    std::vector<std::string> rows;
    for (const auto& row : result.rows)
        rows.push_back(RowText(row));
    // The order is by bytes: 'N*ws' comes before 'News', and 'Old news' before 'a[b'. Expected
    // lists must be written in this order, or a correct result fails the comparison.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Keeps what the executor announces in two stages. Each call before the commit adds one batch to
// committing, while the calls after the commit are joined into one flat list in committed. A test
// can therefore tell a statement that never got as far as committing from one that was turned back
// there.
class RecordingNotifications final : public IRowNotificationHook
{
public:
    bool OnCommitting(ITransaction& transaction, const std::vector<RowNotification>& notifications,
                      StoreError& error) override
    {
        // The batch is recorded before the refusal is decided, so committing also holds batches of
        // statements that were then rolled back. Tests of a refusal look at committed instead.
        committing.push_back(notifications);
        // The callback runs inside the commit step, before the hook has given its answer, so
        // whatever it looks at is the state before the change is final.
        if (whileCommitting)
            whileCommitting();
        // The value of error.Set is handed back as the answer of the hook, so the message and the
        // refusal travel together.
        if (refuseCommit)
            return error.Set(EStoreCode::error, "the notification log is full");
        return true;
    }

    void OnCommitted(const std::vector<RowNotification>& notifications) override
    {
        // Notifications are appended, not replaced. A test that wants those of one statement
        // clears the list first or remembers its size.
        committed.insert(committed.end(), notifications.begin(), notifications.end());
        if (afterCommit)
            afterCommit();
    }

    std::vector<std::vector<RowNotification>> committing;
    std::vector<RowNotification> committed;
    std::function<void()> whileCommitting;
    std::function<void()> afterCommit;
    bool refuseCommit = false;
};

// An empty callback allows everything, so a test only scripts the check it is about. Assigning
// nullptr to a callback brings back the permissive state.
class ScriptedRights final : public IRqlRights
{
public:
    bool MayRead(const CatalogueTable& table) override { return !allowRead || allowRead(table); }
    bool MayWrite(const SRowWrite& write) override
    {
        // The kind is noted before the decision, so refused writes are in the list too. One entry
        // stands for one call of the check, which lets a test count the rows that were asked
        // about.
        writes.push_back(write.kind);
        return !allowWrite || allowWrite(write);
    }

    std::function<bool(const CatalogueTable&)> allowRead;
    std::function<bool(const SRowWrite&)> allowWrite;
    std::vector<EWrite> writes;
};

class RqlExecutorTest : public ::testing::Test
{
protected:
    // Every test gets its own database file in a temporary directory. The steps build on each
    // other: the tables are created in the open store, and the catalogue is opened from that
    // store. A failed ASSERT here makes gtest skip the test body, so no test runs with a missing
    // executor.
    void SetUp() override
    {
        StoreError error;
        const std::string path = (kez::test::TestEnvironment::MakeTempDir("rql") / "server.db").string();
        ASSERT_TRUE(m_store.Open(path, EOpenMode::createNew, error)) << error.message;
        ASSERT_TRUE(Catalogue::CreateServerDatabase(m_store, error)) << error.message;
        ASSERT_TRUE(m_catalogue.Open(m_store, error)) << error.message;
        m_executor = std::make_unique<RqlExecutor>(m_store, m_catalogue);
        // The hooks hold plain pointers to two members of the fixture, so both stay valid for as
        // long as a test can run a statement through Run.
        m_hooks.notifications = &m_notifications;
        m_hooks.rights = &m_rights;
    }

    // Leaves the outcome to the caller, for statements that are expected to fail or to find no
    // row. The hooks are passed on each call, so a change to a callback takes effect with the next
    // statement.
    ERqlOutcome Run(const std::string& statement, RqlResult& result, DBERROR& error)
    {
        return m_executor->Execute(statement, result, error, m_hooks);
    }

    // Runs a statement that must succeed.
    RqlResult Done(const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        // EXPECT is used because ASSERT can't be used in a function that returns a value. After a
        // failure the caller goes on with whatever the result holds, which is why callers read
        // changedRows and rows with at(0): it throws on an empty list instead of reading past its
        // end.
        EXPECT_EQ(Run(statement, result, error), ERqlOutcome::done) << statement << "\n" << error.GetText();
        return result;
    }

    std::vector<std::string> Rows(const std::string& statement) { return RowTexts(Done(statement)); }

    // The value is passed as finished RQL, so the caller writes the quotes, doubles inner ones and
    // can pass NULL without quotes.
    void InsertSetup(int studio, int camera, const std::string& valueLiteral)
    {
        Done("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (" + std::to_string(studio) + "," +
             std::to_string(camera) + "," + valueLiteral + ")");
    }

    // The statement of the scheduler's task writer, with every column but Paused.
    std::string InsertTask(const CUUID& task, const std::string& name, const std::string& note = "NULL")
    {
        return "INSERT [TaskID],ApplicationID,Host,Name,Command,StartDateTime,EndDateTime,Interval,Cleanup,OwnerID,"
               "Note,CreationDate,ModificationDate INTO [sys_Scheduler_Task] VALUES (" +
               Braced(task) + "," + Braced(kDeployApplication) + ",'agent01','" + name +
               "','<Command/>',#0000000100#,NULL,3600,0,1," + note + ",#0000000042#,NULL)";
    }

    // Gives the same UUID for the same number on every run, and different ones for different small
    // numbers, so expected rows can be written without first asking the database.
    static CUUID Fixed(int n) { return CUUID(static_cast<std::uint32_t>(0x10000000 + n)); }

    // Members are destroyed in reverse order, so the executor goes before the catalogue and the
    // store it was built on. Keep the store first and the executor after both.
    SqliteStore m_store;
    Catalogue m_catalogue;
    std::unique_ptr<RqlExecutor> m_executor;
    RecordingNotifications m_notifications;
    ScriptedRights m_rights;
    RqlHooks m_hooks;
};

// The five statements the user-table builders make for the add-on template groups.
TEST_F(RqlExecutorTest, WorkedExamplesOfTheStatementBuilders)
{
    const CUUID top(Fixed(1));
    const std::string insert = "INSERT [GroupID],GroupName,GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] ";
    // A group's key is its row UUID, as a task's TaskID is.
    const CUUID topRow = Done(insert + "VALUES (" + Braced(top) + ",'News',3,NULL)").changedRows.at(0);
    const CUUID sportRow =
        Done(insert + "VALUES (" + Braced(Fixed(2)) + ",'Sport',7," + Braced(top) + ")").changedRows.at(0);
    Done(insert + "VALUES (" + Braced(Fixed(3)) + ",'Weather',2,NULL)");
    const CUUID newsRow =
        Done(insert + "VALUES (" + Braced(Fixed(4)) + ",'News',9," + Braced(top) + ")").changedRows.at(0);
    // The executor reports the GroupID that was given in the statement as the UUID of the new row,
    // rather than making one up.
    EXPECT_EQ(topRow, top);

    const RqlResult one =
        Done("SELECT [GroupName],GroupSortID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 3");
    EXPECT_EQ(RowTexts(one), (std::vector<std::string>{"'News',3"}));
    ASSERT_EQ(one.columns.size(), 2u);
    EXPECT_EQ(one.columns[0].uuid, CUUID(kGroupNameColumn));
    EXPECT_EQ(one.columns[0].type, KezDbDB::eDataTypeText);
    EXPECT_EQ(one.columns[1].uuid, CUUID(kGroupSortColumn));
    EXPECT_EQ(one.columns[1].type, KezDbDB::eDataTypeLong);
    EXPECT_EQ(one.columns[1].tableName, "sys_AddOn_Template_GroupInfo");
    EXPECT_EQ(one.columns[1].tableUuid, CUUID(kGroupsTable));
    EXPECT_FALSE(one.isJoin);
    ASSERT_EQ(one.rows.size(), 1u);
    // GroupID isn't among the selected columns, yet the result still knows which row a field came
    // from.
    EXPECT_EQ(one.FieldRowUuid(0, 0), topRow);

    // Two groups are called News at this point, with sort positions 3 and 9. The second has a
    // parent, so the IS NULL condition leaves only the first.
    EXPECT_EQ(Rows("SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE ParentID IS NULL AND GroupName LIKE 'News'"),
              (std::vector<std::string>{Braced(top) + ",'News',3,NULL"}));

    // Drops the notifications of the four inserts above, so the comparison below sees only the
    // statement that follows.
    m_notifications.committed.clear();
    const RqlResult inserted = Done("INSERT [GroupName],GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] "
                                    "VALUES ('Late ''extra''',4,NULL)");
    ASSERT_EQ(inserted.changedRows.size(), 1u);
    const CUUID late = inserted.changedRows[0];
    EXPECT_FALSE(late.IsNull());
    // The group's key, left out, is the row's own UUID.
    EXPECT_EQ(Rows("SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 4"),
              (std::vector<std::string>{Braced(late) + ",'Late 'extra'',4,NULL"}));
    // A notification lists kind, table, column and row. A new row is announced as a whole, so its
    // column is the null UUID.
    EXPECT_EQ(m_notifications.committed,
              (std::vector<RowNotification>{{RowNotification::kRowNew, CUUID(kGroupsTable), CUUID(), late}}));

    m_notifications.committed.clear();
    const RqlResult updated = Done("UPDATE [sys_AddOn_Template_GroupInfo] SET GroupName = 'Sport',GroupSortID = -1 "
                                   "WHERE GroupSortID >= 7");
    // Sort positions 7 and 9 meet the condition, 3, 2 and 4 don't. Both matching rows count as
    // changed, even though the name of one of them stays the same.
    EXPECT_EQ(updated.changedRows.size(), 2u);
    EXPECT_EQ(Rows("SELECT [GroupName],GroupSortID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = -1"),
              (std::vector<std::string>{"'Sport',-1", "'Sport',-1"}));
    // Group 2 was called Sport already: only its sort position changed.
    std::vector<RowNotification> expected = {
        {RowNotification::kRowUpdate, CUUID(kGroupsTable), CUUID(kGroupSortColumn), sportRow},
        {RowNotification::kRowUpdate, CUUID(kGroupsTable), CUUID(kGroupNameColumn), newsRow},
        {RowNotification::kRowUpdate, CUUID(kGroupsTable), CUUID(kGroupSortColumn), newsRow},
    };
    // Rows come in no given order; the columns of one row in the order of the SET list.
    std::vector<RowNotification> got = m_notifications.committed;
    // The ranking only tells the Sport row from the other one. Together with a stable sort it
    // makes the order of the rows predictable while the order of the columns within a row stays as
    // it was announced, and so remains under test.
    const auto rank = [&](const RowNotification& n) { return n.row == sportRow ? 0 : 1; };
    std::stable_sort(got.begin(), got.end(),
                     [&](const RowNotification& a, const RowNotification& b) { return rank(a) < rank(b); });
    EXPECT_EQ(got, expected);

    m_notifications.committed.clear();
    const RqlResult deleted =
        Done("DELETE FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID <> 2 OR ParentID IS NOT NULL");
    // The sort positions are now 3, -1, 2, -1 and 4. Four of them differ from 2, and the one that
    // equals 2 has no parent, so Weather is the only group left.
    EXPECT_EQ(deleted.changedRows.size(), 4u);
    EXPECT_EQ(Rows("SELECT * FROM [sys_AddOn_Template_GroupInfo]"),
              (std::vector<std::string>{Braced(Fixed(3)) + ",'Weather',2,NULL"}));
    EXPECT_EQ(m_notifications.committed.size(), 4u);
    for (const auto& notification : m_notifications.committed) {
        EXPECT_EQ(notification.kind, RowNotification::kRowDelete);
        EXPECT_EQ(notification.table, CUUID(kGroupsTable));
        EXPECT_TRUE(notification.column.IsNull());
    }
}

TEST_F(RqlExecutorTest, SelectStarGivesEveryColumnInCatalogueOrder)
{
    // The expected columns are taken from SystemTables itself, so a table or column added there is
    // covered without a change here. The tables are still empty, which shows that the column
    // description doesn't depend on there being rows.
    for (const CatalogueTable& table : SystemTables()) {
        SCOPED_TRACE(table.name);
        const RqlResult result = Done("SELECT * FROM [" + table.name + "]");
        ASSERT_EQ(result.columns.size(), table.columns.size());
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            EXPECT_EQ(result.columns[i].uuid, table.columns[i].uuid);
            EXPECT_EQ(result.columns[i].name, table.columns[i].name);
            EXPECT_EQ(result.columns[i].type, table.columns[i].type);
            EXPECT_EQ(result.columns[i].tableUuid, table.uuid);
            EXPECT_EQ(result.columns[i].tableName, table.name);
        }
    }
    // Fixed numbers back up the loop above, which compares the database with the same definitions
    // it was created from and so wouldn't notice a column missing from both.
    EXPECT_EQ(Done("SELECT * FROM [sys_Scheduler_Task]").columns.size(), 14u);
    EXPECT_EQ(Done("SELECT * FROM [sys_AddOn_Template_GroupInfo]").columns.size(), 4u);
    EXPECT_EQ(Done("SELECT * FROM [sys_AddOn_Template]").columns.size(), 9u);

    const CUUID task = Fixed(7);
    Done(InsertTask(task, "nightly"));
    const RqlResult row = Done("SELECT * FROM [sys_Scheduler_Task]");
    ASSERT_EQ(row.rows.size(), 1u);
    // The values stand in catalogue order, which isn't the order of the INSERT: the application,
    // second in the statement, is ninth here. Of the two zeros one was written for Cleanup and the
    // other is the default of Paused.
    EXPECT_EQ(RowText(row.rows[0]), Braced(task) + ",#100#,NULL,3600,#42#,NULL,1,NULL," + Braced(kDeployApplication) +
                                        ",'agent01','nightly',0,0,'<Command/>'");
}

// Rows (StudioID, CameraID, Value): AND binds tighter than OR, without parentheses.
TEST_F(RqlExecutorTest, WhereConditions)
{
    InsertSetup(1, 1, "'a'");
    InsertSetup(1, 2, "NULL");
    InsertSetup(2, 1, "'b'");
    InsertSetup(2, 2, "'c'");
    InsertSetup(3, 3, "''");

    struct Case
    {
        const char* where;
        std::vector<std::string> rows;
    };
    // The third case shows the binding best. Read as StudioID = 1 OR (StudioID = 2 AND CameraID =
    // 2) it gives 1,1 and 1,2 and 2,2; read from left to right it would lose 1,1. The cases on
    // Value show that NULL and the empty text are different: = '' finds only 3,3 and IS NULL finds
    // only 1,2.
    const std::vector<Case> cases = {
        {"StudioID = 1 AND CameraID = 1 OR StudioID = 2", {"1,1", "2,1", "2,2"}},
        {"StudioID = 2 OR StudioID = 1 AND CameraID = 1", {"1,1", "2,1", "2,2"}},
        {"StudioID = 1 OR StudioID = 2 AND CameraID = 2", {"1,1", "1,2", "2,2"}},
        {"CameraID = 2 AND StudioID = 1 OR CameraID = 3 AND StudioID = 3", {"1,2", "3,3"}},
        {"StudioID <> 2", {"1,1", "1,2", "3,3"}},
        {"StudioID < 2", {"1,1", "1,2"}},
        {"StudioID > 2", {"3,3"}},
        {"StudioID <= 2 AND CameraID >= 2", {"1,2", "2,2"}},
        {"Value IS NULL", {"1,2"}},
        {"Value IS NOT NULL AND StudioID = 1", {"1,1"}},
        {"Value = ''", {"3,3"}},
        {"Value > 'a'", {"2,1", "2,2"}},
        {"StudioID = CameraID", {"1,1", "2,2", "3,3"}},
        {"[kez_VRStudio_Setup].[StudioID] = 3", {"3,3"}},
        {"StudioID = 9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Rows(std::string("SELECT [StudioID],CameraID FROM [kez_VRStudio_Setup] WHERE ") + c.where), c.rows);
    }
}

TEST_F(RqlExecutorTest, LikeAndRqlLikePatterns)
{
    int camera = 0;
    // The camera number only keeps the rows apart. The values include a literal star and a literal
    // bracket, so that escaped pattern characters have something to match.
    for (const char* value : {"'News'", "'Newsflash'", "'Old news'", "'N*ws'", "'Nuws'", "'a[b'", "NULL"})
        InsertSetup(1, ++camera, value);

    struct Case
    {
        const char* condition;
        std::vector<std::string> values;
    };
    // In RQLLIKE a star matches any run of characters, a question mark one character, and brackets
    // one character of a set, or one outside it after an exclamation mark. A backslash, doubled
    // here for C++, makes the next character literal. Matching respects case, so 'news' finds
    // nothing. The NULL row is in no result, not even that of NOT RQLLIKE.
    const std::vector<Case> cases = {
        {"Value LIKE 'News'", {"'News'"}},
        {"Value RQLLIKE 'News'", {"'News'"}},
        {"Value RQLLIKE 'News*'", {"'News'", "'Newsflash'"}},
        {"Value RQLLIKE '*ews*'", {"'News'", "'Newsflash'", "'Old news'"}},
        {"Value RQLLIKE 'N?ws'", {"'N*ws'", "'News'", "'Nuws'"}},
        {"Value RQLLIKE 'N[a-f]ws'", {"'News'"}},
        {"Value RQLLIKE 'N[!e]ws'", {"'N*ws'", "'Nuws'"}},
        {"Value RQLLIKE 'N\\*ws'", {"'N*ws'"}},
        {"Value RQLLIKE 'a\\[b'", {"'a[b'"}},
        {"Value RQLLIKE 'news'", {}},
        {"Value NOT RQLLIKE 'N*'", {"'Old news'", "'a[b'"}},
        {"Value RQLLIKE 'News' OR Value RQLLIKE 'Old*'", {"'News'", "'Old news'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(Rows(std::string("SELECT [Value] FROM [kez_VRStudio_Setup] WHERE ") + c.condition), c.values);
    }
}

TEST_F(RqlExecutorTest, ValuesMustFitTheCatalogueTypes)
{
    // One row in each of two tables, so an UPDATE that got through would have something to change.
    // These two inserts are also the only notifications expected at the end of the loop.
    InsertSetup(1, 1, "'a'");
    Done("INSERT [GroupID],GroupName,GroupSortID INTO [sys_AddOn_Template_GroupInfo] VALUES (" + Braced(Fixed(1)) +
         ",'g',1)");
    const std::string groups = "SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE ";
    const std::string setup = "INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES ";

    struct Case
    {
        std::string statement;
        RqlError::EReason reason;
    };
    // No literal is converted: '1' isn't a number and the empty text isn't zero. Comparing with =
    // NULL is an error rather than a condition that is never true. 70000 and -32769 lie outside
    // the signed 16-bit range of the setup numbers. The last two cases name a row that doesn't
    // exist and still report the type or key error, so the statement is checked before the row is
    // looked up.
    const std::vector<Case> cases = {
        {groups + "GroupSortID = 'x'", RqlError::typeMismatch},
        {groups + "GroupSortID = ''", RqlError::typeMismatch},
        {groups + "GroupSortID = 2.5", RqlError::typeMismatch},
        {groups + "GroupSortID = NULL", RqlError::typeMismatch},
        {groups + "GroupID = 3", RqlError::typeMismatch},
        {groups + "GroupID = #0000000003#", RqlError::typeMismatch},
        {groups + "GroupName = {" + std::string(kGroupIdColumn) + "}", RqlError::typeMismatch},
        {groups + "GroupName = GroupSortID", RqlError::typeMismatch},
        {groups + "GroupSortID LIKE '1*'", RqlError::typeMismatch},
        {setup + "(70000,1,'x')", RqlError::typeMismatch},
        {setup + "(1,-32769,'x')", RqlError::typeMismatch},
        {setup + "('1',1,'x')", RqlError::typeMismatch},
        {setup + "(1,1,2)", RqlError::typeMismatch},
        {setup + "(NULL,1,'x')", RqlError::nullNotAllowed},
        {"INSERT [CameraID] INTO [kez_VRStudio_Setup] VALUES (1)", RqlError::nullNotAllowed},
        {"INSERT [StudioID],StudioID INTO [kez_VRStudio_Setup] VALUES (1,2)", RqlError::invalid},
        {"INSERT [UserID],Application,DateTime INTO [kez_UserSettings] VALUES (1,'a',5)", RqlError::typeMismatch},
        {"UPDATE [kez_VRStudio_Setup] SET Value = 5", RqlError::typeMismatch},
        {"UPDATE [kez_VRStudio_Setup] SET CameraID = NULL", RqlError::nullNotAllowed},
        {"UPDATE [kez_VRStudio_Setup] SET Value = 'x',Value = 'y'", RqlError::invalid},
        {"UPDATE [sys_Scheduler_Task] SET TaskID = " + Braced(Fixed(9)), RqlError::invalid},
        {"RQL SET " + Braced(kStudioColumn) + "." + Braced(Fixed(1)) + " = 'x'", RqlError::typeMismatch},
        {"RQL SET " + Braced(kTaskIdColumn) + "." + Braced(Fixed(1)) + " = " + Braced(Fixed(2)), RqlError::invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        RqlResult result;
        DBERROR error;
        EXPECT_EQ(Run(c.statement, result, error), ERqlOutcome::failed);
        EXPECT_EQ(error.GetCode(), RqlError::errRQLEngineError);
        // Index 4 of the error carries the reason, while the code is the same for all these cases.
        EXPECT_EQ(error[4], c.reason) << error.GetText();
        EXPECT_FALSE(error.GetText().empty());
        EXPECT_TRUE(result.rows.empty());
    }
    // Nothing of the refused writes arrived.
    EXPECT_EQ(Rows("SELECT * FROM [kez_VRStudio_Setup]"), (std::vector<std::string>{"1,1,'a'"}));
    // Still the two inserts from the start of the test, so none of the refused writes was
    // announced.
    EXPECT_EQ(m_notifications.committed.size(), 2u);

    // The forms each type takes.
    Done(groups + "GroupName = ''");
    // Two columns can be compared when their types agree, here two UUID columns, although no row
    // meets the condition.
    Done(groups + "GroupID = ParentID");
    Done(groups + "GroupSortID < 100000");
    Done("INSERT [UserID],Application,DateTime INTO [kez_UserSettings] VALUES (1,'a',#0000000005#)");
    // These are the two ends of the 16-bit range, one step inside the refused -32769, together
    // with an empty text, which is a valid value.
    Done(setup + "(32767,-32768,'')");
}

TEST_F(RqlExecutorTest, UnknownNamesAndUnsupportedForms)
{
    struct Case
    {
        std::string statement;
        int code;
        RqlError::EReason reason;
    };
    const int engine = RqlError::errRQLEngineError;
    // Names respect case, so SYS_ALERT and level are unknown although sys_Alert and Level exist. A
    // qualifier must name a table of the FROM list, or it counts as an unknown table. A bare
    // column found in two joined tables is refused as ambiguous, and so is a table listed twice.
    const std::vector<Case> cases = {
        {"SELECT * FROM [sys_Nothing]", engine, RqlError::unknownTable},
        {"SELECT * FROM [SYS_ALERT]", engine, RqlError::unknownTable},
        {"SELECT * FROM [rql_tables]", engine, RqlError::unknownTable},
        {"SELECT [sys_Journal].[Date] FROM [sys_Alert]", engine, RqlError::unknownTable},
        {"DELETE FROM [sys_Nothing]", engine, RqlError::unknownTable},
        {"INSERT [Name] INTO [Nothing] VALUES ('x')", engine, RqlError::unknownTable},
        {"SELECT Nothing FROM [sys_Alert]", engine, RqlError::unknownColumn},
        {"SELECT level FROM [sys_Alert]", engine, RqlError::unknownColumn},
        {"SELECT rowuuid FROM [sys_Alert]", engine, RqlError::unknownColumn},
        {"SELECT [sys_Alert].[Nothing] FROM [sys_Alert]", engine, RqlError::unknownColumn},
        {"UPDATE [sys_Alert] SET Nothing = 1", engine, RqlError::unknownColumn},
        {"SELECT * FROM [sys_Alert] WHERE Nothing IS NULL", engine, RqlError::unknownColumn},
        {"RQL GET " + Braced(Fixed(1)) + "." + Braced(Fixed(2)), engine, RqlError::unknownColumn},
        {"RQL DEL " + Braced(kTaskTable) + "." + Braced(Fixed(2)), engine, RqlError::unknownColumn},
        {"SELECT ApplicationID FROM [sys_Alert], [sys_Application]", engine, RqlError::invalid},
        {"SELECT * FROM [sys_Alert], [sys_Alert]", engine, RqlError::invalid},
        {"SELEC * FROM [sys_Alert]", engine, RqlError::syntax},
        {"SELECT * FROM [sys_Alert] WHERE", engine, RqlError::syntax},
        {"RQL STOP MY DELETE NOTIFICATIONS", engine, RqlError::notSupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        RqlResult result;
        DBERROR error;
        EXPECT_EQ(Run(c.statement, result, error), ERqlOutcome::failed);
        EXPECT_EQ(error.GetCode(), c.code);
        EXPECT_EQ(error[4], c.reason) << error.GetText();
        // The reasons for a failure are negative, which keeps them apart from the positive 100
        // that stands for no row.
        EXPECT_LT(error[4], 0);
    }
}

// A write or single-row command that finds nothing reports detail 4 = 100; a SELECT does not.
TEST_F(RqlExecutorTest, NoRowIsReportedWithDetail100)
{
    const std::string missing = Braced(Fixed(99));
    const std::vector<std::string> statements = {
        "UPDATE [kez_VRStudio_Setup] SET Value = 'x'",
        "DELETE FROM [kez_VRStudio_Setup]",
        "UPDATE [kez_UserSettings] SET Value = 'x' WHERE UserID = 12 AND Application = 'Console'",
        "DELETE FROM [kez_UserSettings] WHERE [kez_UserSettings].[UserID] = 12",
        "RQL GET " + missing,
        "RQL GET " + Braced(kSetupValueColumn) + "." + missing,
        "RQL SET " + Braced(kSetupValueColumn) + "." + missing + " = 'x'",
        "RQL DEL " + Braced(kStudioColumn) + "." + missing,
    };
    InsertSetup(1, 1, "'a'");
    // The row exists, but in another table than the column names.
    const CUUID setupRow = Done("SELECT * FROM [kez_VRStudio_Setup]").rows.at(0).rowUuids.at(0);
    // With the table empty again, the UPDATE and DELETE without a condition find nothing either.
    Done("DELETE FROM [kez_VRStudio_Setup]");
    m_notifications.committed.clear();
    // Both lists are cleared, because the insert and the delete above went through both stages.
    m_notifications.committing.clear();

    std::vector<std::string> all = statements;
    all.push_back("RQL DEL " + Braced(kTaskIdColumn) + "." + Braced(setupRow));
    for (const auto& statement : all) {
        SCOPED_TRACE(statement);
        RqlResult result;
        DBERROR error;
        EXPECT_EQ(Run(statement, result, error), ERqlOutcome::noRow);
        EXPECT_TRUE(RqlError::IsNoRow(error));
        EXPECT_EQ(error.GetCode(), RqlError::errRQLEngineError);
        EXPECT_EQ(error[4], 100);
        EXPECT_TRUE(result.rows.empty());
        EXPECT_TRUE(result.changedRows.empty());
    }
    // A statement that finds no row doesn't even reach the hook before the commit, so there is
    // never an empty batch to deal with.
    EXPECT_TRUE(m_notifications.committing.empty());
    EXPECT_TRUE(m_notifications.committed.empty());

    RqlResult result;
    DBERROR error;
    EXPECT_EQ(Run("SELECT * FROM [kez_VRStudio_Setup] WHERE StudioID = 1", result, error), ERqlOutcome::done);
    EXPECT_FALSE(error.IsError());
    EXPECT_TRUE(result.rows.empty());
    // An empty SELECT still describes its three columns, so a caller can set up its output without
    // any rows.
    EXPECT_EQ(result.columns.size(), 3u);
}

TEST_F(RqlExecutorTest, TaskRowsAreAddressedByTheirTaskId)
{
    const CUUID task = Fixed(42);
    const RqlResult inserted = Done(InsertTask(task, "deploy"));
    EXPECT_EQ(inserted.changedRows, std::vector<CUUID>{task});
    EXPECT_EQ(m_notifications.committed,
              (std::vector<RowNotification>{{RowNotification::kRowNew, CUUID(kTaskTable), CUUID(), task}}));

    // What a receiver of the new-row notification reads.
    const RqlResult row = Done("RQL GET " + Braced(task));
    EXPECT_EQ(row.kind, RqlResult::EKind::getRow);
    ASSERT_EQ(row.rows.size(), 1u);
    ASSERT_EQ(row.columns.size(), 14u);
    EXPECT_EQ(row.columns[0].tableName, "sys_Scheduler_Task");
    EXPECT_EQ(row.columns[0].name, "TaskID");
    // Each field of a one-table row must lead back to the same row UUID, whichever column is asked
    // for.
    for (std::size_t i = 0; i < row.columns.size(); ++i)
        EXPECT_EQ(row.FieldRowUuid(0, i), task);
    EXPECT_EQ(row.rows[0].values[0], StoreValue::Uuid(task));
    EXPECT_EQ(row.rows[0].values[11], StoreValue::Int64(0)) << "Paused takes its default";

    EXPECT_EQ(Rows("SELECT [Name] FROM [sys_Scheduler_Task] WHERE TaskID = " + Braced(task)),
              (std::vector<std::string>{"'deploy'"}));

    // A second task of the same id is refused and announces nothing.
    m_notifications.committed.clear();
    RqlResult result;
    DBERROR error;
    // The task id serves as the row's UUID, so inserting it twice is a duplicate row and not a
    // second task.
    EXPECT_EQ(Run(InsertTask(task, "again"), result, error), ERqlOutcome::failed);
    EXPECT_EQ(error[4], RqlError::duplicateRow);
    EXPECT_TRUE(m_notifications.committed.empty());

    // What a receiver of each update notification reads back: exactly one field.
    Done("UPDATE [sys_Scheduler_Task] SET Paused = 1,ModificationDate = #0000000077# WHERE TaskID = " + Braced(task));
    Done("RQL SET " + Braced(kNoteColumn) + "." + Braced(task) + " = 'moved'");
    Done("RQL SET " + Braced(kNoteColumn) + "." + Braced(task) + " = NULL");
    // The first two entries come from one UPDATE, in the order of its SET list. The note appears
    // twice because setting it to NULL is a change of its own.
    const std::vector<RowNotification> expected = {
        {RowNotification::kRowUpdate, CUUID(kTaskTable), CUUID(kPausedColumn), task},
        {RowNotification::kRowUpdate, CUUID(kTaskTable), CUUID(kModificationColumn), task},
        {RowNotification::kRowUpdate, CUUID(kTaskTable), CUUID(kNoteColumn), task},
        {RowNotification::kRowUpdate, CUUID(kTaskTable), CUUID(kNoteColumn), task},
    };
    EXPECT_EQ(m_notifications.committed, expected);
    // These are the values after all three statements, so the note is NULL and not 'moved'. The
    // time literal #0000000077# is read back as the number 77.
    const std::vector<std::pair<const char*, StoreValue>> fields = {
        {kPausedColumn, StoreValue::Int64(1)},
        {kModificationColumn, StoreValue::Time(77)},
        {kNoteColumn, StoreValue::Null()},
    };
    for (const auto& [column, value] : fields) {
        SCOPED_TRACE(column);
        const RqlResult field = Done("RQL GET " + Braced(column) + "." + Braced(task));
        EXPECT_EQ(field.kind, RqlResult::EKind::getField);
        ASSERT_EQ(field.columns.size(), 1u);
        EXPECT_EQ(field.columns[0].uuid, CUUID(column));
        ASSERT_EQ(field.rows.size(), 1u);
        ASSERT_EQ(field.rows[0].values.size(), 1u);
        EXPECT_EQ(field.rows[0].values[0], value);
        EXPECT_EQ(field.FieldRowUuid(0, 0), task);
    }

    m_notifications.committed.clear();
    // The column in RQL DEL serves to name the table. The whole row is deleted, and its
    // notification therefore carries no column.
    const RqlResult deleted = Done("RQL DEL " + Braced(kTaskIdColumn) + "." + Braced(task));
    EXPECT_EQ(deleted.kind, RqlResult::EKind::delRow);
    EXPECT_EQ(m_notifications.committed,
              (std::vector<RowNotification>{{RowNotification::kRowDelete, CUUID(kTaskTable), CUUID(), task}}));
    EXPECT_TRUE(Done("SELECT * FROM [sys_Scheduler_Task]").rows.empty());
}

TEST_F(RqlExecutorTest, OtherRowsGetFreshUuids)
{
    const std::string insert = "INSERT [ApplicationID],Level,Subject,Description,CollectForMinutes,EmailAccount INTO "
                               "[sys_Alert] VALUES (" +
                               Braced(kDeployApplication);
    const CUUID first = Done(insert + ",10,'ok','',5,NULL)").changedRows.at(0);
    const CUUID second = Done(insert + ",20,'failed','',5,NULL)").changedRows.at(0);
    EXPECT_FALSE(first.IsNull());
    // Both alerts have the same ApplicationID, so that column plays no part in identifying the
    // row.
    EXPECT_NE(first, second);
    const RqlResult row = Done("RQL GET " + Braced(second));
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.columns.at(0).tableName, "sys_Alert");
    EXPECT_EQ(RowText(row.rows[0]), "20," + Braced(kDeployApplication) + ",'failed','',5,NULL");
    const RqlResult subject = Done("RQL GET " + Braced(kAlertSubjectColumn) + "." + Braced(first));
    ASSERT_EQ(subject.rows.size(), 1u);
    EXPECT_EQ(subject.rows[0].values, std::vector<StoreValue>{StoreValue::Text("ok")});
}

// A copy from another server keeps the row's UUID; a task's copy must name its own TaskID.
TEST_F(RqlExecutorTest, ReplicatedRowsKeepTheirUuid)
{
    // The prefix of a copied statement holds a time, a text and the UUID the row must get, and the
    // dollar sign separates it from the INSERT.
    const std::string rep = "RQL REP #0000000042#, 'copy', " + Braced(Fixed(7)) + " $ ";
    const RqlResult copied =
        Done(rep + "INSERT [StudioID], [CameraID], [Value] INTO [kez_VRStudio_Setup] VALUES (3, 7, 'it''s')");
    ASSERT_EQ(copied.changedRows, std::vector<CUUID>{Fixed(7)});
    const RqlResult row = Done("RQL GET " + Braced(Fixed(7)));
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(RowText(row.rows[0]), "3,7,'it's'");
    EXPECT_EQ(m_notifications.committed.back(),
              (RowNotification{RowNotification::kRowNew, CUUID(kVRStudioSetupTable), CUUID(), Fixed(7)}));
    // Accepted because the UUID in the prefix and the TaskID in the statement are both Fixed(8).
    // The first case below uses 9 and 10 and is refused.
    EXPECT_EQ(Done("RQL REP #0#, '', " + Braced(Fixed(8)) + " $ " + InsertTask(Fixed(8), "copied")).changedRows,
              std::vector<CUUID>{Fixed(8)});

    struct SCase
    {
        std::string statement;
        RqlError::EReason reason;
    };
    const std::vector<SCase> cases = {
        {"RQL REP #0#, '', " + Braced(Fixed(9)) + " $ " + InsertTask(Fixed(10), "other"), RqlError::invalid},
        {"RQL REP #0#, '', {00000000-0000-0000-0000000000000000} $ INSERT [StudioID], [CameraID] INTO "
         "[kez_VRStudio_Setup] VALUES (1, 1)",
         RqlError::invalid},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.statement);
        RqlResult result;
        DBERROR error;
        EXPECT_EQ(Run(c.statement, result, error), ERqlOutcome::failed);
        EXPECT_EQ(error[4], c.reason) << error.GetText();
    }

    // A copy of a row that is there replaces it in place: the changed columns are notified.
    const std::size_t before = m_notifications.committed.size();
    EXPECT_EQ(
        Done(rep + "INSERT [StudioID], [CameraID], [Value] INTO [kez_VRStudio_Setup] VALUES (3, 8, NULL)").changedRows,
        std::vector<CUUID>{Fixed(7)});
    EXPECT_EQ(RowText(Done("RQL GET " + Braced(Fixed(7))).rows.at(0)), "3,8,NULL");
    EXPECT_EQ(Rows("SELECT [StudioID] FROM [kez_VRStudio_Setup]").size(), 1u);
    const std::vector<RowNotification> replaced(m_notifications.committed.begin() + static_cast<std::ptrdiff_t>(before),
                                                m_notifications.committed.end());
    // The row goes from 3,7,'it's' to 3,8,NULL. StudioID keeps its value and isn't announced, so
    // there are two updates and no new-row notification.
    EXPECT_EQ(replaced, (std::vector<RowNotification>{{RowNotification::kRowUpdate, CUUID(kVRStudioSetupTable),
                                                       CUUID("0667918E-3D18-4D55-ADF8B43CCAAE2060"), Fixed(7)},
                                                      {RowNotification::kRowUpdate, CUUID(kVRStudioSetupTable),
                                                       CUUID(kSetupValueColumn), Fixed(7)}}));
    // The same copy again changes nothing and tells nothing.
    Done(rep + "INSERT [StudioID], [CameraID], [Value] INTO [kez_VRStudio_Setup] VALUES (3, 8, NULL)");
    EXPECT_EQ(m_notifications.committed.size(), before + 2);
}

TEST_F(RqlExecutorTest, JoinRowsCarryTheRowUuidOfEachTable)
{
    const std::string application = Braced(Fixed(5));
    const CUUID applicationRow =
        Done("INSERT [ApplicationID],Name INTO [sys_Application] VALUES (" + application + ",'Deploy')")
            .changedRows.at(0);
    // No alert refers to this application, so it must not show up in the join.
    Done("INSERT [ApplicationID],Name INTO [sys_Application] VALUES (" + Braced(Fixed(6)) + ",'Unused')");
    const std::string alert =
        "INSERT [ApplicationID],Level,Subject,Description INTO [sys_Alert] VALUES (" + application + ",";
    Done(alert + "10,'a','')");
    Done(alert + "20,'b','')");

    const RqlResult result =
        Done("SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM [sys_Alert], [sys_Application] "
             "WHERE [sys_Application].[ApplicationID] = [sys_Alert].[ApplicationID]");
    EXPECT_TRUE(result.isJoin);
    // Each of the two alerts meets the same application, which gives two equal rows; the join
    // doesn't merge them.
    EXPECT_EQ(RowTexts(result), (std::vector<std::string>{application + ",'Deploy'", application + ",'Deploy'"}));
    ASSERT_EQ(result.columns.size(), 2u);
    EXPECT_EQ(result.columns[0].tableName, "sys_Application");
    // The source is the zero-based place of the table in the FROM list, where sys_Application
    // comes second.
    EXPECT_EQ(result.columns[0].source, 1u);
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        // A joined row has one UUID for each table of the FROM list, even though no column of
        // sys_Alert is selected. FieldRowUuid must pick the one that belongs to the column's
        // table.
        EXPECT_EQ(result.rows[r].rowUuids.size(), 2u);
        EXPECT_EQ(result.FieldRowUuid(r, 1), applicationRow);
    }
    // The star takes the columns of both tables, six of sys_Alert and two of sys_Application.
    EXPECT_EQ(Done("SELECT * FROM [sys_Alert], [sys_Application]").columns.size(), 8u);
}

// Texts reach the database only as bound values, whatever they hold.
TEST_F(RqlExecutorTest, TextsAreStoredVerbatim)
{
    const std::vector<std::string> texts = {
        "x'); DROP TABLE [sys_Alert]; --",
        "x\"); DROP TABLE \"sys_Alert\"; --",
        "O'Neil",
        "'",
        "' OR '1' = '1",
        "]; DELETE FROM [kez_VRStudio_Setup]",
        "?1 ?2 :name @p $1",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC",
        "line\nbreak",
    };
    std::vector<std::string> expected;
    int camera = 0;
    for (const auto& text : texts) {
        // Only the single quote needs doubling in an RQL text. Everything else, including line
        // breaks and parameter signs, goes into the literal as it is.
        std::string literal = "'";
        for (const char c : text) {
            if (c == '\'')
                literal += '\'';
            literal += c;
        }
        literal += "'";
        InsertSetup(7, ++camera, literal);
        // The expected text keeps single quotes undoubled, since it stands for the stored value
        // and not for the literal.
        expected.push_back("'" + text + "'");
        SCOPED_TRACE(text);
        // The same literal is used to write and to find the row, so it has to be read the same way
        // in VALUES and in WHERE. The texts all differ, so exactly one row matches.
        EXPECT_EQ(Rows("SELECT [Value] FROM [kez_VRStudio_Setup] WHERE Value = " + literal),
                  std::vector<std::string>{"'" + text + "'"});
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rows("SELECT [Value] FROM [kez_VRStudio_Setup]"), expected);
    EXPECT_EQ(Rows("SELECT [Value] FROM [kez_VRStudio_Setup] WHERE Value RQLLIKE 'O''*'"),
              std::vector<std::string>{"'O'Neil'"});
    // Every table is still there.
    for (const CatalogueTable& table : SystemTables())
        Done("SELECT * FROM [" + table.name + "]");
}

TEST_F(RqlExecutorTest, NotificationsComeOnlyAfterTheCommit)
{
    // Another connection must not see the change while it is being committed, and must see it
    // once the hook is told.
    const auto countFromOtherThread = [this] {
        return std::async(std::launch::async,
                          [this] {
                              kez::win::SetCurrentThreadName("rql-test-reader");
                              RqlResult result;
                              DBERROR error;
                              EXPECT_EQ(m_executor->Execute("SELECT * FROM [kez_VRStudio_Setup]", result, error),
                                        ERqlOutcome::done);
                              return result.rows.size();
                          })
            .get();
    };
    // Neither 0 nor 1 is used as the start value, so a hook that never ran can't be taken for one
    // that saw the right count.
    std::size_t seenWhileCommitting = 99;
    std::size_t seenAfterCommit = 99;
    m_notifications.whileCommitting = [&] { seenWhileCommitting = countFromOtherThread(); };
    m_notifications.afterCommit = [&] { seenAfterCommit = countFromOtherThread(); };
    InsertSetup(1, 1, "'a'");
    EXPECT_EQ(seenWhileCommitting, 0u);
    EXPECT_EQ(seenAfterCommit, 1u);
    ASSERT_EQ(m_notifications.committed.size(), 1u);
    // The callbacks hold references to local variables of this test, while the recorder belongs to
    // the fixture and lives longer.
    m_notifications.whileCommitting = nullptr;
    m_notifications.afterCommit = nullptr;
}

TEST_F(RqlExecutorTest, RolledBackStatementsAnnounceNothing)
{
    InsertSetup(1, 1, "'a'");
    InsertSetup(1, 2, "'b'");
    m_notifications.committed.clear();

    struct Case
    {
        const char* name;
        std::string statement;
        std::function<void()> arrange;
        int code;
    };
    const std::vector<Case> cases = {
        {"the notification log refuses", "UPDATE [kez_VRStudio_Setup] SET Value = 'z'",
         [this] { m_notifications.refuseCommit = true; }, RqlError::errDatabaseError},
        {"the second row is refused", "UPDATE [kez_VRStudio_Setup] SET Value = 'z'",
         [this] {
             // Index 1 is CameraID, so the row 1,1 may be changed and 1,2 may not. One refusal
             // must undo the whole statement, including a row that was already allowed.
             m_rights.allowWrite = [](const IRqlRights::SRowWrite& write) {
                 return write.before->at(1) != StoreValue::Int64(2);
             };
         },
         RqlError::errAccessDenied},
        {"a delete is refused", "DELETE FROM [kez_VRStudio_Setup]",
         [this] { m_rights.allowWrite = [](const IRqlRights::SRowWrite&) { return false; }; },
         RqlError::errAccessDenied},
        {"the log refuses an insert", "INSERT [StudioID],CameraID INTO [kez_VRStudio_Setup] VALUES (2,2)",
         [this] { m_notifications.refuseCommit = true; }, RqlError::errDatabaseError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from hooks that allow everything and sets only the refusal it needs, so
        // nothing carries over from the case before.
        m_notifications.refuseCommit = false;
        m_rights.allowWrite = nullptr;
        c.arrange();
        RqlResult result;
        DBERROR error;
        EXPECT_EQ(Run(c.statement, result, error), ERqlOutcome::failed);
        EXPECT_EQ(error.GetCode(), c.code);
        EXPECT_LT(error[4], 0);
        EXPECT_TRUE(result.changedRows.empty());
        EXPECT_TRUE(m_notifications.committed.empty());
        m_notifications.refuseCommit = false;
        m_rights.allowWrite = nullptr;
        // Comparing the full table covers all cases: no value became 'z', no row is gone and the
        // row 2,2 wasn't added.
        EXPECT_EQ(Rows("SELECT * FROM [kez_VRStudio_Setup]"), (std::vector<std::string>{"1,1,'a'", "1,2,'b'"}));
    }
}

// The rights check sees each row as stored and as it would be, so a session can limit a user to
// rows of their own.
TEST_F(RqlExecutorTest, RightsCheckSeesEveryRow)
{
    constexpr std::int64_t kOwnUser = 5;
    m_rights.allowWrite = [](const IRqlRights::SRowWrite& write) {
        if (write.table->name != "kez_UserSettings")
            return true;
        // A missing side counts as allowed, since a new row has no state before the write and a
        // deleted one has none after it. An UPDATE is checked on both sides, so a user can neither
        // change a foreign row nor give their own away. Index 0 is UserID.
        const auto own = [](const std::vector<StoreValue>* values) {
            return values == nullptr || values->at(0) == StoreValue::Int64(kOwnUser);
        };
        return own(write.before) && own(write.after);
    };
    const std::string insert = "INSERT [UserID],Application,Value INTO [kez_UserSettings] VALUES (";
    Done(insert + "5,'Console','A')");
    RqlResult result;
    DBERROR error;
    EXPECT_EQ(Run(insert + "6,'Console','B')", result, error), ERqlOutcome::failed);
    EXPECT_EQ(error.GetCode(), RqlError::errAccessDenied);
    EXPECT_EQ(error[4], RqlError::accessDenied);

    m_rights.allowWrite = nullptr;
    Done(insert + "6,'Console','B')");
    // This rule looks only at the row as it would become. Taking over the row of user 6 is
    // therefore allowed, while the rule above would refuse it because of its old state.
    m_rights.allowWrite = [](const IRqlRights::SRowWrite& write) {
        return write.after == nullptr || write.after->at(0) == StoreValue::Int64(kOwnUser);
    };
    Done("UPDATE [kez_UserSettings] SET Value = 'mine' WHERE UserID = 5");
    EXPECT_EQ(Run("UPDATE [kez_UserSettings] SET UserID = 5 WHERE UserID = 6", result, error), ERqlOutcome::done);
    // Both rows belong to user 5 by now, and both would become rows of user 6, so the statement is
    // refused and nothing changes.
    EXPECT_EQ(Run("UPDATE [kez_UserSettings] SET UserID = 6", result, error), ERqlOutcome::failed);
    EXPECT_EQ(Rows("SELECT [UserID],Value FROM [kez_UserSettings]"), (std::vector<std::string>{"5,'B'", "5,'mine'"}));

    m_rights.writes.clear();
    Done("DELETE FROM [kez_UserSettings]");
    // The delete passes because a removed row has no state after the write. The check is asked
    // once for each row, hence two entries for one statement.
    EXPECT_EQ(m_rights.writes,
              (std::vector<IRqlRights::EWrite>{IRqlRights::EWrite::remove, IRqlRights::EWrite::remove}));

    m_rights.allowRead = [](const CatalogueTable& table) { return table.name != "sys_Journal"; };
    EXPECT_EQ(Run("SELECT * FROM [sys_Journal]", result, error), ERqlOutcome::failed);
    EXPECT_EQ(error.GetCode(), RqlError::errAccessDenied);
    // One unreadable table is enough to refuse a join, even when the other one may be read.
    EXPECT_EQ(Run("SELECT * FROM [sys_Alert], [sys_Journal]", result, error), ERqlOutcome::failed);
    EXPECT_EQ(error.GetCode(), RqlError::errAccessDenied);
    Done("SELECT * FROM [sys_Alert]");
}

TEST_F(RqlExecutorTest, WithoutHooksEverythingIsAllowed)
{
    RqlResult result;
    DBERROR error;
    EXPECT_EQ(m_executor->Execute("INSERT [StudioID],CameraID INTO [kez_VRStudio_Setup] VALUES (1,1)", result, error),
              ERqlOutcome::done);
    // The statement text is built from the first result before the call begins, so the same object
    // can then take the result of the second statement.
    EXPECT_EQ(m_executor->Execute("RQL GET " + Braced(result.changedRows.at(0)), result, error), ERqlOutcome::done);
    EXPECT_EQ(RowText(result.rows.at(0)), "1,1,NULL");
    // The fixture's recorder is only told about statements that are given its hooks, so it stays
    // empty although a row was inserted.
    EXPECT_TRUE(m_notifications.committed.empty());
}

} // namespace
