/*
 * Checks the rows of the two scheduler tables, tasks and their exceptions, from single database
 * fields up to a round trip through a server. Fields go in through the Add methods or a
 * constructor, and the typed getters read them back. A task row also carries a deploy mode, which
 * is read from the XML in its command but is not a column. UpdateFromTaskData brings such a row in
 * line with a CDBTask record, and static helpers summarise a selection of rows. The server tests
 * write rows with every column present, select them again and compare.
 */
#include "base/abstractdata/RowSysTask.h"
#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/RowSysTaskException.h"
#include "base/abstractdata/UserTablesUtilities.h"
#include "base/platform/kezdbi/VDBColumnInfo.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include "FakeServerData.h"
#include "SysRowsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::CQuietReports;
using kez::test::ExpectColumn;
using kez::test::SColumnCase;

// Each field built in these tests carries a row UUID, mostly this one. It is distinct from the
// TaskID, so a mix-up of the two would show.
const CUUID kRow("B1000000-0000-0000-0000000000000001");
const CUUID kTask("B2000000-0000-0000-0000000000000002");
const CUUID kOtherTask("B2000000-0000-0000-0000000000000003");
const CUUID kDeployApplication("49DEE533-C6FB-4837-9841B0BF403E0C89");
const CUUID kException("B3000000-0000-0000-0000000000000004");

// The tests tie DeployMode 1 to DeployModeSearchBased and 3 to DeployModeRealtime. A text that is
// no XML gives DeployModeFileBased.
std::string CommandXml(int deployMode)
{
    return "<NKEZXML version=\"1\"><KEZApplication main=\"KezDb\" func=\"KezDbDeployTaskCommand\" "
           "version=\"1\"><Options><DeployMode>" +
           std::to_string(deployMode) + "</DeployMode></Options></KEZApplication></NKEZXML>";
}

CVDBField TextField(const std::string& text)
{
    return CVDBField(kRow, text.c_str());
}

CVDBField TimeField(std::int64_t seconds)
{
    return CVDBField(kRow, CTimeVQZA(seconds));
}

// GetText needs a buffer from the caller. Returning by value keeps the result independent of the
// local one.
std::wstring TextOf(const KezAD::ADBase* value)
{
    std::wstring text;
    return KezAD::GetText(value, text);
}

TEST(RowSysTaskTest, DescriptionsHoldTheSchedulerTables)
{
    const SUserTableDescription& tasks = CRowSysTask::GetDescription();
    const SUserTableDescription& exceptions = CRowSysTaskException::GetDescription();
    EXPECT_EQ(tasks.m_strName, L"sys_Scheduler_Task");
    EXPECT_EQ(tasks.m_uuidTable, CUUID("6F19150D-DEC5-4A49-B8294F6B8051C0AB"));
    EXPECT_EQ(exceptions.m_strName, L"sys_Scheduler_Exception");
    EXPECT_EQ(exceptions.m_uuidTable, CUUID("86491935-5CC2-4B4E-AF207D141B1C4B41"));
    // The counts complete the table below: 14 task and 9 exception columns match its 23 entries,
    // so a column added to a description without an entry fails here.
    EXPECT_EQ(tasks.m_mapColumns.size(), 14u);
    EXPECT_EQ(exceptions.m_mapColumns.size(), 9u);

    // OwnerID is the only column of either table with an unsigned storage given. Paused and
    // Cleanup have the same type number without it, which is why an owner field of -2 reads back
    // as 65534.
    const std::vector<SColumnCase> cases = {
        {&tasks, 1, L"TaskID", "A88B81C4-F368-49F8-8237C576EF79629D", 6, false},
        {&tasks, 2, L"StartDateTime", "A31A7D03-56B3-4013-A88B35912D64E652", 7, true},
        {&tasks, 3, L"EndDateTime", "D9358FC9-2C8B-48FF-A36B3BB8184C80CA", 7, true},
        {&tasks, 4, L"Interval", "D89502C5-4B32-4BDF-87F9C4B02E752588", 2, false},
        {&tasks, 5, L"CreationDate", "2335BF4C-CCC2-43EB-8CA0BD7B8BDCF473", 7, false},
        {&tasks, 6, L"ModificationDate", "1E7D2845-5F2E-43DC-9065B8B743B83C57", 7, true},
        {&tasks, 7, L"OwnerID", "F93B410D-7F41-4850-969C2CB52663B371", 1, false, eUserTableValueStorageUShort},
        {&tasks, 8, L"Note", "1FA72CA9-DA30-416D-842B2724274E5E3D", 5, true},
        {&tasks, 9, L"ApplicationID", "15B052A5-3E6C-42DE-A14278950B920600", 6, false},
        {&tasks, 10, L"Host", "D75250A5-246A-4ACB-9116653730870938", 5, false},
        {&tasks, 11, L"Name", "45EE5D27-9079-455B-AB6C2C6ACA9454F6", 5, false},
        {&tasks, 12, L"Paused", "19F5EC51-E16C-4A5D-B900570559AECF08", 1, false},
        {&tasks, 13, L"Cleanup", "41C382EE-DA9B-4AEF-AE0A302101471537", 1, false},
        {&tasks, 14, L"Command", "6BD04C31-A77A-4450-AF38427C2817F91C", 5, false},
        {&exceptions, 1, L"TaskID", "955B8BF3-72F6-4E71-86029F2BB4965908", 6, false},
        {&exceptions, 2, L"StartDateTime", "C624C012-4A6E-4DB1-A4DE6785A72B18B1", 7, true},
        {&exceptions, 3, L"EndDateTime", "6C9B096F-B92D-4FB3-A59BF81536142BB3", 7, true},
        {&exceptions, 4, L"Interval", "15D897DF-D6D7-477F-B7A828C64DCC1E3F", 2, false},
        {&exceptions, 5, L"CreationDate", "D7602D5E-B1BB-442B-9EC169B23E992F90", 7, false},
        {&exceptions, 6, L"ModificationDate", "EE96BD4F-B6FF-4755-9629C3A770F11185", 7, true},
        {&exceptions, 7, L"OwnerID", "37F74BA9-0278-45D5-8E2E116DEA50A8E2", 1, false, eUserTableValueStorageUShort},
        {&exceptions, 8, L"Note", "9131FA65-7366-41FA-94D1019222CAADDC", 5, true},
        {&exceptions, 9, L"ExceptionID", "78180C36-7A55-4B81-9BD392BDA0B976EA", 6, false},
    };
    for (const SColumnCase& c : cases)
        ExpectColumn(c);

    // One description per class, whatever row asks.
    CRowSysTask task(kTask);
    std::unique_ptr<CRow> fresh(task.CreateNew());
    auto* newTask = dynamic_cast<CRowSysTask*>(fresh.get());
    ASSERT_NE(newTask, nullptr);
    EXPECT_EQ(&newTask->GetTableDescription(), &tasks);
    EXPECT_TRUE(newTask->GetRowUUID().IsNull());
    EXPECT_EQ(newTask->GetColumnCount(), 1u);
    // A row that has not read a command yet reports this value, which differs from the mode of a
    // command that is no XML.
    EXPECT_EQ(newTask->GetEDeployMode(), CRowSysTask::kDeployModeNotRead);

    CRowSysTaskException exception(kException);
    std::unique_ptr<CRow> clone(exception.Clone());
    std::unique_ptr<CRow> empty(exception.CreateNew());
    ASSERT_NE(dynamic_cast<CRowSysTaskException*>(clone.get()), nullptr);
    ASSERT_NE(dynamic_cast<CRowSysTaskException*>(empty.get()), nullptr);
    EXPECT_EQ(&dynamic_cast<CRowSysTaskException&>(*clone).GetTableDescription(), &exceptions);
    EXPECT_EQ(dynamic_cast<CRowSysTaskException&>(*clone).GetRowUUID(), kException);
    EXPECT_TRUE(dynamic_cast<CRowSysTaskException&>(*empty).GetRowUUID().IsNull());
    EXPECT_EQ(exceptions.GetColumn(1).m_uuidColumn, CUUID("955B8BF3-72F6-4E71-86029F2BB4965908"));
}

