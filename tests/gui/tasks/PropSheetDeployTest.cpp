// The deploy-task sheet: the checks of its three ways in, its modes and what it shows of a
// stored task, and the task it stores, read back from the server.

#include "gui/tasks/PropSheetDeploy.h"

#include "DeploySheetFixture.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/tasks/DeployTaskStore.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropPageDeploySearchAdvanced.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"
#include "support/MessageBoxResponder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kez::tasks::test {
namespace {

// A UUID no object of the servers has.
CUUID Fresh()
{
    // The counter is static and raised before use, so the first id is built from 0x7A000001 and
    // later calls go on from there. Tests in the same process therefore don't share ids, and no
    // test may rely on a particular value.
    static std::uint32_t next = 0x7A000000;
    return CUUID(++next);
}

// Common beginning of the refusal texts. The tests compare whole strings, so the line breaks and
// the trailing space belong to the expectation.
constexpr const wchar_t* kCannot = L"Sorry,\nit is not possible to create a deploy task,\nbecause ";

// ---- The selection of a new file-based task ----

struct SObject
{
    // In the cases below 48 and 49 stand for files, 1 for a folder and 2 for a project.
    std::uint16_t type;
    // False gives the row a default-constructed CUUID, which the check treats as an object of
    // invalid type.
    bool uuid;
    std::uint16_t server;
};

// Each selection goes through the check alone first. A refused one is then also given to the
// sheet's factory, which must show the same text and return null, so both ways are held to one
// wording.
TEST(PropSheetDeploySelectionTest, ASelectionIsAcceptedOrRefusedWithItsReason)
{
    const std::wstring mixed = std::wstring(kCannot) +
                               L"it is not allowed to add folders/projects as well as files to a deploy task.\nPlease "
                               L"select only either one or more files or just one single folder/project.";
    const std::wstring many =
        std::wstring(kCannot) + L"it is not allowed to add more than one folder/project to a deploy task.";
    // The cases also fix which reason wins. One object with a UUID and one without is refused as a
    // mixture, while the invalid-type text appears when no object has a UUID, in a singular and a
    // plural form. An empty selection counts as accepted.
    const struct
    {
        const char* name;
        std::vector<SObject> objects;
        std::wstring refusal;
    } cases[] = {
        {"empty", {}, L""},
        {"one file", {{48, true, 1}}, L""},
        {"files", {{48, true, 1}, {49, true, 1}}, L""},
        {"one folder", {{1, true, 1}}, L""},
        {"one project", {{2, true, 1}}, L""},
        {"two folders", {{1, true, 1}, {1, true, 1}}, many},
        {"folder and project", {{1, true, 1}, {2, true, 1}}, many},
        {"folder and file", {{1, true, 1}, {48, true, 1}}, mixed},
        {"with and without uuid", {{48, true, 1}, {48, false, 1}}, mixed},
        {"one without uuid",
         {{48, false, 1}},
         std::wstring(kCannot) + L"the selected object has an invalid object type."},
        {"two without uuid",
         {{48, false, 1}, {1, false, 1}},
         std::wstring(kCannot) + L"the selectded objects have an invalid object type."},
        {"files of two servers",
         {{48, true, 1}, {48, true, 2}},
         std::wstring(kCannot) + L"the selected objects are not from the same server."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows own the objects and the selection just points at them, so rows has to live as
        // long as selection is used. Growing the vector moves the unique pointers but not the rows
        // behind them, which keeps the earlier raw pointers valid.
        std::vector<std::unique_ptr<CRowFiles>> rows;
        std::vector<CRowFiles*> selection;
        for (const SObject& object : c.objects) {
            rows.push_back(std::make_unique<CRowFiles>(object.server, object.uuid ? Fresh() : CUUID(), L"x",
                                                       object.type, 10, false));
            selection.push_back(rows.back().get());
        }
        EXPECT_EQ(CPropSheetDeploy::CheckObjectsForNewTask(selection), c.refusal);
        if (c.refusal.empty())
            continue;
        // A refusal is told and makes no sheet.
        kez::test::MessageBoxResponder boxes;
        const std::uint16_t server = 1;
        EXPECT_EQ(CPropSheetDeploy::MakeNewFileBasedSheet(nullptr, 12, selection, &server, false, true, 0, false),
                  nullptr);
        // This is an assertion that leaves the test, because Last() on the next line needs a box
        // to have been shown.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.refusal);
    }
}

// ---- What the store makes of the Schedule page ----

TEST(DeployTaskStoreRules, IntervalsTimesAndNamesFollowTheTriggerMode)
{
    using kez::tasks::DeployTaskInterval;
    // Fixed units are turned into seconds: unit 5 with count 2 is 2 * 7 * 86400 = 1209600, and
    // unit 2 with count 5 is 5 * 60 = 300. Units 6 to 11 become negative codes instead, modes 1
    // and 2 give 1, and a realtime task gives 300 whatever unit and count say. The largest row,
    // 2999 weeks, is 1813795200 and still fits into 32 signed bits.
    const struct
    {
        bool realTime;
        std::int32_t mode, unit, count, interval;
    } intervals[] = {
        {false, 1, 4, 3, 1},       {false, 2, 4, 3, 1},
        {false, 3, 5, 2, 1209600}, {false, 4, 2, 5, 300},
        {false, 3, 3, 2, 7200},    {false, 3, 4, 1, 86400},
        {false, 3, 9, 1, -7},      {false, 4, 10, 1, -5},
        {false, 3, 11, 1, -6},     {false, 3, 6, 1, -1},
        {false, 3, 7, 1, -2},      {false, 3, 8, 1, -3},
        {false, 3, 1, 45, 45},     {false, 3, 5, 2999, 1813795200},
        {true, 1, 4, 3, 300},      {true, 3, 5, 2, 300},
    };
    for (const auto& c : intervals)
        EXPECT_EQ(DeployTaskInterval(c.realTime, c.mode, c.unit, c.count), c.interval)
            << c.mode << " " << c.unit << " " << c.count;

    // The inputs are 1000 and 5000 for each row. Mode 1 drops both, mode 2 ends when it starts,
    // mode 3 keeps both, and mode 4 keeps the start and stores 0 for an end that does not come.
    const struct
    {
        std::int32_t mode;
        std::int64_t start, end;
        const wchar_t* name;
    } times[] = {
        {1, 0, 0, L"Once immediate"},
        {2, 1000, 1000, L"Once"},
        {3, 1000, 5000, L"Recurring"},
        {4, 1000, 0, L"Recurring forever"},
    };
    for (const auto& c : times) {
        // No row expects -1, so a time that the function leaves unwritten fails the comparison.
        std::int64_t start = -1;
        std::int64_t end = -1;
        kez::tasks::DeployTaskTimes(c.mode, 1000, 5000, start, end);
        EXPECT_EQ(start, c.start) << c.mode;
        EXPECT_EQ(end, c.end) << c.mode;
        EXPECT_EQ(kez::tasks::DeployTaskDefaultName(c.mode), c.name);
    }
}

// The same filled entry is finished in three ways and compared as a whole, so a field that is
// wrongly kept or wrongly cleared shows up without a check of its own.
TEST(DeployTaskStoreRules, FreeTextAndAddOnSearchesKeepOnlyNameTypeAndFolder)
{
    SDeployTaskSearchEntry full;
    full.Name = L"tree";
    full.FileType = 48;
    full.CreatedFrom = -3600;
    full.ModifiedTo = -60;
    full.GroupIDs = true;
    full.Owner = 3;
    full.Modifier = 4;
    full.CheckedOutBy = 5;
    full.FolderId = Fresh();
    full.UseSubFolders = false;
    full.FileSizeFrom = 2;
    full.FileSizeTo = 9;
    full.UseRights = true;
    full.Rights = 0x22;
    full.KeywordEntrys = {L"K"};
    full.KeywordAndOr = true;
    full.UUIDEntrys = {Fresh()};
    full.UIDAndOr = true;
    full.LinkType = 2;

    // A plain name search keeps everything.
    SDeployTaskSearchEntry plain = full;
    kez::tasks::FinishDeployTaskSearchEntry(plain, false, 0);
    EXPECT_EQ(plain, full);

    // The base of both later expectations: a default entry that takes over nothing but the folder
    // and the subfolder setting. Keywords, UUIDs, sizes, dates, owners, rights and link type are
    // thereby expected to be back at their defaults.
    SDeployTaskSearchEntry cleared;
    cleared.FolderId = full.FolderId;
    cleared.UseSubFolders = false;

    SDeployTaskSearchEntry freeText = full;
    kez::tasks::FinishDeployTaskSearchEntry(freeText, true, 1);
    // The expected name comes from the search's own string builder, called with the same flag and
    // number as the entry. The test thus demands that task and search agree on the string, not
    // that it has a certain spelling.
    std::wstring name;
    kez::search::MakeFreeTextSearchString(name, L"tree", true, 1);
    SDeployTaskSearchEntry expected = cleared;
    expected.Name = name;
    expected.FileType = 48;
    EXPECT_EQ(freeText, expected);

    SDeployTaskSearchEntry addOns = full;
    // Having an attribute changes the outcome: here the name and the file type are dropped as
    // well, and the attribute remains beside the folder settings.
    addOns.Attribute = "attr";
    kez::tasks::FinishDeployTaskSearchEntry(addOns, true, 0);
    expected = cleared;
    expected.Attribute = "attr";
    EXPECT_EQ(addOns, expected);
}

// ---- Sheets on servers ----

class PropSheetDeployTest : public DeploySheetFixture
{
protected:
    void TearDown() override
    {
        // The opened sheets are closed before the base fixture tears down, so they are not left
        // open while its teardown runs.
        CloseOpened();
        DeploySheetFixture::TearDown();
    }

    // Builds the smallest command the tests store: one source, one target and the given objects.
    // The deploy mode stays at its default, so a test that wants a search-based or realtime task
    // has to set it on the returned command.
    CVXMLDeployTaskCommand FileCommand(const std::vector<SDeployTaskObject>& objects) const
    {
        CVXMLDeployTaskCommand command;
        command.SourceServer = ServerInfo(L"Source");
        command.DestinationServers.emplace_back(ServerInfo(L"Target"), CUUID(), L"", false);
        command.DeployListFiles = objects;
        return command;
    }

    // False covers both a missing button and a hidden one; a test that must tell them apart asks
    // GetDlgItem itself. IsWindowVisible also depends on the parent windows, so the answer means
    // something only for a sheet that is shown.
    static bool IsShown(CWnd& sheet, int id)
    {
        CWnd* button = sheet.GetDlgItem(id);
        return button && button->IsWindowVisible();
    }
    // A missing control gives an empty string, which fails against the expected captions instead
    // of dereferencing null.
    static std::wstring TextOf(CWnd& sheet, int id)
    {
        std::wstring text;
        if (CWnd* button = sheet.GetDlgItem(id))
            button->GetWindowText(text);
        return text;
    }
};

TEST_F(PropSheetDeployTest, AStoredTaskThatCannotBeShownIsTold)
{
    const std::wstring notDisplayed = L"\nThe properties of this task can therefore not be displayed!";
    const std::uint16_t gone = 200;
    // The rows separate the checks made before a task is looked up. The first has a valid server,
    // so its message can come from the empty task id alone. Server 0 and the unknown server 200
    // get different texts: not logged in, and not logged in anymore.
    const struct
    {
        const char* name;
        std::uint16_t server;
        CUUID task;
        std::wstring text;
    } cases[] = {
        {"no task", sourceId, CUUID(), L"The UUID of this task is invalid!" + notDisplayed},
        {"no server", 0, Fresh(), L"You are not logged into the server where this task is stored!" + notDisplayed},
        {"server gone", gone, Fresh(),
         L"You are not anymore logged into the server where this task is stored!" + notDisplayed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        EXPECT_EQ(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &c.server, c.task, true, true, 0), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
    }
    boxes.Clear();
    // Server and id are valid in form here, so the call gets as far as looking for the task and
    // fails because the server holds none with this id.
    EXPECT_EQ(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, Fresh(), true, true, 0), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    // A backward search from position 0 can match only at the very start, so the result 0 means
    // that the text begins with this sentence. What follows it is left open.
    EXPECT_EQ(boxes.Last().text.rfind(L"This task does not exist on the server anymore!", 0), 0u);
}

TEST_F(PropSheetDeployTest, EachModeHasItsCaptionAndButtons)
{
    // New tasks.
    const struct
    {
        bool tavik;
        const wchar_t* caption;
    } fresh[] = {{false, L"Create a new file based deploy task"}, {true, L"Create a new Tavik data sync task"}};
    for (const auto& c : fresh) {
        // The file-based factory serves both kinds of new task. Its last argument selects the
        // Tavik variant, which changes the caption and the flag but not the kind of the sheet or
        // its data page.
        CPropSheetDeploy* sheet = Show(CPropSheetDeploy::MakeNewFileBasedSheet(&*parent, 12, {Row(files[0], L"a.scn")},
                                                                               &sourceId, false, true, 0, c.tavik));
        ASSERT_NE(sheet, nullptr);
        std::wstring caption;
        sheet->GetWindowText(caption);
        EXPECT_EQ(caption, c.caption);
        EXPECT_FALSE(sheet->IsViewOnly());
        EXPECT_EQ(sheet->m_bTavikDataSync, c.tavik);
        EXPECT_EQ(sheet->m_uiKind, CPropSheetDeploy::eKindFileBased);
        EXPECT_NE(sheet->m_pPropPageDeployData, nullptr);
        EXPECT_EQ(sheet->m_pPropPageDeploySearchBasic, nullptr);
        // OK is not visible at once, so the message loop has to run until it is. Checking straight
        // after Show would depend on timing.
        EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsShown(*sheet, IDOK); }, 20000));
        EXPECT_EQ(TextOf(*sheet, IDCANCEL), L"Cancel");
        // A new task has no Apply control at all, whereas an editable stored task has one that is
        // hidden.
        EXPECT_EQ(sheet->GetDlgItem(CPropSheetDeploy::kApplyCommandId), nullptr);
        EXPECT_EQ(sheet->m_strSourceServerDisplayName, CKezDbServerBase::GetDisplayName(source));
    }

