// Who may write each table of the catalogue through RQL: a user outside the administrators and
// an administrator, each inserting, changing and deleting a row of every table, allowed or
// refused as the table of rights says; and a table the rights do not name.
#include "RqlServerFixture.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/engine/core/RqlSessionRights.h"
#include "base/platform/engine/core/TaskRunner.h"
#include "base/platform/engine/core/TavikCleanup.h"
#include "base/platform/engine/store/SystemTables.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/platform/kezdbi/VDBEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using kez::engine::RqlSessionRights;

// Who may run a statement, as the test expects it.
enum class EWho
{
    // Includes the administrators: a statement open to everyone has to succeed for both users of
    // the test.
    everyone,
    administrators,
};

constexpr int errAccessDenied = -32752;
// Because the ids are fixed, the key conditions can name them and Prepare can clear the same row
// before each statement.
constexpr const char* kTaskId = "0BADF00D-0000-4000-8000000000000401";
constexpr const char* kExceptionId = "0BADF00D-0000-4000-8000000000000402";
constexpr const char* kApplicationId = "0BADF00D-0000-4000-8000000000000403";
constexpr const char* kGroupId = "0BADF00D-0000-4000-8000000000000404";
constexpr const char* kDeployApplicationId = "49DEE533-C6FB-4837-9841B0BF403E0C89";
// The quotes are part of the constant, so it is pasted into values and conditions as a finished
// literal.
constexpr const char* kSample = "'Rights sample'";

std::string Braced(const std::string& uuid)
{
    return "{" + uuid + "}";
}

// The template row needs a well-formed document even for the administrator, since the content of a
// written row is checked as well as the right to write it.
std::string TemplateXml()
{
    using namespace NVQZAddons;
    CVQZTemplate made(CUUID(kGroupId), "Rights sample", 1, eStageDraft, eTemplateTypeUserDefined, CTimeVQZA(), 0, "",
                      CUUID(), false, true, CVQZTemplateData());
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", eDataTypeString, false, "", "")));
    std::string xml;
    EXPECT_EQ(CVQZAddonXML::GetTemplateXML(made, xml, false), eErrorSuccess);
    return xml;
}

// The values follow the order of the task column list in Cases, and the two have to be changed
// together. The interval is 3600 here, so the update to 7200 is a visible change.
std::string TaskValues(const std::string& taskId, const std::string& applicationId)
{
    return "(" + Braced(taskId) + "," + Braced(applicationId) + ",'agent','Task','<Commands/>',3600,0,1,#1700000000#)";
}

// One row of a table, the statements that write it, and who may run each.
struct SCase
{
    const char* what;
    const char* table;
    std::string columns; // the INSERT's column list
    std::string values;  // the INSERT's VALUES
    // Has to find the row both before and after the update, so the column it tests must not be one
    // that the change sets.
    std::string key;     // a condition that finds the row
    // It is pasted after SET and again after AND, so it has to be a single "column = value"; a
    // comma list would do for the first but not for the second. The value must differ from the
    // inserted one, or a refused update would look like a successful one.
    std::string change;  // an UPDATE's SET, and the condition that holds after it
    EWho insert;
    EWho update;
    EWho remove;
};

// Turns each row of Cases into three statements. Prepare brings the table into the state a
// statement needs, Statement writes its text, Run executes it as the user in question, and Count
// looks at the outcome as the administrator.
class RqlWriteRightsTest : public kez::test::RqlServerFixture
{
protected:
    enum class EKind
    {
        insert,
        update,
        remove,
    };

    void SetUp() override
    {
        RqlServerFixture::SetUp();
        // Fatal failures of the base set-up do not end this function by themselves, and
        // AddDataFile needs the administrator's session.
        if (HasFatalFailure())
            return;
        CUUID made;
        ASSERT_NO_FATAL_FAILURE(AddDataFile(made));
        // Kept as text, because it is pasted into the add-on's values and key.
        m_object = made.ToString();
    }