// The Add methods are stored as member pointers in a std::function, which takes the row as its
// first argument. An empty expectedText means that the text is not compared, as for the times;
// only the null state is checked then.
struct SAddCase
{
    const char* name;
    std::function<KezAD::ADBase*(CRowSysTask&, const CVDBFieldBase&)> add;
    unsigned int column;
    CVDBField field;
    bool expectNull;
    std::wstring expectedText;
};

TEST(RowSysTaskTest, AddOperationsBuildValuesFromFields)
{
    using R = CRowSysTask;
    // A null field still creates the column, holding a null. An integer field given to the text
    // column Note creates a value that is not null, and UTF-8 bytes arrive as wide characters.
    const std::vector<SAddCase> cases = {
        {"TaskID", &R::AddTaskID, 1, CVDBField(kRow, kTask), false, kez::utils::FromUtf8(kTask.ToString())},
        {"TaskIDNull", &R::AddTaskID, 1, CVDBField(kRow), true, L""},
        {"Start", &R::AddStartDateTime, 2, TimeField(1700000000), false, L""},
        {"StartNull", &R::AddStartDateTime, 2, CVDBField(kRow), true, L""},
        {"End", &R::AddEndDateTime, 3, TimeField(1800000000), false, L""},
        {"IntervalSeconds", &R::AddInterval, 4, CVDBField(kRow, std::int32_t{86400}), false, L""},
        {"IntervalCalendarCode", &R::AddInterval, 4, CVDBField(kRow, std::int32_t{-7}), false, L""},
        {"Creation", &R::AddCreationDate, 5, TimeField(1600000000), false, L""},
        {"ModificationNull", &R::AddModificationDate, 6, CVDBField(kRow), true, L""},
        {"OwnerAsUnsigned", &R::AddOwnerID, 7, CVDBField(kRow, std::int16_t{-2}), false, L""},
        {"NoteInUtf8", &R::AddNote, 8, TextField("R\xC3\xA9sum\xC3\xA9"), false, L"R\u00E9sum\u00E9"},
        {"NoteWithoutText", &R::AddNote, 8, CVDBField(kRow, std::int32_t{4}), false, L""},
        {"NoteNull", &R::AddNote, 8, CVDBField(kRow), true, L""},
        {"Application", &R::AddApplicationID, 9, CVDBField(kRow, kDeployApplication), false,
         kez::utils::FromUtf8(kDeployApplication.ToString())},
        {"Host", &R::AddHost, 10, TextField("agent-1"), false, L"agent-1"},
        {"Name", &R::AddName, 11, TextField("Nightly"), false, L"Nightly"},
        {"Paused", &R::AddPaused, 12, CVDBField(kRow, std::int16_t{3}), false, L"3"},
        {"Cleanup", &R::AddCleanup, 13, CVDBField(kRow, std::int16_t{1}), false, L"1"},
        {"Command", &R::AddCommand, 14, TextField("<x/>"), false, L"<x/>"},
        {"CommandNull", &R::AddCommand, 14, CVDBField(kRow), true, L""},
    };
    for (const SAddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, so that the column does not exist before the first Add.
        CRowSysTask row(kRow);
        KezAD::ADBase* value = c.add(row, c.field);
        ASSERT_NE(value, nullptr);
        // The returned pointer is the value inside the row, not a copy.
        EXPECT_EQ(value, row.FindValue(c.column));
        EXPECT_EQ(value->IsNull(), c.expectNull);
        if (!c.expectNull && !c.expectedText.empty()) {
            EXPECT_EQ(TextOf(value), c.expectedText);
        }
        // A present column keeps its value.
        EXPECT_EQ(c.add(row, CVDBField(kRow)), value);
        // The second Add was given a null field and returned the same pointer. Add therefore never
        // overwrites: a value stays a value and a null stays null.
        EXPECT_EQ(value->IsNull(), c.expectNull);
    }

    // The getters check what the table above leaves out, such as the seconds of a time and the
    // sign of an interval.
    CRowSysTask typed(kRow);
    typed.AddStartDateTime(TimeField(1700000000));
    typed.AddInterval(CVDBField(kRow, std::int32_t{-7}));
    typed.AddOwnerID(CVDBField(kRow, std::int16_t{-2}));
    typed.AddPaused(CVDBField(kRow, std::int16_t{4}));
    ASSERT_NE(typed.GetStartDateTime(), nullptr);
    EXPECT_EQ(typed.GetStartDateTime()->Get()->GetTime(), 1700000000);
    EXPECT_EQ(*typed.GetInterval()->Get(), -7);
    // The 16 bits of -2 read as unsigned are 65536 - 2 = 65534.
    EXPECT_EQ(typed.GetOwnerIDValue(), 65534) << "16 bits kept as unsigned";
    EXPECT_EQ(typed.GetPausedValue(), 4);
    // For an absent column the pointer getter gives nullptr while the text getter gives an empty
    // text, so only the former tells absent from empty.
    EXPECT_EQ(typed.GetHost(), nullptr);
    EXPECT_EQ(typed.GetHostText(), L"");
    EXPECT_EQ(typed.GetNameText(), L"");

    // The reverse of the check above: the column starts as null, and a later field with a value
    // does not fill it.
    CRowSysTaskException exception(kRow);
    KezAD::ADBase* id = exception.AddExceptionID(CVDBField(kRow));
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->IsNull());
    EXPECT_EQ(exception.AddExceptionID(CVDBField(kRow, kException)), id) << "the null value stays";
    EXPECT_TRUE(exception.GetExceptionID()->IsNull());
    exception.AddTaskID(CVDBField(kRow, kTask));
    EXPECT_EQ(*exception.GetTaskID()->Get(), kTask);
}