    // Stored tasks: file-based editable, view only, and realtime, which is never editable.
    CVXMLDeployTaskCommand realtime = FileCommand({{1, folder}});
    realtime.Options.DeployMode = SDeployTaskOptions::DeployModeRealtime;
    const CDBTask fileTask = WriteTask(FileCommand({{kTypeScene, files[0]}}), L"Files");
    const CDBTask realtimeTask = WriteTask(realtime, L"Live");
    // The field editable is what the caller asks for and ok is what the sheet has to grant. They
    // differ in the realtime row, where true is asked and the sheet still opens in view mode with
    // Close in place of Cancel.
    const struct
    {
        const char* name;
        CUUID task;
        bool editable;
        std::wstring caption;
        bool ok;
        const wchar_t* cancel;
    } stored[] = {
        {"editable", fileTask.TaskID, true, L"Properties of deploy task 'Files'", true, L"Cancel"},
        {"view only", fileTask.TaskID, false, L"Properties of deploy task 'Files' (View mode!)", false, L"Close"},
        {"realtime", realtimeTask.TaskID, true, L"Properties of deploy task 'Live' (View mode!)", false, L"Close"},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(c.name);
        CPropSheetDeploy* sheet =
            Show(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, c.task, true, c.editable, 0));
        ASSERT_NE(sheet, nullptr);
        std::wstring caption;
        sheet->GetWindowText(caption);
        EXPECT_EQ(caption, c.caption);
        // IsViewOnly is true for all three stored tasks, the editable one included. Whether
        // changes can be made is told by m_bEditable, so the two must not be used for one another.
        EXPECT_TRUE(sheet->IsViewOnly());
        EXPECT_EQ(sheet->m_bEditable, c.ok);
        // The Schedule page hides OK while it searches for agents.
        if (c.ok) {
            EXPECT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsShown(*sheet, IDOK); }, 20000));
        }
        EXPECT_EQ(IsShown(*sheet, IDOK), c.ok);
        EXPECT_EQ(TextOf(*sheet, IDCANCEL), c.cancel);
        // The editable sheet's modified state is its hidden Apply button.
        CWnd* apply = sheet->GetDlgItem(CPropSheetDeploy::kApplyCommandId);
        EXPECT_EQ(apply != nullptr, c.ok);
        if (apply) {
            EXPECT_FALSE(apply->IsWindowVisible());
        }
        ASSERT_NE(sheet->m_pvecStoredTargetServers, nullptr);
        ASSERT_EQ(sheet->m_pvecStoredTargetServers->size(), 1u);
        EXPECT_EQ(sheet->m_pvecStoredTargetServers->front().ServerName, L"Target");
        EXPECT_FALSE(sheet->m_rowStored.empty());
        // Sending Apply changes nothing.
        sheet->SendMessage(WM_COMMAND, CPropSheetDeploy::kApplyCommandId, 0);
        // SendMessage returns after the window has handled the command, so a sheet that closed
        // itself on Apply would already be gone here.
        EXPECT_FALSE(IsGone(sheet->GetSafeHwnd()));
    }
}