    int Run(const std::string& statement, const CKezDbI& session)
    {
        CVDBEngine engine(&session);
        CVDBResult result;
        return engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result);
    }

    std::size_t Count(const SCase& c, const std::string& where)
    {
        CVDBEngine engine(&m_admin);
        CVDBResult result;
        const std::string statement = std::string("SELECT * FROM [") + c.table + "] WHERE " + where;
        // The select itself has to succeed; otherwise the empty result of a failed one would pass
        // for a table without the row.
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result), 1)
            << statement << ": " << Describe(m_admin);
        return result.size();
    }

    static std::string Insert(const SCase& c)
    {
        // For the Tavik sequence this gives INSERT [Name],Value INTO [tvk_Sequence] VALUES
        // ('Rights sample',5).
        return "INSERT " + c.columns + " INTO [" + c.table + "] VALUES " + c.values;
    }

    static std::string Statement(const SCase& c, EKind kind)
    {
        switch (kind) {
        case EKind::insert:
            return Insert(c);
        case EKind::update:
            // For the Tavik sequence: UPDATE [tvk_Sequence] SET Value = 6 WHERE Name = 'Rights
            // sample'.
            return std::string("UPDATE [") + c.table + "] SET " + c.change + " WHERE " + c.key;
        case EKind::remove:
            return std::string("DELETE FROM [") + c.table + "] WHERE " + c.key;
        }
        return {};
    }

    // The table holds the row for a change or a delete, and not for an insert.
    void Prepare(const SCase& c, EKind kind)
    {
        // The answer of this delete is not looked at, since there may be no row to delete; the
        // count after it is what has to hold. The administrator does all of the preparing, so a
        // refusal seen later belongs to the statement under test.
        Run(std::string("DELETE FROM [") + c.table + "] WHERE " + c.key, m_admin);
        ASSERT_EQ(Count(c, c.key), 0u);
        if (kind != EKind::insert) {
            ASSERT_EQ(Run(Insert(c), m_admin), 1) << Insert(c) << ": " << Describe(m_admin);
        }
    }

    // Reads m_object for the add-on row, so it has to be called after SetUp.
    std::vector<SCase> Cases() const
    {
        const std::string task = "[TaskID],ApplicationID,Host,Name,Command,Interval,Cleanup,OwnerID,CreationDate";
        const std::string settings = "[UserID],Application,Value";
        constexpr EWho all = EWho::everyone;
        constexpr EWho admins = EWho::administrators;
        // Three rows open something to everyone: updating the Tavik clean-up task, inserting and
        // updating a journal entry, and all three kinds for a setting of the user's own. The two
        // task rows differ in ids and application, the two settings rows in the user id: 2 is
        // jane, 1 the Administrator. Both settings rows share one key, which works because Prepare
        // clears it each time.
        return {
            {"a deploy task", "sys_Scheduler_Task", task, TaskValues(kTaskId, kDeployApplicationId),
             "TaskID = " + Braced(kTaskId), "Interval = 7200", admins, admins, admins},
            {"a Tavik clean-up task", "sys_Scheduler_Task", task,
             TaskValues(kez::engine::TavikCleanup::kDataTaskId, kez::engine::TaskRunner::kTavikApplicationId),
             "TaskID = " + Braced(kez::engine::TavikCleanup::kDataTaskId), "Interval = 7200", admins, all, admins},
            {"a task exception", "sys_Scheduler_Exception", "[TaskID],Interval,CreationDate,OwnerID,ExceptionID",
             "(" + Braced(kTaskId) + ",3600,#1700000000#,1," + Braced(kExceptionId) + ")",
             "ExceptionID = " + Braced(kExceptionId), "Interval = 7200", admins, admins, admins},
            {"an application", "sys_Application", "[ApplicationID],Name",
             "(" + Braced(kApplicationId) + "," + kSample + ")", "ApplicationID = " + Braced(kApplicationId),
             "Name = 'Renamed'", admins, admins, admins},
            {"an alert", "sys_Alert", "[Level],ApplicationID,Subject,Description",
             "(7," + Braced(kApplicationId) + "," + kSample + ",'Disk almost full')",
             std::string("Subject = ") + kSample, "Level = 8", admins, admins, admins},
            {"a journal entry", "sys_Journal", "[Date],ApplicationID,AlertLevel,SystemID,Data",
             "(#1700000000#," + Braced(kApplicationId) + ",5,NULL," + kSample + ")", std::string("Data = ") + kSample,
             "AlertLevel = 6", all, all, admins},
            {"an add-on group", "sys_AddOn_Template_GroupInfo", "[GroupID],GroupName,GroupSortID,ParentID",
             "(" + Braced(kGroupId) + "," + kSample + ",3,NULL)", "GroupID = " + Braced(kGroupId), "GroupSortID = 9",
             admins, admins, admins},
            {"an add-on template", "sys_AddOn_Template",
             "[Name],SortID,StageID,TypeID,ModifiedBy,ModifiedAt,Data,GroupID,AdvancedInfo",
             std::string("(") + kSample + ",1,0,0,1,#0000000042#," + kez::test::Quoted(TemplateXml()) + ",NULL,NULL)",
             std::string("Name = ") + kSample, "SortID = 9", admins, admins, admins},
            {"an add-on", "sys_AddOn", "[SystemID],Data", "(" + Braced(m_object) + ",0)",
             "SystemID = " + Braced(m_object), "Data = 5", admins, admins, admins},
            {"a setting of the user's own", "kez_UserSettings", settings, std::string("(2,") + kSample + ",'x')",
             std::string("Application = ") + kSample, "Value = 'changed'", all, all, all},
            {"a setting of another user", "kez_UserSettings", settings, std::string("(1,") + kSample + ",'x')",
             std::string("Application = ") + kSample, "Value = 'changed'", admins, admins, admins},
            {"a VR studio setup", "kez_VRStudio_Setup", "[StudioID],CameraID,Value", "(9,9,'x')", "StudioID = 9",
             "Value = 'changed'", admins, admins, admins},
            {"a Tavik import", "tvk_ImportState", "[Status],Started,Updated,SessionID",
             "(1,#1700000000#,#1700000000#,77)", "SessionID = 77", "Status = 3", admins, admins, admins},
            {"a Tavik element", "tvk_DataElement", "[ElementID],KindID,Name,IsLibrary,Created,Modified",
             "(77,1,'e',0,#1700000000#,#1700000000#)", "ElementID = 77", "Name = 'renamed'", admins, admins, admins},
            {"a Tavik kind", "tvk_ElementKind", "[KindID],Name", "(77,'k')", "KindID = 77", "Name = 'renamed'", admins,
             admins, admins},
            {"a Tavik link", "tvk_ElementLink", "[ParentID],ChildID,Position", "(77,78,0)", "ParentID = 77",
             "Position = 1", admins, admins, admins},
            {"a Tavik sequence", "tvk_Sequence", "[Name],Value", std::string("(") + kSample + ",5)",
             std::string("Name = ") + kSample, "Value = 6", admins, admins, admins},
            {"a Tavik change", "tvk_ChangeLog", "[ChangedAt],TableName,Action,Rows",
             std::string("(#1700000000#,") + kSample + ",1,4)", std::string("TableName = ") + kSample, "Rows = 5",
             admins, admins, admins},
            {"a Tavik lock", "tvk_Lock", "[SessionID],LockedAt,Holder", "(77,#1700000000#,'diff')", "SessionID = 77",
             "Holder = 'other'", admins, admins, admins},
        };
    }

    std::string m_object;
};