TEST(RowSysTaskTest, DeployModeComesFromTheCommand)
{
    // The UUIDs are those of columns 14 and 10 in the description, which is how the fields given
    // to the constructor are tied to Command and Host.
    const CVDBColumnInfo commandColumn(CUUID("6BD04C31-A77A-4450-AF38427C2817F91C"), KezDbDB::eDataTypeText, "Command",
                                       CRowSysTask::GetDescription().m_uuidTable, "sys_Scheduler_Task");
    const CVDBColumnInfo hostColumn(CUUID("D75250A5-246A-4ACB-9116653730870938"), KezDbDB::eDataTypeText, "Host",
                                    CRowSysTask::GetDescription().m_uuidTable, "sys_Scheduler_Task");

    // No Command column, or a NULL the table does not take: nothing read.
    CRowSysTask withoutCommand(std::vector<CVDBField>{TextField("h")}, {hostColumn}, true);
    // With true as last argument the row has the UUID of its fields; the next row is built with
    // false and has a null one.
    EXPECT_EQ(withoutCommand.GetRowUUID(), kRow);
    EXPECT_EQ(withoutCommand.GetEDeployMode(), CRowSysTask::kDeployModeNotRead);
    CRowSysTask nullCommand(std::vector<CVDBField>{CVDBField(kRow)}, {commandColumn}, false);
    EXPECT_TRUE(nullCommand.GetRowUUID().IsNull());
    EXPECT_EQ(nullCommand.GetEDeployMode(), CRowSysTask::kDeployModeNotRead);
    EXPECT_FALSE(nullCommand.SetEDeployMode());

    CRowSysTask notXml(std::vector<CVDBField>{TextField("copy it all")}, {commandColumn}, true);
    // A text that is no XML still counts as read: the mode is 0, not kDeployModeNotRead.
    EXPECT_EQ(notXml.GetEDeployMode(), CRowSysTask::EDeployMode{0});
    EXPECT_FALSE(notXml.SetEDeployMode()) << "the same mode again";

    // The constructor reads the mode along with the columns; no separate call is needed.
    CRowSysTask search(std::vector<CVDBField>{TextField(CommandXml(1))}, {commandColumn}, true);
    EXPECT_EQ(search.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeSearchBased);
    // Writing to the holder directly changes the text only. The mode stays at the old command
    // until SetEDeployMode reads the text again, and its result says whether the mode changed.
    search.GetCommand()->Set(kez::utils::FromUtf8(CommandXml(3)));
    EXPECT_TRUE(search.SetEDeployMode());
    EXPECT_EQ(search.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeRealtime);

    // A Command column that holds no text is not read.
    CRowSysTask otherType(kRow);
    // The column is filled with a short on purpose, so the lookup of a text finds none although
    // the column is there.
    otherType.AddColumn<short>(CRowSysTask::eColCommand, 1);
    EXPECT_FALSE(otherType.SetEDeployMode());
    EXPECT_EQ(otherType.GetEDeployMode(), CRowSysTask::kDeployModeNotRead);
    // A null command behaves like a missing one: the mode stays unread and SetEDeployMode reports
    // no change.
    CRowSysTask nullText(kRow);
    nullText.AddCommand(CVDBField(kRow));
    EXPECT_EQ(nullText.GetEDeployMode(), CRowSysTask::kDeployModeNotRead);
    EXPECT_FALSE(nullText.SetEDeployMode());

    // AddCommand keeps the row's text but takes the field's mode.
    CRowSysTask row(kRow);
    // The first call fills the column and sets the mode. The second finds the column present, so
    // text and mode part: the text still says 1 while the mode comes from the field's 3.
    row.AddCommand(TextField(CommandXml(1)));
    EXPECT_EQ(row.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeSearchBased);
    row.AddCommand(TextField(CommandXml(3)));
    EXPECT_EQ(*row.GetCommand()->Get(), kez::utils::FromUtf8(CommandXml(1)));
    EXPECT_EQ(row.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeRealtime);
    EXPECT_TRUE(row.SetEDeployMode()) << "back to the mode of the text the row holds";
    // An integer field has no command to read, so the mode agrees with the text in the row, which
    // still says 1.
    row.AddCommand(CVDBField(kRow, std::int32_t{4}));
    EXPECT_EQ(row.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeSearchBased) << "a field without text";

    // Copies take the mode and the colours.
    row.SetColor(CVListCtrlColor(0x00FF00, true), CRowSysTask::eColName, 2);
    std::unique_ptr<CRow> clone(row.Clone());
    auto& copy = dynamic_cast<CRowSysTask&>(*clone);
    EXPECT_EQ(copy.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeSearchBased);
    // HasColor takes the colour by address and therefore needs a variable.
    const unsigned long green = 0x00FF00;
    EXPECT_TRUE(copy.HasColor(CRowSysTask::eColName, 2, &green));
    EXPECT_EQ(*copy.GetCommand()->Get(), *row.GetCommand()->Get());
}

