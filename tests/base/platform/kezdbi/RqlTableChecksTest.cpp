// RQL writes of the add-on and task tables (INSERT, UPDATE, DELETE, RQL REP, RQL SET, RQL DEL)
// pass the checks of those tables' own calls: rights, the template document with its cap, a
// well-formed task row, an add-on of a writable object; and they announce their rows as the
// calls do.
#include "RqlServerFixture.h"
#include "UpdateListener.h"
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/kezdbi/VDBEngine.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "support/RemoteEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace NVQZAddons;
using kez::engine::EngineError;

namespace {

// Fixed row ids let one statement create a row and later ones address the same row without reading
// anything back.
constexpr const char* kTemplateRow = "0BADF00D-0000-4000-8000000000000101";
constexpr const char* kTaskRow = "0BADF00D-0000-4000-8000000000000201";
constexpr const char* kAddonRow = "0BADF00D-0000-4000-8000000000000301";
// RQL SET and RQL DEL address their target as {column}.{row}, both by id, which is why these
// columns are needed as ids while the INSERT lists use names.
constexpr const char* kTemplateNameColumn = "15E8A177-C060-4483-B0736E128F8BD804";
constexpr const char* kTemplateDataColumn = "F4202512-B9E4-4708-8050AD91BFE0225F";
constexpr const char* kTaskIdColumn = "A88B81C4-F368-49F8-8237C576EF79629D";
constexpr const char* kTaskCommandColumn = "6BD04C31-A77A-4450-AF38427C2817F91C";
constexpr const char* kAddonSystemColumn = "59B064D3-9AAC-4476-8FF4346E3BFE4A1C";
const CUUID kTemplateTable("77441326-4F71-408A-AB415F6F270D4E39");
const CUUID kTaskTable("6F19150D-DEC5-4A49-B8294F6B8051C0AB");

// Builds the document through the template classes and their own writer, so the valid cases use
// what GetTemplateXML produces. The refused documents are made by spoiling this one or replacing
// it.
std::string TemplateXml(const std::string& name)
{
    CVQZTemplate made(CUUID(kTemplateRow), name, 1, eStageDraft, eTemplateTypeUserDefined, CTimeVQZA(), 0, "", CUUID(),
                      false, true, CVQZTemplateData());
    made.AddSubEntry(CVQZTemplateEntry(CVQZTemplateEntryBase("Title", eDataTypeString, false, "", "")));
    std::string xml;
    EXPECT_EQ(CVQZAddonXML::GetTemplateXML(made, xml, false), eErrorSuccess);
    return xml;
}

// The server copy's form of a template row.
std::string RepTemplate(const std::string& name, const std::string& data, int stage = eStageDraft)
{
    // Name and document pass through Quoted, so a caller hands over plain text: "It's mine"
    // arrives in the statement as 'It''s mine'. The stage is pasted as a number, which lets a case
    // ask for one that is not known.
    return std::string("RQL REP #0#, '', {") + kTemplateRow +
           "} $ INSERT [Name], [SortID], [StageID], [TypeID], [ModifiedBy], [ModifiedAt], [Data], [GroupID], "
           "[AdvancedInfo] INTO [sys_AddOn_Template] VALUES (" +
           kez::test::Quoted(name) + ", 1, " + std::to_string(stage) + ", 0, 1, #0000000042#, " +
           kez::test::Quoted(data) + ", NULL, NULL)";
}

std::string RepTask(const std::string& name, const std::string& command, const char* application)
{
    // The row id appears twice, as the row of the RQL REP and as the TaskID value. The application
    // is pasted as it stands, so the caller supplies its braces, while name and command are quoted
    // here.
    return std::string("RQL REP #0#, '', {") + kTaskRow +
           "} $ INSERT [TaskID], [Interval], [CreationDate], [OwnerID], [ApplicationID], [Host], [Name], [Cleanup], "
           "[Command] INTO [sys_Scheduler_Task] VALUES ({" +
           kTaskRow + "}, 3600, #1700000000#, 1, " + application + ", 'agent', " + kez::test::Quoted(name) + ", 0, " +
           kez::test::Quoted(command) + ")";
}

} // namespace