TEST_F(RqlWriteRightsTest, EachTableIsWrittenByWhomItsRightsName)
{
    const std::vector<SCase> cases = Cases();
    std::set<std::string> covered;
    for (const SCase& c : cases)
        covered.insert(c.table);
    // A table added to the catalogue without a row in Cases fails here by name. The set holds a
    // table once however many rows it has, so the task and settings tables count 1 as well.
    for (const kez::engine::CatalogueTable& table : kez::engine::SystemTables())
        EXPECT_EQ(covered.count(table.name), 1u) << table.name << " has no case";

    struct SUser
    {
        const char* name;
        const CKezDbI* session;
        bool administrator;
    };
    const SUser users[] = {{"jane", &m_jane, false}, {"the administrator", &m_admin, true}};
    const std::pair<EKind, const char*> kinds[] = {
        {EKind::insert, "inserts"}, {EKind::update, "updates"}, {EKind::remove, "deletes"}};
    for (const SCase& c : cases) {
        for (const SUser& user : users) {
            // The table is prepared afresh for every user and kind, so no statement depends on
            // what the one before it did or was refused.
            for (const auto& [kind, verb] : kinds) {
                SCOPED_TRACE(std::string(user.name) + " " + verb + " " + c.what + " of " + c.table);
                ASSERT_NO_FATAL_FAILURE(Prepare(c, kind));
                const EWho who = kind == EKind::insert ? c.insert : kind == EKind::update ? c.update : c.remove;
                // For the deploy task's update, jane is refused and the administrator is not; for
                // a journal entry's update, both are allowed.
                const bool allowed = who == EWho::everyone || user.administrator;
                const std::string statement = Statement(c, kind);
                EXPECT_EQ(Run(statement, *user.session), allowed ? 1 : -1)
                    << statement << ": " << Describe(*user.session);
                if (!allowed) {
                    // The code matters as much as the refusal: a statement with a mistake in it
                    // would also answer -1, but not for want of rights.
                    EXPECT_EQ(user.session->GetLastError(), errAccessDenied) << Describe(*user.session);
                }
                // A refused statement changed nothing.
                switch (kind) {
                case EKind::insert:
                    // Prepare left no such row, so 1 means that this insert made it.
                    EXPECT_EQ(Count(c, c.key), allowed ? 1u : 0u);
                    break;
                case EKind::update:
                    // Looks for key and change together, for instance Name = 'Rights sample' AND
                    // Value = 6. The row was inserted with 5, so it matches if the update took
                    // place and not otherwise.
                    EXPECT_EQ(Count(c, c.key + " AND " + c.change), allowed ? 1u : 0u);
                    break;
                case EKind::remove:
                    // The expectation is turned round: an allowed delete leaves 0 rows, a refused
                    // one leaves the 1 that Prepare put in.
                    EXPECT_EQ(Count(c, c.key), allowed ? 0u : 1u);
                    break;
                }
            }
        }
    }
}