TEST_F(PropSheetDeployTest, AStoredTaskReachesItsPages)
{
    // Each row is written to the server and read into the pages. The sync flags are shown for
    // realtime tasks only: bit 0x01 stands for everything and appears as 0xFE, even beside other
    // bits as in 0x03, while 0x06 stays 0x06. The file-based quarterly row stores 0x03 and shows
    // 0.
    const struct
    {
        const char* name;
        std::uint32_t mode;
        std::vector<SDeployTaskObject> objects;
        std::uint32_t tavik, sync;
        // The stored interval is split again into unit and count: 1209600 becomes 2 of unit 5, and
        // 300 becomes 5 of unit 2. The code -4 is read as unit 8, the unit for which
        // DeployTaskInterval writes -3.
        std::int32_t interval;
        std::int64_t end;
        // A task opens as a Tavik task when it syncs Tavik data and lists no objects. With one
        // object it is an ordinary task that still carries the Tavik option.
        bool tavikTask;
        std::uint32_t shownSync;
        std::int32_t unit, count;
    } cases[] = {
        {"quarterly", 0, {{48, {}}}, 0, 0x03, -4, 2000000000, false, 0, 8, 1},
        {"weekly", 0, {{48, {}}}, 0, 0, 1209600, 2000000000, false, 0, 5, 2},
        {"tavik", 0, {}, 1, 0, 1, 0, true, 0, 0, 1},
        {"tavik with objects", 0, {{48, {}}}, 1, 0, 1, 0, false, 0, 0, 1},
        {"realtime all", 3, {{1, {}}}, 0, 0x01, 300, 2000000000, false, 0xFE, 2, 5},
        {"realtime all and more", 3, {{1, {}}}, 0, 0x03, 300, 2000000000, false, 0xFE, 2, 5},
        {"realtime some", 3, {{1, {}}}, 0, 0x06, 300, 2000000000, false, 0x06, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SDeployTaskObject> objects = c.objects;
        // The table is built with empty ids, so the real ones are filled in here: type 1 gets the
        // fixture's folder, other types its first file.
        for (SDeployTaskObject& object : objects)
            object.id = object.t == 1 ? folder : files[0];
        CVXMLDeployTaskCommand command = FileCommand(objects);
        command.Options.DeployMode = static_cast<SDeployTaskOptions::EDeployMode>(c.mode);
        command.Options.SynchTavikData = c.tavik;
        command.Options.SynchSystemData = c.sync;
        command.Options.DoDelete = c.mode == 3;
        command.Options.CopyMode = SDeployTaskOptions::CopyModeRebuildStructureUnderTargetFolder;
        command.Options.OverwriteExistingObjects = false;
        // An end of 0 goes with a start of 0, the pair that DeployTaskTimes makes for an immediate
        // task. The other rows start at 1900000000, before their end at 2000000000.
        const std::int64_t start = c.end == 0 ? 0 : 1900000000;
        const CDBTask task = WriteTask(command, L"T", start, c.end, c.interval);
        CPropSheetDeploy* sheet =
            CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, task.TaskID, true, true, 0);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->m_bTavikDataSync, c.tavikTask);
        ASSERT_NE(sheet->m_pPropPageDeploySchedule, nullptr);
        const CPropPageDeploySchedule::STaskData& data = sheet->m_pPropPageDeploySchedule->GetTaskData();
        EXPECT_EQ(data.m_uuidTask, task.TaskID);
        EXPECT_EQ(data.m_strAgent, L"Agent1");
        EXPECT_EQ(data.m_strDescription, L"stored");
        EXPECT_EQ(data.m_bRealTime, c.mode == 3);
        EXPECT_EQ(data.m_bRealTimeDelete, c.mode == 3);
        EXPECT_EQ(data.m_uiSyncFlags, c.shownSync);
        EXPECT_EQ(data.m_iSyncTavikData, static_cast<std::int32_t>(c.tavik));
        if (data.m_iTriggerMode == CPropPageDeploySchedule::eTriggerRecurring) {
            EXPECT_EQ(data.m_iIntervalUnit, c.unit);
            // Units after weeks are stored as plain codes such as -4, which have no room for a
            // count, so there is nothing to compare for them.
            if (c.unit <= CPropPageDeploySchedule::eUnitWeeks) {
                EXPECT_EQ(data.m_iIntervalCount, c.count);
            }
        }
        ASSERT_NE(sheet->m_pPropPageDeployOptions, nullptr);
        const CPropPageDeployOptions::SOptions& options = sheet->m_pPropPageDeployOptions->GetOptions();
        ASSERT_EQ(options.m_vecTargetServers.size(), 1u);
        EXPECT_EQ(options.m_vecTargetServers[0].m_strServerName, L"Target");
        EXPECT_EQ(options.m_iBehavior, CPropPageDeployOptions::kBehaviorRebuildUnderTarget);
        // The command switched off overwriting for objects alone. That the references still show 1
        // proves that the two settings are read separately.
        EXPECT_EQ(options.m_iOverwriteObjects, 0);
        EXPECT_EQ(options.m_iOverwriteReferences, 1);
        EXPECT_NE(sheet->m_pPropPageDeployData, nullptr);
        // A realtime task opens view only whatever the caller asked.
        EXPECT_EQ(sheet->m_bEditable, c.mode != 3);
        // Without a window nothing else destroys this sheet, so the test has to free the pages
        // first and then the sheet itself.
        sheet->DeletePages();
        delete sheet; // never shown
    }
}

