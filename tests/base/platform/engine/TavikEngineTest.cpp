// The Tavik tables on the server side: in every server's catalogue, added to older servers.

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/Notification.h"
#include "base/platform/engine/core/TaskRunner.h"
#include "base/platform/engine/core/TavikCleanup.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/TavikTables.h"
#include "support/EngineFixture.h"
#include "support/ServerDatabase.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kez::engine;
using DBERROR = CVDBConstants::DBERROR;
using kez::test::TestServerRoot;

namespace {

// Checks the tables of kez::tavik::Tables() in a running engine: opening a server creates or adds
// them, the integrity check reports rows that do not fit their key, and the clean-up tasks delete
// what their commands say. Content is written through RQL as the administrator; RunSql and ReadSql
// go to the server's database directly, to alter its catalogue and to read the stored
// notifications. Rows written with an RQL REP prefix get the UUID derived from their key, by which
// the tests recognise them later. A clean-up test writes content, then a task, waits for the
// task's journal entry and then compares the tables.
class TavikEngineTest : public kez::test::EngineFixture
{
protected:
    TavikEngineTest() : EngineFixture("Tavik") {}

    RqlResult Rql(const std::string& statement)
    {
        RqlResult result;
        DBERROR error;
        // A refused statement marks the test as failed but does not end it; the caller goes on
        // with whatever the result holds.
        EXPECT_TRUE(Engine().ExecuteRql(m_admin, statement, result, error))
            << statement << ": " << TestServerRoot::Describe(error);
        return result;
    }

    // Statements straight on the server's database, beside the engine.
    void RunSql(const std::vector<std::string>& statements)
    {
        // All statements share one write transaction, and a failing one returns before the commit.
        // Both callers close the engine first, so that the next open is what meets the changed
        // catalogue.
        kez::test::ServerDatabase store;
        StoreError error;
        ASSERT_TRUE(store.Open(ServerFolder(), error)) << error.message;
        auto transaction = store.Begin(ETransactionKind::write, error);
        ASSERT_TRUE(transaction) << error.message;
        const EngineSql sql(store.GetDialect());
        for (const std::string& statement : statements)
            ASSERT_TRUE(sql.Run(*transaction, statement, {}, error)) << statement << ": " << error.message;
        ASSERT_TRUE(transaction->Commit(error)) << error.message;
    }

    // Reads straight from the server's database, beside the engine.
    template <class Read> void ReadSql(const std::string& statement, const std::vector<StoreValue>& values, Read read)
    {
        // Unlike RunSql this is used while the engine is open, in a read transaction of its own. A
        // failure ends this helper without calling read for further rows, so callers give their
        // results a starting value.
        kez::test::ServerDatabase store;
        StoreError error;
        ASSERT_TRUE(store.Open(ServerFolder(), error)) << error.message;
        auto transaction = store.Begin(ETransactionKind::read, error);
        ASSERT_TRUE(transaction) << error.message;
        auto rows = EngineSql(store.GetDialect()).Query(*transaction, statement, values, error);
        ASSERT_TRUE(rows && rows->ForEachRow(error,
                                             [&](const IStatement& row) {
                                                 read(row);
                                                 return true;
                                             }))
            << statement << ": " << error.message;
    }

    void Reopen()
    {
        // The engine is let go first, so that the connect is a new open of the server and runs
        // what an open does to its tables.
        m_engine.reset();
        ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    }