// A task row with every column set, and the record that matches it.
class RowSysTaskUpdateTest : public ::testing::Test
{
protected:
    // Row and record must agree value for value, or the cases that expect no change fail. The
    // record gets twelve values; TaskID and ApplicationID are set in the row only.
    void SetUp() override
    {
        m_row.AddTaskID(CVDBField(kRow, kTask));
        m_row.AddStartDateTime(TimeField(1000));
        m_row.AddEndDateTime(TimeField(2000));
        m_row.AddInterval(CVDBField(kRow, std::int32_t{3600}));
        m_row.AddCreationDate(TimeField(500));
        m_row.AddModificationDate(TimeField(600));
        m_row.AddOwnerID(CVDBField(kRow, std::int16_t{5}));
        m_row.AddNote(TextField("note"));
        m_row.AddApplicationID(CVDBField(kRow, kDeployApplication));
        m_row.AddHost(TextField("agent"));
        m_row.AddName(TextField("Nightly"));
        m_row.AddPaused(CVDBField(kRow, std::int16_t{0}));
        m_row.AddCleanup(CVDBField(kRow, std::int16_t{1}));
        m_row.AddCommand(TextField(CommandXml(1)));

        m_task.Command = kez::utils::FromUtf8(CommandXml(1));
        m_task.Host = L"agent";
        m_task.Interval = 3600;
        m_task.EndDateTime = 2000;
        m_task.StartDateTime = 1000;
        m_task.Cleanup = true;
        m_task.Name = L"Nightly";
        m_task.Note = L"note";
        m_task.OwnerID = 5;
        m_task.CreationDate = 500;
        m_task.ModificationDate = 600;
        m_task.Paused = false;
    }

    CRowSysTask m_row{kTask};
    CDBTask m_task;
};

TEST_F(RowSysTaskUpdateTest, EqualRecordChangesNothing)
{
    // The comparison runs in both directions, so the result does not depend on which row is asked.
    // The mode is checked apart from it.
    const CRowSysTask before(m_row);
    EXPECT_FALSE(m_row.UpdateFromTaskData(m_task));
    EXPECT_TRUE(m_row.IsEqual(before) && before.IsEqual(m_row));
    EXPECT_EQ(m_row.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeSearchBased);
}

// prepare changes a copy of the row, of the record or of both, and changed is the result
// UpdateFromTaskData must give. In expectedText "-" means that the column must be absent, and an
// empty text leaves the text unchecked.
struct SUpdateCase
{
    const char* name;
    std::function<void(CRowSysTask&, CDBTask&)> prepare;
    bool changed;
    unsigned int column;
    bool expectNull;
    std::wstring expectedText; // when not null
};