TEST_F(PropSheetDeployTest, ASearchTaskWhoseFolderIsGoneIsDeletedOrOpenedOnItsCriteria)
{
    CVXMLDeployTaskCommand command = FileCommand({});
    command.Options.DeployMode = SDeployTaskOptions::DeployModeSearchBased;
    SDeployTaskSearchEntry entry;
    entry.Name = L"tree";
    entry.FolderId = Fresh(); // no object of the source
    entry.FileSizeFrom = 4;
    entry.LinkType = 2;
    command.DeployListSearch = {entry};
    const CDBTask kept = WriteTask(command, L"Search");

    // No: the sheet opens on the Search basic page.
    boxes.QueueAnswer(IDNO);
    // The question is asked inside this call, so its answer has to be queued beforehand. No keeps
    // the task, which is why the same id can be opened again further down.
    CPropSheetDeploy* sheet =
        Show(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, kept.TaskID, true, true, 0));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(L"that does not exist anymore on the source server '" +
                                     CKezDbServerBase::GetDisplayName(source) + L"'"),
              std::wstring::npos);
    EXPECT_EQ(sheet->m_uiKind, CPropSheetDeploy::eKindSearchBased);
    // Page indexes start at 0, so this is the third page.
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    ASSERT_NE(sheet->m_pPropPageDeploySearchBasic, nullptr);
    EXPECT_EQ(sheet->m_pPropPageDeploySearchBasic->GetCriteria().strText, L"tree");
    EXPECT_FALSE(sheet->m_pPropPageDeploySearchBasic->GetCriteria().bFreeText);
    ASSERT_NE(sheet->m_pPropPageDeploySearchAdvanced, nullptr);
    // The command keeps kilobytes, the page bytes.
    EXPECT_EQ(sheet->m_pPropPageDeploySearchAdvanced->GetCriteria().uiSizeFrom, 4096u);
    EXPECT_EQ(sheet->m_pPropPageDeploySearchAdvanced->GetCriteria().uiLinkType, 2u);
    EXPECT_NE(sheet->m_pPropPageDeploySearchAssignedAddOns, nullptr);
    EXPECT_EQ(sheet->m_pPropPageDeployData, nullptr);
    // Answering No must leave the task on the server; the second half of the test depends on it.
    EXPECT_TRUE(ReadBack(kept.TaskID).has_value());

    // Yes: the task is deleted and nothing opens.
    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, kept.TaskID, true, true, 0), nullptr);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(ReadBack(kept.TaskID).has_value());
}

TEST_F(PropSheetDeployTest, ASheetOfAnotherKindGetsNoWindow)
{
    // Kind 7 is none that Show makes a window for. Show takes the sheet over even when it fails,
    // so the pointer must not be used after the call.
    auto* sheet = new CPropSheetDeploy(7, L"Odd", &*parent, 12, sourceId, false, true, true, 0);
    sheet->AddPage(new CPropPageDeployOptions(sheet));
    EXPECT_FALSE(CPropSheetDeploy::Show(sheet, &*parent, 12)); // the sheet is gone with its pages
    // The parent gets no notice of a close, as no window was ever open.
    EXPECT_EQ(parent->closed, 0);
}

TEST_F(PropSheetDeployTest, AnUnknownDeployModeOpensNothingAndSaysNothing)
{
    CVXMLDeployTaskCommand command = FileCommand({});
    command.Options.DeployMode = static_cast<SDeployTaskOptions::EDeployMode>(7);
    const CDBTask task = WriteTask(command, L"Odd");
    EXPECT_EQ(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, task.TaskID, true, true, 0), nullptr);
    // Unlike a missing task or server, an unknown mode yields null without a message, so a caller
    // cannot count on the user having been told.
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
} // namespace kez::tasks::test