// The rights name every table of a new server's catalogue, once; a table they do not name is
// written by administrators only.
TEST(RqlTableRightsTest, NameEveryCatalogueTableAndLeaveOthersToAdministrators)
{
    // Multisets keep repeats, so a table named twice in the rights makes the comparison fail, as
    // does one that is missing or left over.
    std::multiset<std::string> named;
    for (const RqlSessionRights::STableRights& rights : RqlSessionRights::TableRights())
        named.insert(std::string(rights.table));
    std::multiset<std::string> catalogue;
    for (const kez::engine::CatalogueTable& table : kez::engine::SystemTables())
        catalogue.insert(table.name);
    EXPECT_EQ(named, catalogue);

    // A table record made up on the spot and not taken from SystemTables, so the rights have no
    // entry under its name. MayWrite is asked directly, and this test needs no server or session.
    kez::engine::CatalogueTable other{CUUID("0BADF00D-0000-4000-8000000000000501"), "x_Custom", std::nullopt, {}};
    const std::vector<kez::engine::StoreValue> row;
    using EWrite = kez::engine::IRqlRights::EWrite;
    for (const EWrite kind : {EWrite::insert, EWrite::update, EWrite::remove}) {
        kez::engine::IRqlRights::SRowWrite write;
        write.kind = kind;
        write.table = &other;
        // The pointers follow the kind of write: an insert has no row before, a delete has none
        // after, and an update has both. The same empty row serves for either side.
        write.before = kind == EWrite::insert ? nullptr : &row;
        write.after = kind == EWrite::remove ? nullptr : &row;
        kez::engine::Rights::Caller user{true, 2, 2};
        // Differs from the plain caller in its last two values, the last being
        // GroupRecord::kAdministrators; the write they are asked about is the same.
        kez::engine::Rights::Caller administrator{true, 1, static_cast<int>(kez::engine::GroupRecord::kAdministrators)};
        EXPECT_FALSE(RqlSessionRights(user).MayWrite(write)) << static_cast<int>(kind);
        EXPECT_TRUE(RqlSessionRights(administrator).MayWrite(write)) << static_cast<int>(kind);
    }
}

} // namespace