TEST_F(RowSysTaskUpdateTest, ColumnsFollowTheRecord)
{
    using R = CRowSysTask;
    // Columns treat empty values differently. A zero start or end and an empty note become null,
    // and a null there can take a value again. A zero ModificationDate is written as a time, and a
    // null Interval, ModificationDate or Host stays null whatever the record says.
    const std::vector<SUpdateCase> cases = {
        {"StartZeroNullsStart", [](R&, CDBTask& t) { t.StartDateTime = 0; }, true, 2, true, L""},
        {"StartMoves", [](R&, CDBTask& t) { t.StartDateTime = 1500; }, true, 2, false, L""},
        {"NullStartTakesTime",
         [](R& r, CDBTask& t) {
             // The null is set before the update, so the case shows the way from null to a value;
             // the next one shows that zero leaves the null alone.
             r.GetStartDateTime()->SetNull();
             t.StartDateTime = 1500;
         },
         true, 2, false, L""},
        {"NullStartStaysForZero",
         [](R& r, CDBTask& t) {
             r.GetStartDateTime()->SetNull();
             t.StartDateTime = 0;
         },
         false, 2, true, L""},
        {"EndZeroNullsEnd", [](R&, CDBTask& t) { t.EndDateTime = 0; }, true, 3, true, L""},
        {"IntervalChanges", [](R&, CDBTask& t) { t.Interval = -2; }, true, 4, false, L"-2"},
        {"NullIntervalUntouched",
         [](R& r, CDBTask& t) {
             // The record's 60 is not written and the result is false: a null interval is left as
             // it is.
             r.GetInterval()->SetNull();
             t.Interval = 60;
         },
         false, 4, true, L""},
        {"CreationChanges", [](R&, CDBTask& t) { t.CreationDate = 501; }, true, 5, false, L""},
        {"NullModificationUntouched",
         [](R& r, CDBTask& t) {
             r.GetColumnHolder<CTimeVQZA>(R::eColModificationDate)->SetNull();
             t.ModificationDate = 700;
         },
         false, 6, true, L""},
        {"ModificationZeroIsATime", [](R&, CDBTask& t) { t.ModificationDate = 0; }, true, 6, false, L""},
        {"EmptyNoteNullsNote", [](R&, CDBTask& t) { t.Note.clear(); }, true, 8, true, L""},
        {"NoteChanges", [](R&, CDBTask& t) { t.Note = L"other"; }, true, 8, false, L"other"},
        {"NullNoteTakesNote",
         [](R& r, CDBTask& t) {
             r.GetNote()->SetNull();
             t.Note = L"n";
         },
         true, 8, false, L"n"},
        {"NullNoteStaysForEmpty",
         [](R& r, CDBTask& t) {
             r.GetNote()->SetNull();
             t.Note.clear();
         },
         false, 8, true, L""},
        {"NameChanges", [](R&, CDBTask& t) { t.Name = L"nightly"; }, true, 11, false, L"nightly"},
        {"HostChanges", [](R&, CDBTask& t) { t.Host = L"Agent"; }, true, 10, false, L"Agent"},
        {"NullHostUntouched",
         [](R& r, CDBTask& t) {
             r.GetHost()->SetNull();
             t.Host = L"x";
         },
         false, 10, true, L""},
        {"CommandChanges", [](R&, CDBTask& t) { t.Command = L"<x/>"; }, true, 14, false, L"<x/>"},
        {"PausedSet", [](R&, CDBTask& t) { t.Paused = true; }, true, 12, false, L"1"},
        {"AgentPauseKept",
         [](R& r, CDBTask& t) {
             // The record knows only paused or not, the row also the reason. 3 already means
             // paused, so it is kept and not flattened to 1; a record that is not paused resets
             // the row's number to 0.
             r.GetPaused()->Set(3);
             t.Paused = true;
         },
         false, 12, false, L"3"},
        {"AgentPauseCleared", [](R& r, CDBTask&) { r.GetPaused()->Set(4); }, true, 12, false, L"0"},
        {"CleanupCleared", [](R&, CDBTask& t) { t.Cleanup = false; }, true, 13, false, L"0"},
        {"OwnerChanges", [](R&, CDBTask& t) { t.OwnerID = 65535; }, true, 7, false, L"65,535"},
        {"MissingColumnSkipped",
         [](R& r, CDBTask& t) {
             // The update does not create columns. The removed name stays absent, although the
             // record has a different one.
             r.RemoveValue(R::eColName);
             t.Name = L"other";
         },
         false, 11, false, L"-"},
        {"OtherTypeSkipped",
         [](R& r, CDBTask& t) {
             // Same column id, other type: the lookup of an integer finds nothing, so the text
             // stays and no change is reported.
             r.RemoveValue(R::eColInterval);
             r.AddColumn<std::wstring>(R::eColInterval, L"hourly");
             t.Interval = 60;
         },
         false, 4, false, L"hourly"},
    };
    for (const SUpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies for each case, so that one preparation cannot leak into the next.
        CRowSysTask row(m_row);
        CDBTask task = m_task;
        c.prepare(row, task);
        // Taken after prepare, so it shows the row just as the update finds it.
        const CRowSysTask before(row);
        EXPECT_EQ(row.UpdateFromTaskData(task), c.changed);
        const KezAD::ADBase* value = row.FindValue(c.column);
        if (c.expectedText == L"-") {
            EXPECT_EQ(value, nullptr);
            // There is no value to look at when the column is absent.
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->IsNull(), c.expectNull);
        if (!c.expectNull && !c.expectedText.empty()) {
            EXPECT_EQ(TextOf(value), c.expectedText);
        }
        // No other column moved.
        for (const auto& [id, other] : row) {
            // Only the column of the case may differ. A side effect, such as a changed
            // ModificationDate when only the name moved, fails with its column number.
            if (id != c.column) {
                EXPECT_TRUE(KezAD::IsEqual(other, before.FindValue(id))) << "column " << id;
            }
        }
    }

    // The StartMoves case checks only that the value is not null; here the time itself must have
    // gone from 1000 to 1500.
    CRowSysTask moved(m_row);
    CDBTask start = m_task;
    start.StartDateTime = 1500;
    ASSERT_TRUE(moved.UpdateFromTaskData(start));
    EXPECT_EQ(moved.GetStartDateTime()->Get()->GetTime(), 1500);
}

TEST_F(RowSysTaskUpdateTest, DeployModeFollowsTheRecordsCommand)
{
    m_task.Command = kez::utils::FromUtf8(CommandXml(3));
    // Without the column there is no text to update, yet the mode still goes from 1 to 3, since it
    // is taken from the record's command. The result counts columns only and is false.
    m_row.RemoveValue(CRowSysTask::eColCommand);
    EXPECT_FALSE(m_row.UpdateFromTaskData(m_task)) << "the mode is no column";
    EXPECT_EQ(m_row.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeRealtime);
    m_task.Command = L"not xml";
    EXPECT_FALSE(m_row.UpdateFromTaskData(m_task));
    EXPECT_EQ(m_row.GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeFileBased);
}