    // Every Tavik table answers SELECT * with the columns of its definition.
    void ExpectTavikTables()
    {
        for (const CatalogueTable& table : kez::tavik::Tables()) {
            SCOPED_TRACE(table.name);
            const RqlResult result = Rql("SELECT * FROM [" + table.name + "]");
            // The loop indexes both lists by the same i, so a differing count has to stop here.
            // Columns are compared by position, which makes their order part of what is checked.
            ASSERT_EQ(result.columns.size(), table.columns.size());
            for (std::size_t i = 0; i < table.columns.size(); ++i) {
                // The UUIDs must match as well as the names: a table made anew with UUIDs of its
                // own would pass a check by name.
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
    // The UUID in braces becomes that of the new row, in place of one the engine would choose; the
    // last check reads it back.
    Rql("RQL REP #0#, '', {" + row + "} $ INSERT [KindID], Name INTO [tvk_ElementKind] VALUES (7, 'Voice')");
    const RqlResult kinds = Rql("SELECT [KindID], Name FROM [tvk_ElementKind]");
    ASSERT_EQ(kinds.rows.size(), 1u);
    EXPECT_EQ(kinds.rows[0].rowUuids[0], kez::tavik::RowUuidOfKind(7));
}

// A server made before the Tavik tables: they are added when it is opened, its other rows kept.
TEST_F(TavikEngineTest, AnOlderServerGetsTheTavikTablesWhenOpened)
{
    // A row in a table outside the Tavik set, to show that adding the missing tables leaves other
    // data alone.
    Rql("INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (1,2,'kept')");
    m_engine.reset();
    std::vector<std::string> drop;
    for (const CatalogueTable& table : kez::tavik::Tables()) {
        drop.push_back("DROP TABLE \"" + table.name + "\"");
        // The columns go before the table's row in rql_tables, because the subselect finds their
        // table_uuid through that row. The other way round it would find nothing and the column
        // descriptions would stay.
        drop.push_back("DELETE FROM rql_columns WHERE table_uuid = (SELECT table_uuid FROM rql_tables WHERE name = '" +
                       table.name + "')");
        drop.push_back("DELETE FROM rql_tables WHERE name = '" + table.name + "'");
    }
    ASSERT_NO_FATAL_FAILURE(RunSql(drop));
    // This open is the one under test: it meets a catalogue without any of the Tavik tables.
    ASSERT_NO_FATAL_FAILURE(ConnectAsAdministrator());
    ASSERT_NO_FATAL_FAILURE(ExpectTavikTables());
    EXPECT_EQ(Rql("SELECT [Value] FROM [kez_VRStudio_Setup]").rows.size(), 1u);
    // Shows that an added table takes rows, and leaves one that would be gone if the next open
    // made the table again.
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
    // Leaves a table of the right name with a foreign column and no description in rql_tables or
    // rql_columns. As above, the columns' descriptions go before the row that leads to them.
    ASSERT_NO_FATAL_FAILURE(
        RunSql({"DROP TABLE \"tvk_Lock\"",
                "DELETE FROM rql_columns WHERE table_uuid = (SELECT table_uuid FROM rql_tables "
                "WHERE name = 'tvk_Lock')",
                "DELETE FROM rql_tables WHERE name = 'tvk_Lock'", "CREATE TABLE \"tvk_Lock\" (other INTEGER)"}));
    std::shared_ptr<IServerEngine> engine;
    DBERROR error;
    // Connects directly, because here the refusal and its error are the wanted result.
    EXPECT_FALSE(kez::rpc::EngineConnector::Connect("LOCALHOST", ServerName(), kPort, engine, error));
    // The error has to name the table, since that is what tells an administrator which one stands
    // in the way.
    EXPECT_NE(TestServerRoot::Describe(error).find("tvk_Lock"), std::string::npos) << TestServerRoot::Describe(error);
}

// The server check's Tavik findings: rows whose UUID their key does not give, keys held twice.
TEST_F(TavikEngineTest, TheCheckFindsTavikRowsOutOfKey)
{
    // Gives the UUID of the row a statement inserted. Without an RQL REP prefix the engine chooses
    // it, so it does not come from the key. at(0) throws if the statement changed no row.
    const auto uuidOf = [&](const std::string& statement) { return Rql(statement).changedRows.at(0); };
    // Used twice: behind the REP prefix for the proper row, and bare for a second row of the same
    // key.
    const std::string kind = "INSERT [KindID], Name INTO [tvk_ElementKind] VALUES (5, 'k')";
    const std::string rep = "RQL REP #0#, '', {" + kez::tavik::RowUuidOfKind(5).ToString() + "} $ " + kind;
    const std::string sequence = "RQL REP #0#, '', {" + kez::tavik::RowUuidOfSequence("Seq").ToString() +
                                 "} $ INSERT [Name], Value INTO [tvk_Sequence] VALUES ('Seq', 1)";
    const std::string link = "RQL REP #0#, '', {" + kez::tavik::RowUuidOfLink(1, 2).ToString() +
                             "} $ INSERT [ParentID], ChildID, Position INTO [tvk_ElementLink] VALUES (1, 2, 0)";
    // Runs the check afresh at each call and returns its findings in the order given, which the
    // comparisons below include.
    const auto faults = [&] {
        std::vector<std::string> found;
        DBERROR error;
        EXPECT_TRUE(Engine().CheckIntegrity(m_admin, found, error)) << TestServerRoot::Describe(error);
        return found;
    };
    // Rows of their keys' UUIDs check clean.
    Rql(rep);
    Rql(sequence);
    Rql(link);
    EXPECT_EQ(faults(), std::vector<std::string>{});

    // Link 3-4 is a key of its own, so the one finding is about its UUID and none is about a
    // shared key.
    const CUUID stray = uuidOf("INSERT [ParentID], ChildID, Position INTO [tvk_ElementLink] VALUES (3, 4, 0)");
    EXPECT_EQ(faults(), std::vector<std::string>{"Tavik row whose UUID its key does not give (tvk_ElementLink): " +
                                                 stray.ToString()});
    // Takes the stray link away again, so that the last list holds findings about tvk_ElementKind
    // alone.
    Rql("DELETE FROM [tvk_ElementLink] WHERE ParentID = 3");

    // A second row of kind 5: both rows of the key are listed, the second also for its UUID.
    const CUUID second = uuidOf(kind);
    std::vector<std::string> expected = {"Tavik row whose UUID its key does not give (tvk_ElementKind): " +
                                         second.ToString()};
    // The check lists the rows of a shared key in UUID order. The second UUID is the engine's
    // choice and may sort before or after the derived one, so the expected order is worked out
    // here.
    std::vector<CUUID> rows = {kez::tavik::RowUuidOfKind(5), second};
    std::sort(rows.begin(), rows.end());
    for (const CUUID& row : rows)
        expected.push_back("Tavik row of a key another row holds too (tvk_ElementKind): " + row.ToString());
    // Three findings for two rows: one for the second row's UUID, then one for each holder of key
    // 5.
    EXPECT_EQ(faults(), expected);
}

// The engine's clock: time() reads the coarse clock, which can lag a second boundary.
std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Braced(const CUUID& uuid)
{
    // RQL takes a UUID in braces, and ToString gives it without them.
    return "{" + uuid.ToString() + "}";
}

std::string DataCommand(const std::string& expiration, const std::string& library, const std::string& integrity)
{
    // The values go in as text, unchecked, so that a case can pass an empty, hexadecimal or
    // blank-led one. The flags are attributes and the interval is an element. As no single quote
    // occurs, the text can stand between quotes in WriteTask's statement.
    return "<?xml version=\"1.0\"?>\n<NKEZXML version=\"1\">\n\t<KEZApplication main=\"KezDbTerminal\" "
           "func=\"razCleanupTavikDataelements\" version=\"1\">\n\t\t<ApplicationData info=\"0\" "
           "cleanuplibraryelements=\"" +
           library + "\" integritycleanup=\"" + integrity + "\">\n\t\t\t<ExpirationInterval>" + expiration +
           "</ExpirationInterval>\n\t\t</ApplicationData>\n\t</KEZApplication>\n</NKEZXML>\n";
}

std::string ChangeLogCommand(const std::string& expiration)
{
    // The envelope is that of DataCommand with another func, so each of the two serves as the
    // wrong command for the other's reader.
    return "<?xml version=\"1.0\"?>\n<NKEZXML version=\"1\">\n\t<KEZApplication main=\"KezDbTerminal\" "
           "func=\"razCleanupTavikChangelog\" version=\"1\">\n\t\t<ApplicationData info=\"0\">\n\t\t\t"
           "<ExpirationInterval>" +
           expiration + "</ExpirationInterval>\n\t\t</ApplicationData>\n\t</KEZApplication>\n</NKEZXML>\n";
}

TEST(TavikEngineCleanupCommands, CommandsGiveTheirValuesOrNone)
{
    struct SCase
    {
        const char* name;
        std::string text;
        bool read;
        TavikCleanup::SDataCommand want;
    };
    // Intervals are in seconds: 1209600 is 14 days of 86400. A flag is on when its number is not
    // zero, so 0x10 (16) and -1 are on and 0X0 is off despite its leading blank. A missing or
    // negative interval becomes 0 while the command still counts as read and keeps its flags. The
    // damaged text is cut after 80 characters, inside the KEZApplication tag.
    const SCase cases[] = {
        {"two weeks, library, no integrity", DataCommand("1209600", "1", "0"), true, {1209600, true, false}},
        {"flags in hexadecimal", DataCommand("60", "0x10", " 0X0"), true, {60, true, false}},
        {"a negative flag counts", DataCommand("60", "0", "-1"), true, {60, false, true}},
        {"no flags, no interval", DataCommand("", "", ""), true, {0, false, false}},
        {"a negative interval is none", DataCommand("-5", "1", "1"), true, {0, true, true}},
        {"the change-log command", ChangeLogCommand("86400"), false, {}},
        {"damaged XML", DataCommand("60", "1", "1").substr(0, 80), false, {}},
        {"empty", "", false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with values that no case expects together, so a field the reader leaves untouched
        // shows up, also when the command is refused.
        TavikCleanup::SDataCommand command{7, true, true};
        EXPECT_EQ(TavikCleanup::ReadDataCommand(c.text, command), c.read);
        EXPECT_EQ(command.expiration, c.want.expiration);
        EXPECT_EQ(command.libraryElements, c.want.libraryElements);
        EXPECT_EQ(command.integrity, c.want.integrity);
    }
    // Starts at neither expected value. The refused command further down must put 0 in place of
    // the 86400 read before it.
    std::int64_t expiration = 5;
    EXPECT_TRUE(TavikCleanup::ReadChangeLogCommand(ChangeLogCommand("86400"), expiration));
    EXPECT_EQ(expiration, 86400);
    EXPECT_FALSE(TavikCleanup::ReadChangeLogCommand(DataCommand("86400", "1", "1"), expiration));
    EXPECT_EQ(expiration, 0);
}

// Elements 1 and 2 (library) are old, 3 and 4 (library) new; the links are 1-3, 2-4, 3-4 and
// 3-99, whose child is missing.
class TavikEngineCleanupTest : public TavikEngineTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TavikEngineTest::SetUp());
        // Taken once for the whole test: the ages of the rows, the tasks' due times and the
        // expected values all count from the same moment, however long the test runs.
        m_now = Now();
    }

    void WriteContent()
    {
        // Makes the function repeatable: each case starts from the same rows, whatever the last
        // run deleted or logged. The results are not looked at; on the first call the tables are
        // still empty.
        for (const char* table : {"tvk_DataElement", "tvk_ElementLink", "tvk_ChangeLog"}) {
            RqlResult result;
            DBERROR error;
            Engine().ExecuteRql(m_admin, std::string("DELETE FROM [") + table + "]", result, error);
        }
        const std::int64_t old = m_now - 10 * 86400;
        // Each entry is an ID with its library flag and time of change. All four elements are
        // created ten days ago and differ in Modified alone, so the survival of 3 and 4 shows that
        // age is counted from the last change.
        const std::pair<int, std::pair<int, std::int64_t>> elements[] = {
            {1, {0, old}}, {2, {1, old}}, {3, {0, m_now}}, {4, {1, m_now}}};
        for (const auto& [id, what] : elements)
            Rql("RQL REP #0#, '', " + Braced(kez::tavik::RowUuidOfElement(id)) +
                " $ INSERT [ElementID], KindID, Name, IsLibrary, Created, Modified INTO [tvk_DataElement] VALUES (" +
                std::to_string(id) + ", 1, 'e', " + std::to_string(what.first) + ", #" + std::to_string(old) + "#, #" +
                std::to_string(what.second) + "#)");
        // A link's UUID comes from parent and child together, which lets the tests name the row of
        // a deleted link later.
        for (const auto& [parent, child] : kLinks)
            Rql("RQL REP #0#, '', " + Braced(kez::tavik::RowUuidOfLink(parent, child)) +
                " $ INSERT [ParentID], ChildID, Position INTO [tvk_ElementLink] VALUES (" + std::to_string(parent) +
                ", " + std::to_string(child) + ", 0)");
        // Kinds are not emptied above. Written again under the same UUID, the row replaces itself,
        // so there is still one after several calls.
        Rql("RQL REP #0#, '', " + Braced(kez::tavik::RowUuidOfKind(1)) +
            " $ INSERT [KindID], Name INTO [tvk_ElementKind] VALUES (1, 'k')");
        // One entry is three days old and one is new, on either side of the one day the change-log
        // test keeps. Their Action is 1, which keeps them apart from the entries with Action 3
        // that a clean-up adds.
        for (const std::int64_t at : {m_now - 3 * 86400, m_now})
            Rql("INSERT [ChangedAt], TableName, Action, Rows INTO [tvk_ChangeLog] VALUES (#" + std::to_string(at) +
                "#, 'tvk_DataElement', 1, 4)");
    }

    // A task of the Tavik application, due once a few seconds ago; each call a due of its own.
    void WriteTask(const char* taskId, const std::string& command)
    {
        RqlResult result;
        DBERROR error;
        // Clears the row an earlier case wrote under the same task ID; the first time there is
        // none, and the result is not looked at.
        Engine().ExecuteRql(m_admin, "DELETE FROM [sys_Scheduler_Task] WHERE TaskID = {" + std::string(taskId) + "}",
                            result, error);
        // A due time that has been run is not run again, so each call needs another one: the first
        // task is due at m_now - 5, the second at m_now - 6 and so on. All lie in the past, so the
        // runner finds them due at once.
        const std::string at = std::to_string(m_now - 5 - m_tasks++);
        Rql("INSERT [TaskID],ApplicationID,Host,Name,Command,StartDateTime,EndDateTime,Interval,Cleanup,OwnerID,Note,"
            "CreationDate,ModificationDate,Paused INTO [sys_Scheduler_Task] VALUES ({" +
            std::string(taskId) + "},{" + TaskRunner::kTavikApplicationId + "},'localhost','Tavik task','" + command +
            "',#" + at + "#,#" + at + "#,1,0,1,'',#" + at + "#,NULL,0)");
    }

    std::vector<std::string> Journal(const char* taskId)
    {
        // A task's journal entries carry its ID as their SystemID. WaitForRun takes the last line
        // for the newest.
        std::vector<std::string> lines;
        for (const RqlResult::SRow& row :
             Rql("SELECT [Data] FROM [sys_Journal] WHERE SystemID = {" + std::string(taskId) + "}").rows)
            lines.push_back(row.values.at(0).AsText());
        return lines;
    }

    // Waits for the journal entry of the next run of the task.
    std::string WaitForRun(const char* taskId, std::size_t before)
    {
        // The caller must count the entries before it writes the task. Counted afterwards, a quick
        // run would already be included and the wait would be for one that never comes.
        EXPECT_TRUE(kez::test::WaitUntil([&] { return Journal(taskId).size() > before; }));
        const std::vector<std::string> lines = Journal(taskId);
        // If the wait ran out there may be no line at all, and the empty string then fails the
        // caller's comparison instead of back() being called on an empty list.
        return lines.size() > before ? lines.back() : std::string();
    }

    std::set<int> Elements()
    {
        // A set, so that the comparison does not depend on the order in which rows are answered.
        std::set<int> ids;
        for (const RqlResult::SRow& row : Rql("SELECT [ElementID] FROM [tvk_DataElement]").rows)
            ids.insert(static_cast<int>(row.values.at(0).AsInt64()));
        return ids;
    }

    std::set<std::pair<int, int>> Links()
    {
        std::set<std::pair<int, int>> links;
        for (const RqlResult::SRow& row : Rql("SELECT [ParentID], ChildID FROM [tvk_ElementLink]").rows)
            links.insert({static_cast<int>(row.values.at(0).AsInt64()), static_cast<int>(row.values.at(1).AsInt64())});
        return links;
    }

    std::int64_t LastNote()
    {
        // With no notification stored, COALESCE makes the maximum 0 instead of NULL, and Notes(0)
        // then covers everything.
        std::int64_t last = 0;
        ReadSql("SELECT COALESCE(MAX(seq), 0) FROM engine_notifications", {},
                [&](const IStatement& row) { last = EngineSql::Int(row, 0); });
        return last;
    }

    // The row notifications after since: (kind, table, row).
    std::set<std::tuple<int, CUUID, CUUID>> Notes(std::int64_t since)
    {
        // In an update notification, first holds the table's UUID and third the row's. As a set
        // this shows whether a row was notified, not how often.
        std::set<std::tuple<int, CUUID, CUUID>> notes;
        ReadSql("SELECT kind, first, third FROM engine_notifications WHERE category = ?1 AND seq > ?2",
                {StoreValue::Int64(static_cast<int>(Notification::ECategory::update)), StoreValue::Int64(since)},
                [&](const IStatement& row) {
                    notes.insert(
                        {static_cast<int>(EngineSql::Int(row, 0)), EngineSql::Uuid(row, 1), EngineSql::Uuid(row, 2)});
                });
        return notes;
    }

    static constexpr std::pair<int, int> kLinks[] = {{1, 3}, {2, 4}, {3, 4}, {3, 99}};
    std::int64_t m_now = 0;
    int m_tasks = 0;
};

// Each case restores the content, writes its task and compares four things with the state before:
// the tables, the journal line, the notifications and the change log.
TEST_F(TavikEngineCleanupTest, TheDataTaskDeletesOldElementsAsItsFlagsSay)
{
    using LinkSet = std::set<std::pair<int, int>>;
    struct SCase
    {
        const char* name;
        std::string command;
        std::set<int> elements;
        LinkSet links;
        const char* journal;
    };
    // Seven days, so the elements changed ten days ago have expired and those changed now have
    // not.
    const std::string week = "604800";
    // An element takes its links along: without element 1, link 1-3 goes, and without 2, link 2-4.
    // The integrity flag adds 3-99, whose child does not exist, so both flags together delete 2
    // elements and 3 links. At 8640000 s, or 100 days, nothing has expired, yet 3-99 still goes.
    // Without an interval the run is skipped altogether, integrity clean-up included.
    const SCase cases[] = {
        {"library elements kept",
         DataCommand(week, "0", "0"),
         {2, 3, 4},
         {{2, 4}, {3, 4}, {3, 99}},
         "Tavik data clean-up: 1 data element and 1 element link deleted (library elements kept)."},
        {"library elements too",
         DataCommand(week, "0x1", "0"),
         {3, 4},
         {{3, 4}, {3, 99}},
         "Tavik data clean-up: 2 data elements and 2 element links deleted (library elements included)."},
        {"integrity clean-up",
         DataCommand(week, "0", "1"),
         {2, 3, 4},
         {{2, 4}, {3, 4}},
         "Tavik data clean-up: 1 data element and 2 element links deleted (library elements kept, with integrity "
         "clean-up)."},
        {"both",
         DataCommand(week, "1", "1"),
         {3, 4},
         {{3, 4}},
         "Tavik data clean-up: 2 data elements and 3 element links deleted (library elements included, with "
         "integrity clean-up)."},
        {"an interval longer than the elements' age",
         DataCommand("8640000", "1", "1"),
         {1, 2, 3, 4},
         {{1, 3}, {2, 4}, {3, 4}},
         "Tavik data clean-up: 0 data elements and 1 element link deleted (library elements included, with "
         "integrity clean-up)."},
        {"no interval",
         DataCommand("0", "1", "1"),
         {1, 2, 3, 4},
         {{1, 3}, {2, 4}, {3, 4}, {3, 99}},
         "Tavik data clean-up skipped: the task's command gives no expiration interval."},
        {"another command",
         ChangeLogCommand(week),
         {1, 2, 3, 4},
         {{1, 3}, {2, 4}, {3, 4}, {3, 99}},
         "Tavik data clean-up skipped: the task's command is no Tavik data clean-up command."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteContent());
        const std::set<int> before = Elements();
        const LinkSet linksBefore = Links();
        // Earlier cases have left their entries in the journal, so the new run is recognised by
        // the count going up.
        const std::size_t runs = Journal(TavikCleanup::kDataTaskId).size();
        // Taken after WriteContent, whose own deletes would otherwise be found among the
        // clean-up's notifications.
        const std::int64_t since = LastNote();
        ASSERT_NO_FATAL_FAILURE(WriteTask(TavikCleanup::kDataTaskId, c.command));
        // The wait comes before the tables are read; until the entry is there the run may still be
        // under way.
        EXPECT_EQ(WaitForRun(TavikCleanup::kDataTaskId, runs), c.journal);
        EXPECT_EQ(Elements(), c.elements);
        EXPECT_EQ(Links(), c.links);
        EXPECT_EQ(Rql("SELECT [KindID] FROM [tvk_ElementKind]").rows.size(), 1u);

        // Each deleted row is notified as an RQL delete; each table that lost rows has its
        // change-log row.
        const std::set<std::tuple<int, CUUID, CUUID>> notes = Notes(since);
        // Goes through the rows that existed before, not the expected ones, so it catches both a
        // deletion without a notification and a notification for a row that stayed.
        for (const int id : before) {
            const bool gone = c.elements.count(id) == 0;
            EXPECT_EQ(notes.count({Notification::kRowDelete, CUUID(kez::tavik::DataElement::kTableUuid),
                                   kez::tavik::RowUuidOfElement(id)}),
                      gone ? 1u : 0u)
                << id;
        }
        // Link 3-99 is checked like the others: its UUID needs the two IDs alone, not an existing
        // child.
        for (const auto& [parent, child] : linksBefore) {
            const bool gone = c.links.count({parent, child}) == 0;
            EXPECT_EQ(notes.count({Notification::kRowDelete, CUUID(kez::tavik::ElementLink::kTableUuid),
                                   kez::tavik::RowUuidOfLink(parent, child)}),
                      gone ? 1u : 0u)
                << parent << "-" << child;
        }
        // Counts tables, not rows: the case with both flags expects 2 entries, the long interval
        // 1, because only links were lost, and a skipped run 0.
        const std::size_t cleanedUp =
            (c.elements.size() < before.size() ? 1u : 0u) + (c.links.size() < linksBefore.size() ? 1u : 0u);
        EXPECT_EQ(Rql("SELECT [Rows] FROM [tvk_ChangeLog] WHERE Action = 3").rows.size(), cleanedUp);
    }
}

TEST_F(TavikEngineCleanupTest, ADueRunHappensOnce)
{
    ASSERT_NO_FATAL_FAILURE(WriteContent());
    ASSERT_NO_FATAL_FAILURE(WriteTask(TavikCleanup::kDataTaskId, DataCommand("604800", "1", "0")));
    // A new server has no entry for this task, so the wait starts from 0. Here the end of the run
    // matters and not its text.
    WaitForRun(TavikCleanup::kDataTaskId, 0);
    // The same old element written again stays: the run is not repeated, not even by a server
    // opened afresh.
    ASSERT_NO_FATAL_FAILURE(WriteContent());
    ASSERT_NO_FATAL_FAILURE(Reopen());
    // Gives the reopened server time for several passes, in which a repeated run would happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The journal outlives the reopening, so the single entry is that of the first run.
    EXPECT_EQ(Journal(TavikCleanup::kDataTaskId).size(), 1u);
    // Elements 1 and 2 have expired by the task's command, library flag included, so a second run
    // would have deleted both.
    EXPECT_EQ(Elements(), (std::set<int>{1, 2, 3, 4}));
}

TEST_F(TavikEngineCleanupTest, TheChangeLogTaskDeletesOldEntriesOnly)
{
    ASSERT_NO_FATAL_FAILURE(WriteContent());
    const std::int64_t since = LastNote();
    std::vector<CUUID> old;
    // These rows were inserted without a REP prefix, so their UUIDs cannot be worked out from a
    // key. The old entry's UUID is read now, while the row still exists, for the notification
    // check below.
    for (const RqlResult::SRow& row :
         Rql("SELECT [ChangedAt] FROM [tvk_ChangeLog] WHERE ChangedAt < #" + std::to_string(m_now - 86400) + "#").rows)
        old.push_back(row.rowUuids.at(0));
    ASSERT_EQ(old.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(WriteTask(TavikCleanup::kChangeLogTaskId, ChangeLogCommand("86400")));
    EXPECT_EQ(WaitForRun(TavikCleanup::kChangeLogTaskId, 0), "Tavik change log clean-up: 1 entry deleted.");
    const RqlResult left = Rql("SELECT [ChangedAt] FROM [tvk_ChangeLog]");
    // A single row left also shows that this clean-up adds no entry of its own to the table it
    // cleans.
    ASSERT_EQ(left.rows.size(), 1u);
    EXPECT_EQ(left.rows[0].values.at(0).AsInt64(), m_now);
    // The entry's deletion is notified under its own UUID, like that of an element or a link.
    EXPECT_EQ(Notes(since).count({Notification::kRowDelete, CUUID(kez::tavik::ChangeLog::kTableUuid), old[0]}), 1u);
    // Nothing else was touched.
    EXPECT_EQ(Elements(), (std::set<int>{1, 2, 3, 4}));
    // All four links remain, 3-99 among them: removing links without a child belongs to the data
    // task.
    EXPECT_EQ(Links().size(), 4u);
}

} // namespace