class RqlTableChecksTest : public kez::test::RqlServerFixture
{
protected:
    void SetUp() override
    {
        RqlServerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check
        // the set-up would go on with sessions that may not be logged in.
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(AddDataFile(m_object));
    }

    // Answers 1 for a statement that ran and -1 for a refused one, as the tests expect it. A null
    // session stands for the administrator, since a member cannot be a default argument.
    int Run(const std::string& statement, const CKezDbI* session = nullptr)
    {
        // The engine works on the caller's session, so after a refusal the error is read from that
        // same session.
        CVDBEngine engine(session ? session : &m_admin);
        CVDBResult result;
        return engine.ExecuteRQLStatementAndGetDBResult(statement.c_str(), result);
    }

    // Reads as the administrator whichever session wrote, so a count of 0 is not a matter of the
    // plain user's rights. The condition is passed with its WHERE.
    std::size_t Count(const std::string& table, const std::string& where)
    {
        CVDBEngine engine(&m_admin);
        CVDBResult result;
        EXPECT_EQ(engine.ExecuteRQLStatementAndGetDBResult(("SELECT * FROM [" + table + "] " + where).c_str(), result),
                  1);
        return result.size();
    }

    // The file that the add-on test assigns its row to; it exists on the server before each test
    // begins.
    CUUID m_object;
};

// The cases run in order against one row. The refused copies come first, then the administrator's
// copy creates the row, and the SET and DEL cases after it need that row to be there.
TEST_F(RqlTableChecksTest, TemplateRowsAreCheckedAsTheTemplateCallsCheckThem)
{
    const std::string valid = TemplateXml("Clips");
    const std::string setData = std::string("RQL SET {") + kTemplateDataColumn + "}.{" + kTemplateRow + "} = ";
    struct SCase
    {
        const char* what;
        const CKezDbI* session;
        std::string statement;
        int answer;
        int code; // of a refusal
        // Over the remote engine a statement over the service's size cap is refused before it.
        int remoteCode = 0;
    };
    // The document over the cap is a valid one followed by maxXmlSize spaces. It is still well
    // formed, so its size is what is left to refuse.
    const std::vector<SCase> cases = {
        {"a plain user copies a template", &m_jane, RepTemplate("Clips", valid), -1, EngineError::errAccessDenied},
        {"a document that is not a template", &m_admin, RepTemplate("Clips", "<x/>"), -1,
         EngineError::errRQLEngineError},
        {"a document over the cap", &m_admin, RepTemplate("Clips", valid + std::string(CVQZAddonXML::maxXmlSize, ' ')),
         -1, EngineError::errRQLEngineError, EngineError::errInvalidArgument},
        {"a document with a document type", &m_admin, RepTemplate("Clips", "<!DOCTYPE x [<!ENTITY e 'boom'>]>" + valid),
         -1, EngineError::errRQLEngineError},
        {"no name", &m_admin, RepTemplate("", valid), -1, EngineError::errRQLEngineError},
        {"an unknown stage", &m_admin, RepTemplate("Clips", valid, 7), -1, EngineError::errRQLEngineError},
        {"the administrator copies a template", &m_admin, RepTemplate("It's mine", valid), 1, 0},
        {"a plain user sets its document", &m_jane, setData + kez::test::Quoted(valid), -1,
         EngineError::errAccessDenied},
        {"the administrator sets a broken document", &m_admin, setData + "'<kez-addon-template'", -1,
         EngineError::errRQLEngineError},
        {"the administrator sets its name", &m_admin,
         std::string("RQL SET {") + kTemplateNameColumn + "}.{" + kTemplateRow + "} = 'Clips ''2'''", 1, 0},
        {"a plain user deletes it", &m_jane,
         std::string("RQL DEL {") + kTemplateNameColumn + "}.{" + kTemplateRow + "}", -1, EngineError::errAccessDenied},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.statement, c.session), c.answer) << Describe(*c.session);
        if (c.answer == -1) {
            // A remoteCode of 0 means that the same code is expected either way. The oversized
            // document is the one case here that sets it: errRQLEngineError from the embedded
            // engine, errInvalidArgument over the remote one.
            const int code = kez::test::IsRemoteEngineRun() && c.remoteCode != 0 ? c.remoteCode : c.code;
            EXPECT_EQ(c.session->GetLastError(), code) << Describe(*c.session);
            // The fourth detail has to be negative for the refusals, except for those that end in
            // errInvalidArgument.
            if (code != EngineError::errInvalidArgument) {
                EXPECT_LT(c.session->GetLastError(4), 0);
            }
        }
    }
    // The literal 'Clips ''2''' stands for the name Clips '2'. One row under it shows that the
    // administrator's change was stored and that the plain user's delete after it took nothing
    // away.
    EXPECT_EQ(Count("sys_AddOn_Template", "WHERE Name = 'Clips ''2'''"), 1u);
    // The statement names a single column, yet the whole row has to go: the count falls from 1 to
    // 0.
    ASSERT_EQ(Run(std::string("RQL DEL {") + kTemplateNameColumn + "}.{" + kTemplateRow + "}"), 1) << Describe(m_admin);
    EXPECT_EQ(Count("sys_AddOn_Template", "WHERE Name = 'Clips ''2'''"), 0u);
}