// Makes one row per value and lets the callback fill it. Callers use a negative value to leave the
// column out.
std::vector<std::unique_ptr<CRowSysTask>> TasksWith(const std::vector<int>& values,
                                                    std::function<void(CRowSysTask&, int)> set)
{
    std::vector<std::unique_ptr<CRowSysTask>> rows;
    for (int value : values) {
        rows.push_back(std::make_unique<CRowSysTask>(kRow));
        set(*rows.back(), value);
    }
    return rows;
}

// The pointers are borrowed; the vector of rows must outlive them.
std::vector<CRowSysTask*> Pointers(const std::vector<std::unique_ptr<CRowSysTask>>& rows)
{
    std::vector<CRowSysTask*> pointers;
    for (const auto& row : rows)
        pointers.push_back(row.get());
    return pointers;
}

// The counters are listed as everything else, then pause states 1, 2 and 3.
struct SPausedCase
{
    const char* name;
    std::vector<int> paused; // -1: no Paused column
    CRowSysTask::EPausedInfo expected;
    CRowSysTask::SPausedInfo counters;
};

TEST(RowSysTaskSelectionTest, PausedInfoSummarisesThePauseStates)
{
    using R = CRowSysTask;
    // States 1, 2 and 3 count as paused; 0, 4 and a missing column count as running. For {2, 3, 1,
    // 2} the counters are 0, 1, 2, 1 and the result is mixed. In {1, 2, 0, 3} the 3 after the
    // running task is still counted, so the count does not stop once the answer is known.
    const std::vector<SPausedCase> cases = {
        {"AllPaused", {1, 1}, R::ePausedInfoAllPaused, {0, 2, 0, 0}},
        {"TwoReasons", {1, 3}, R::ePausedInfoAllPausedMixed, {0, 1, 0, 1}},
        {"ThreeReasons", {2, 3, 1, 2}, R::ePausedInfoAllPausedMixed, {0, 1, 2, 1}},
        {"OtherPauseCountsAsRunning", {0, 4}, R::ePausedInfoNonePaused, {2, 0, 0, 0}},
        {"RunningThenPaused", {4, 1}, R::ePausedInfoSomePaused, {1, 1, 0, 0}},
        {"PausedThenRunning", {2, 0}, R::ePausedInfoSomePaused, {1, 0, 1, 0}},
        {"MixedThenRunning", {1, 2, 0, 3}, R::ePausedInfoSomePaused, {1, 1, 1, 1}},
        {"One", {2}, R::ePausedInfoAllPausedByAgentProblem, {0, 0, 1, 0}},
        {"ServersOffline", {3, 3}, R::ePausedInfoAllPausedServersOffline, {0, 0, 0, 2}},
        {"MissingColumnIsZero", {-1, 0}, R::ePausedInfoNonePaused, {2, 0, 0, 0}},
    };
    for (const SPausedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = TasksWith(c.paused, [](CRowSysTask& row, int paused) {
            if (paused >= 0)
                row.AddPaused(CVDBField(kRow, static_cast<std::int16_t>(paused)));
        });
        // Starting at 9 shows that the counters are reset: if they were only added to, {1, 1}
        // would give 9 and 11 instead of 0 and 2.
        CRowSysTask::SPausedInfo info{9, 9, 9, 9};
        EXPECT_EQ(CRowSysTask::GetPausedInfo(Pointers(rows), &info), c.expected);
        EXPECT_EQ(info.m_ullOther, c.counters.m_ullOther);
        EXPECT_EQ(info.m_ullPaused, c.counters.m_ullPaused);
        EXPECT_EQ(info.m_ullPausedByAgentProblem, c.counters.m_ullPausedByAgentProblem);
        EXPECT_EQ(info.m_ullPausedByAgentServersOffline, c.counters.m_ullPausedByAgentServersOffline);
        // The counters are optional, and the result is the same without them.
        EXPECT_EQ(CRowSysTask::GetPausedInfo(Pointers(rows)), c.expected);
    }
}

TEST(RowSysTaskSelectionTest, EmptyListsAreReported)
{
    // Catches the reports that the calls below raise on purpose, so that the test can count them.
    CQuietReports reports;
    const std::vector<CRowSysTask*> none;
    // The output variables start with leftovers, so the checks show that even an empty list resets
    // them.
    CRowSysTask::SPausedInfo info{1, 2, 3, 4};
    EXPECT_EQ(CRowSysTask::GetPausedInfo(none, &info), CRowSysTask::ePausedInfoNoTasks);
    EXPECT_EQ(info.m_ullOther + info.m_ullPaused + info.m_ullPausedByAgentProblem +
                  info.m_ullPausedByAgentServersOffline,
              0u);
    std::wstring host = L"left over";
    EXPECT_TRUE(CRowSysTask::AreAllTasksOnSameHost(none, &host));
    EXPECT_EQ(host, L"");
    unsigned short owner = 7;
    EXPECT_TRUE(CRowSysTask::HaveAllTasksTheSameOwner(none, &owner));
    EXPECT_EQ(owner, 0);
    // For an empty list the questions about all tasks are answered with true and the one about any
    // task with false.
    EXPECT_FALSE(CRowSysTask::HasAnyOfTheTasksTheOwner(none, 0));
    // Four calls with an empty list, one report from each.
    ASSERT_EQ(reports.Count(), 4u);
    EXPECT_EQ(reports.Last().kind, KezDebug::eFailedAssertion);
}

TEST(RowSysTaskSelectionTest, HostsAndOwners)
{
    const auto setHost = [](CRowSysTask& row, int index) {
        // Entries 0 and 2 differ only in the case of the first letter.
        static const char* hosts[] = {"agent", "agent", "Agent"};
        row.AddHost(TextField(hosts[index]));
    };
    const auto sameCase = TasksWith({0, 1}, setHost);
    std::wstring host;
    EXPECT_TRUE(CRowSysTask::AreAllTasksOnSameHost(Pointers(sameCase), &host));
    EXPECT_EQ(host, L"agent");
    EXPECT_TRUE(CRowSysTask::AreAllTasksOnSameHost(Pointers(sameCase)));
    const auto otherCase = TasksWith({0, 2}, setHost);
    // host still holds "agent" from the first call and has to be cleared when the hosts differ.
    EXPECT_FALSE(CRowSysTask::AreAllTasksOnSameHost(Pointers(otherCase), &host));
    EXPECT_EQ(host, L"") << "hosts compare case-sensitively";

    struct SOwnerCase
    {
        std::vector<int> owners;
        bool same;
        unsigned short common;
        bool hasSix;
    };
    // When the owners differ the common owner is 0. The same 0 comes back for tasks that all
    // belong to owner 0, so only the returned bool tells the two apart.
    const std::vector<SOwnerCase> cases = {
        {{5, 5}, true, 5, false},
        {{5, 6}, false, 0, true},
        {{6}, true, 6, true},
        {{-1, 0}, true, 0, false}, // a missing column reads as owner 0
    };
    for (const SOwnerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owners.size() << " owners, first " << c.owners.front());
        const auto rows = TasksWith(c.owners, [](CRowSysTask& row, int owner) {
            if (owner >= 0)
                row.AddOwnerID(CVDBField(kRow, static_cast<std::int16_t>(owner)));
        });
        // 99 is no owner in the table, so an output left untouched would fail.
        unsigned short common = 99;
        EXPECT_EQ(CRowSysTask::HaveAllTasksTheSameOwner(Pointers(rows), &common), c.same);
        EXPECT_EQ(common, c.common);
        EXPECT_EQ(CRowSysTask::HasAnyOfTheTasksTheOwner(Pointers(rows), 6), c.hasSix);
    }
}

class RowSysTaskServerTest : public kez::test::SysRowsServerFixture
{
protected:
    // The literal builder renders no unsigned value for a 16-bit column; the task records send
    // OwnerID as the 16 bits it is, so this INSERT does the same.
    void InsertScheduled(const CRowUserTablesGeneric& row)
    {
        const SUserTableDescription& table = row.GetTableDescription();
        std::vector<SUserTableColumnValue> values;
        for (const auto& [id, column] : table.m_mapColumns) {
            const KezAD::ADBase* value = row.FindValue(id);
            // Each column of the table must be present in the row, if only as null. A fatal
            // failure leaves just this function, not the calling test, and works only because the
            // function returns void.
            ASSERT_NE(value, nullptr) << "column " << id;
            // The literal must not be empty even for a null, as the check below comes before nulls
            // are sorted out.
            std::string literal = CUserTablesUtilities::ValueToRQLLiteral(value, column.m_uiDataType);
            if (const AD<unsigned short>* owner = KezAD::ADCast<unsigned short>(value); owner && !owner->IsNull())
                literal = std::to_string(static_cast<short>(*owner->Get()));
            ASSERT_FALSE(literal.empty()) << "column " << id;
            // A null goes out with type 0 and no text in place of the column's type and literal.
            values.push_back({value->IsNull() ? 0u : column.m_uiDataType, id, value->IsNull() ? "" : literal});
        }
        std::string statement;
        ASSERT_TRUE(CRowUserTablesGeneric::BuildInsertStatement(statement, table, values));
        // The 1 is no row count: the SELECT of the exceptions gives 1 as well, with two rows.
        ASSERT_EQ(Run(statement), 1) << statement;
    }

    // With optionalSet false the start, end, modification date and note are null, the columns the
    // description marks as optional. The others get a value either way but a different one, so the
    // two tasks cannot be taken for each other.
    static CRowSysTask MakeTask(const CUUID& id, const std::string& name, bool optionalSet)
    {
        CRowSysTask task;
        task.AddTaskID(CVDBField(kRow, id));
        task.AddStartDateTime(optionalSet ? TimeField(1700000000) : CVDBField(kRow));
        task.AddEndDateTime(optionalSet ? TimeField(1800000000) : CVDBField(kRow));
        task.AddInterval(CVDBField(kRow, std::int32_t{optionalSet ? -3 : 86400}));
        task.AddCreationDate(TimeField(1600000000));
        task.AddModificationDate(optionalSet ? TimeField(1650000000) : CVDBField(kRow));
        task.AddOwnerID(CVDBField(kRow, std::int16_t{-3}));
        task.AddNote(optionalSet ? TextField("It's the \xC3\xA9t\xC3\xA9 copy") : CVDBField(kRow));
        task.AddApplicationID(CVDBField(kRow, kDeployApplication));
        task.AddHost(TextField("agent-1"));
        task.AddName(TextField(name));
        task.AddPaused(CVDBField(kRow, static_cast<std::int16_t>(optionalSet ? 3 : 0)));
        task.AddCleanup(CVDBField(kRow, std::int16_t{1}));
        task.AddCommand(TextField(CommandXml(optionalSet ? 1 : 3)));
        return task;
    }
};