TEST_F(RqlTableChecksTest, TaskRowsAreCheckedAsTaskRows)
{
    // Carries its own braces, because RepTask pastes the application unchanged.
    constexpr const char* kDeploy = "{49DEE533-C6FB-4837-9841B0BF403E0C89}";
    const std::string setCommand = std::string("RQL SET {") + kTaskCommandColumn + "}.{" + kTaskRow + "} = ";
    struct SCase
    {
        const char* what;
        const CKezDbI* session;
        std::string statement;
        int answer;
        int code;
        int remoteCode = 0;
    };
    // Order matters here too: the row exists from the administrator's copy onwards. The long
    // command is 4194304 characters plus 7 for its tags, and the long name is 65537 characters,
    // one more than 64 * 1024. The changed id is tried on an existing row, so the refusal cannot
    // come from a missing one.
    const std::vector<SCase> cases = {
        {"a plain user copies a task", &m_jane, RepTask("Deploy", "<Commands/>", kDeploy), -1,
         EngineError::errAccessDenied},
        {"a command over the cap", &m_admin,
         RepTask("Deploy", "<a>" + std::string(4 * 1024 * 1024, 'x') + "</a>", kDeploy), -1,
         EngineError::errRQLEngineError, EngineError::errInvalidArgument},
        {"a name over the cap", &m_admin, RepTask(std::string(64 * 1024 + 1, 'n'), "<Commands/>", kDeploy), -1,
         EngineError::errRQLEngineError},
        {"a null application", &m_admin, RepTask("Deploy", "<Commands/>", "{00000000-0000-0000-0000000000000000}"), -1,
         EngineError::errRQLEngineError},
        {"the administrator copies a task", &m_admin, RepTask("Deploy 'A'", "<Commands a='1'/>", kDeploy), 1, 0},
        {"a plain user sets the command", &m_jane, setCommand + "'<C/>'", -1, EngineError::errAccessDenied},
        {"the administrator sets the command", &m_admin, setCommand + "'<Changed/>'", 1, 0},
        {"the administrator changes the task's id", &m_admin,
         std::string(
             "UPDATE [sys_Scheduler_Task] SET TaskID = {0BADF00D-0000-4000-8000000000000202} WHERE TaskID = {") +
             kTaskRow + "}",
         -1, EngineError::errRQLEngineError},
        {"a plain user deletes it", &m_jane, std::string("RQL DEL {") + kTaskIdColumn + "}.{" + kTaskRow + "}", -1,
         EngineError::errAccessDenied},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.statement, c.session), c.answer) << Describe(*c.session);
        if (c.answer == -1) {
            const int code = kez::test::IsRemoteEngineRun() && c.remoteCode != 0 ? c.remoteCode : c.code;
            EXPECT_EQ(c.session->GetLastError(), code) << Describe(*c.session);
        }
    }
    // Asks for the old id and the new command together, so one row proves both that the refused
    // change of id left the row alone and that the accepted command was stored.
    const std::string where = std::string("WHERE TaskID = {") + kTaskRow + "} AND Command = '<Changed/>'";
    EXPECT_EQ(Count("sys_Scheduler_Task", where), 1u);
    EXPECT_EQ(Run(std::string("RQL DEL {") + kTaskIdColumn + "}.{" + kTaskRow + "}"), 1) << Describe(m_admin);
    EXPECT_EQ(Count("sys_Scheduler_Task", where), 0u);
}