TEST_F(RowSysTaskServerTest, TasksWrittenAndReadBackAreEqual)
{
    // The quotes in the name and the note have to survive the way through an RQL literal.
    const CRowSysTask full = MakeTask(kTask, "Nightly 'copy'", true);
    // The name is empty here while the note is null, so the round trip also shows that the two
    // stay apart.
    const CRowSysTask bare = MakeTask(kOtherTask, "", false);
    InsertScheduled(full);
    InsertScheduled(bare);

    // The new server's own system task is in the table too.
    const auto deploy =
        SelectAll<CRowSysTask>({{6, CRowSysTask::eColApplicationID, "{" + kDeployApplication.ToString() + "}"}});
    // Only the two tasks written above have this application id; the server's own task is filtered
    // out by it.
    ASSERT_EQ(deploy.size(), 2u);
    for (const auto& row : deploy) {
        // The expected row is picked by TaskID, so the order of the result does not matter.
        const CRowSysTask& expected = *row->GetTaskID()->Get() == kTask ? full : bare;
        SCOPED_TRACE(kez::utils::ToUtf8(expected.GetNameText()));
        EXPECT_EQ(row->GetRowUUID(), *row->GetTaskID()->Get()) << "a task's row UUID is its TaskID";
        kez::test::ExpectSameColumns(*row, expected);
        EXPECT_EQ(row->GetEDeployMode(), expected.GetEDeployMode());
    }
    // Only the full task was written with state 3. The filter runs on the server, so this also
    // shows that the number was stored.
    const auto paused = SelectAll<CRowSysTask>({{1, CRowSysTask::eColPaused, "3"}});
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused[0]->GetNameText(), L"Nightly 'copy'");
    // Written as -3 and read back as 65536 - 3 = 65533.
    EXPECT_EQ(paused[0]->GetOwnerIDValue(), 65533);
    EXPECT_EQ(paused[0]->GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeSearchBased);

    // A record read back elsewhere brings the row in line; the next read gives the same row.
    CDBTask record;
    // Against the row just read, the command, host, end and note differ; the other values are the
    // same.
    record.Command = kez::utils::FromUtf8(CommandXml(3));
    record.Host = L"agent-2";
    record.Interval = -3;
    record.EndDateTime = 0;
    record.StartDateTime = 1700000000;
    record.Cleanup = true;
    record.Name = L"Nightly 'copy'";
    record.Note = L"";
    record.OwnerID = 65533;
    record.CreationDate = 1600000000;
    record.ModificationDate = 1650000000;
    record.Paused = true;
    ASSERT_TRUE(paused[0]->UpdateFromTaskData(record));
    EXPECT_TRUE(paused[0]->GetEndDateTime()->IsNull());
    EXPECT_TRUE(paused[0]->GetNote()->IsNull());
    // The record says paused and the row already has a reason, so 3 stays.
    EXPECT_EQ(paused[0]->GetPausedValue(), 3);
    EXPECT_EQ(paused[0]->GetEDeployMode(), CVXMLDeployTaskCommand::DeployModeRealtime);
    // The nulls written for the zero end and the empty note match the same record the second time,
    // so repeating the update changes nothing.
    EXPECT_FALSE(paused[0]->UpdateFromTaskData(record));
}

TEST_F(RowSysTaskServerTest, ExceptionsWrittenAndReadBackAreEqual)
{
    CRowSysTaskException full;
    full.AddTaskID(CVDBField(kRow, kTask));
    full.AddStartDateTime(TimeField(1700000000));
    full.AddEndDateTime(TimeField(1700003600));
    full.AddInterval(CVDBField(kRow, std::int32_t{600}));
    full.AddCreationDate(TimeField(1600000000));
    full.AddModificationDate(TimeField(1600000001));
    full.AddOwnerID(CVDBField(kRow, std::int16_t{2}));
    full.AddNote(TextField("Holiday"));
    full.AddExceptionID(CVDBField(kRow, kException));
    InsertScheduled(full);
    // As with the tasks, the optional columns are null but present, because InsertScheduled needs
    // each column of the table.
    CRowSysTaskException bare;
    bare.AddTaskID(CVDBField(kRow, kOtherTask));
    bare.AddStartDateTime(CVDBField(kRow));
    bare.AddEndDateTime(CVDBField(kRow));
    bare.AddInterval(CVDBField(kRow, std::int32_t{0}));
    bare.AddCreationDate(TimeField(1600000000));
    bare.AddModificationDate(CVDBField(kRow));
    bare.AddOwnerID(CVDBField(kRow, std::int16_t{1}));
    bare.AddNote(CVDBField(kRow));
    bare.AddExceptionID(CVDBField(kRow, kRow));
    InsertScheduled(bare);

    std::string statement;
    // No filter is given, so the two rows expected below are the whole table.
    ASSERT_TRUE(CRowUserTablesGeneric::BuildSelectStatement(statement, CRowSysTaskException::GetDescription(), {}, {}));
    CVDBResult result;
    CVDBResultInfo info;
    ASSERT_EQ(Run(statement, &result, &info), 1) << statement;
    ASSERT_EQ(result.size(), 2u);
    for (const CVDBRow& fields : result) {
        // The row UUID is taken from the first field, so a row without fields has to stop the test
        // here.
        ASSERT_FALSE(fields.empty());
        CRowSysTaskException row(fields.front().GetUUIDRow());
        CUserTablesUtilities::SetColumnsInRowFromRAZFields(&row, fields, info);
        // Checked before the TaskID is read to choose the expected row.
        ASSERT_NE(row.GetTaskID(), nullptr);
        const CRowSysTaskException& expected = *row.GetTaskID()->Get() == kTask ? full : bare;
        kez::test::ExpectSameColumns(row, expected);
        // Only that there is a row UUID is checked; for tasks it has to equal the TaskID.
        EXPECT_FALSE(row.GetRowUUID().IsNull());
    }
}

} // namespace