TEST_F(RqlTableChecksTest, AssignedAddonRowsNeedAnObject)
{
    // Takes the object's id without braces and adds them itself, as CUUID's ToString is used for
    // it below.
    const auto rep = [](const std::string& object) {
        return std::string("RQL REP #0#, '', {") + kAddonRow +
               "} $ INSERT [SystemID], [Data] INTO [sys_AddOn] VALUES ({" + object + "}, 17)";
    };
    // The object exists, so this refusal is about the user's rights; the next one is the
    // administrator's, with an id that belongs to no object the test made.
    EXPECT_EQ(Run(rep(m_object.ToString()), &m_jane), -1);
    EXPECT_EQ(m_jane.GetLastError(), EngineError::errAccessDenied);
    EXPECT_EQ(Run(rep("0BADF00D-0000-4000-8000000000000999")), -1);
    EXPECT_EQ(m_admin.GetLastError(), EngineError::errRQLEngineError);
    ASSERT_EQ(Run(rep(m_object.ToString())), 1) << Describe(m_admin);
    // Pointing an existing row at a missing object is refused just as inserting such a row is. The
    // row stays where it was, which the delete below relies on.
    EXPECT_EQ(Run(std::string("RQL SET {") + kAddonSystemColumn + "}.{" + kAddonRow +
                  "} = {0BADF00D-0000-4000-8000000000000999}"),
              -1);
    EXPECT_EQ(Run(std::string("RQL DEL {") + kAddonSystemColumn + "}.{" + kAddonRow + "}"), 1) << Describe(m_admin);
    EXPECT_EQ(Count("sys_AddOn", std::string("WHERE SystemID = {") + m_object.ToString() + "}"), 0u);
}

// A copied row is announced as the calls announce theirs: new, changed column, deleted.
TEST_F(RqlTableChecksTest, CopiedRowsAreAnnouncedAsTheCallsAnnounceThem)
{
    // A session of its own, logged in before the first write, so that it is there to hear the
    // announcements of what m_admin does.
    kez::test::CUpdateListener listener;
    ASSERT_TRUE(listener.OpenServerAny(kServer, "LOCALHOST", kez::test::kPort)) << Describe(listener);
    ASSERT_TRUE(listener.Login("Administrator", kez::test::kAdminPassword)) << Describe(listener);
    ASSERT_EQ(Run(RepTemplate("Clips", TemplateXml("Clips"))), 1) << Describe(m_admin);
    ASSERT_EQ(Run(std::string("RQL SET {") + kTemplateNameColumn + "}.{" + kTemplateRow + "} = 'Reels'"), 1);
    ASSERT_EQ(Run(std::string("RQL DEL {") + kTemplateNameColumn + "}.{" + kTemplateRow + "}"), 1);
    ASSERT_EQ(Run(RepTask("Deploy", "<Commands/>", "{49DEE533-C6FB-4837-9841B0BF403E0C89}")), 1) << Describe(m_admin);
    const CUUID row(kTemplateRow);
    const CUUID task(kTaskRow);
    // The expected kinds are 13 for a new row, 14 for a changed column and 15 for a deleted row.
    // The third argument is the column: it is null for 13 and 15, and the name column for the one
    // change made.
    EXPECT_TRUE(listener.WaitFor(13, kTemplateTable, CUUID(), row));
    EXPECT_TRUE(listener.WaitFor(14, kTemplateTable, CUUID(kTemplateNameColumn), row));
    EXPECT_TRUE(listener.WaitFor(15, kTemplateTable, CUUID(), row));
    EXPECT_TRUE(listener.WaitFor(13, kTaskTable, CUUID(), task));
}
