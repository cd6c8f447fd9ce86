// What the deploy-task sheet stores on OK, read back from the server, and the hand-over of the
// stored task to its deploy agent: a scripted agent for each of its answers, and a real
// qzagent (KEZ_QZAGENT_BINARY) that then runs the task and leaves its journal entry.

#include "DeploySheetFixture.h"
#include "base/abstractdata/RowServer.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/deploy/protocol/DeployAgentHandshake.h"
#include "base/deploy/support/ScriptedAgent.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/VAgent.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropPageDeploySearchAdvanced.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"
#include "support/Wait.h"
#include "tools/AgentTaskSupport.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <string>
#include <vector>

namespace kez::tasks::test {
namespace {

using namespace std::chrono_literals;
using Schedule = CPropPageDeploySchedule;

// Works the deploy-task sheet as a user would and checks what is stored on the source server and
// what the agent is told. SetUp scripts an agent whose answers follow m_handshake and m_addResult
// at the moment a line arrives, so a test can change them from one sheet to the next. A test
// typically opens a sheet, fills it with Prepare, presses OK, runs the message loop until the
// sheet is gone or a box appears, and reads the tasks back. Calling
// SetDeployAgentToRegister(false, ...) after Prepare leaves the agent out, so that the storing is
// tested alone.
class DeployTaskStoreTest : public DeploySheetFixture
{
protected:
    void SetUp() override
    {
        DeploySheetFixture::SetUp();
        // A failed ASSERT in the base SetUp just leaves that function, so this one has to stop by
        // itself.
        if (HasFatalFailure())
            return;
        kez::test::agent::LocalMachineFolder();
        ASSERT_TRUE(m_scripted.IsListening());
        m_scripted.SetOpening({"100 4711"});
        // Reads the members through this at each line rather than copying them now, which is what
        // lets a test set them later.
        m_scripted.SetReplier([this](const std::string& line) -> std::vector<std::string> {
            // rfind with position 0 is a prefix test: a line starting with "100 " is answered "101
            // 0" by default, or "101 1" when m_handshake is 1.
            if (line.rfind("100 ", 0) == 0)
                return {"101 " + std::to_string(m_handshake)};
            // With m_addResult 2 the answer is "206 2". A negative value fails the condition and
            // falls through to the empty reply, so the agent stays silent.
            if (line.rfind("205 ", 0) == 0 && m_addResult >= 0)
                return {"206 " + std::to_string(m_addResult)};
            return {};
        });
    }
    void TearDown() override
    {
        // The sheets go first, while their parent window and the servers they use still exist.
        CloseOpened();
        // The timeout is static and would otherwise carry over into the next test.
        CPropSheetDeploy::SetAgentAnswerTimeout(0);
        DeploySheetFixture::TearDown();
    }

    // The sheet shown with its Schedule page's search over.
    CPropSheetDeploy* Open(CPropSheetDeploy* built)
    {
        CPropSheetDeploy* sheet = Show(built);
        if (!sheet)
            return nullptr;
        // The sheet may close while the loop runs, so the condition checks the handle before it
        // touches the pointer.
        const HWND hwnd = sheet->GetSafeHwnd();
        EXPECT_TRUE(kez::ui::test::RunLoopUntil(
            [&] {
                CWnd* ok = IsGone(hwnd) ? nullptr : sheet->GetDlgItem(IDOK);
                CWnd* group =
                    IsGone(hwnd)
                        ? nullptr
                        : sheet->m_pPropPageDeploySchedule->GetDlgItem(static_cast<int>(Schedule::IDC_GB_DEPLOY_AGENT));
                std::wstring text;
                if (group)
                    group->GetWindowText(text);
                // Ready means that OK is visible and the agent group's title no longer contains
                // "Searching". After a timeout the failure is recorded, but the sheet is still
                // returned.
                return ok && ok->IsWindowVisible() && group && text.find(L"Searching") == std::wstring::npos;
            },
            20000));
        return sheet;
    }

    // The agent as the search delivers it, at the scripted agent's address unless given.
    void DeliverAgent(CPropSheetDeploy& sheet, const std::wstring& name, std::uint16_t port)
    {
        CKezQZDeployAgentInfo info;
        info.m_addrAgent.set(port, "127.0.0.1");
        info.m_version = DBVERSION(9, 0, 0, 0, false);
        const CKezQZDeployAgentName agent(name);
        // Registered before the message goes out, because the map sent with it holds names and IP
        // addresses but no port; the port is in this info.
        CKezQZDeployAgents::Instance()->AddFoundAgent(agent, info);
        // Passed on as a raw pointer and not deleted here: ownership goes with the message. The
        // message is sent, not posted, so the page has handled it when DeliverAgent returns.
        auto* found = new CKezQZDeployAgents::CMapNameToIP;
        (*found)[agent] = L"127.0.0.1";
        ::SendMessageW(sheet.m_pPropPageDeploySchedule->GetSafeHwnd(),
                       CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed, reinterpret_cast<WPARAM>(found), 0);
    }

    // Chooses the combo's entry as the user does.
    static bool Choose(CWnd& page, UINT id, const std::function<bool(CComboBox&, int)>& match)
    {
        // Null both when the control is missing and when it is not a combo box.
        auto* combo = dynamic_cast<CComboBox*>(page.GetDlgItem(static_cast<int>(id)));
        if (!combo) {
            ADD_FAILURE() << "no combo " << id;
            return false;
        }
        for (int i = 0; i < combo->GetCount(); ++i)
            if (std::wstring text; combo->GetLBText(i, text), match(*combo, i)) {
                // Setting the selection from code sends no notification, so CBN_SELCHANGE is sent
                // by hand; without it the page would not react to the choice.
                combo->SetCurSel(i);
                page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
                return true;
            }
        // Lists the entries that were there, so the failure message shows what the combo offered
        // instead.
        std::string entries;
        for (int i = 0; i < combo->GetCount(); ++i) {
            std::wstring text;
            combo->GetLBText(i, text);
            entries += std::string(text.begin(), text.end()) + ";";
        }
        ADD_FAILURE() << "combo " << id << " has no such entry: " << entries;
        return false;
    }
    // The entry must equal the name exactly. It exists once the page has learned of the agent,
    // through DeliverAgent or its own search.
    static bool ChooseAgent(CPropSheetDeploy& sheet, const std::wstring& name)
    {
        return Choose(*sheet.m_pPropPageDeploySchedule, Schedule::IDC_CB_AGENT, [&](CComboBox& combo, int i) {
            std::wstring text;
            combo.GetLBText(i, text);
            return text == name;
        });
    }
    // Clears "schedule task": the task runs once, immediately.
    static bool ChooseOnceImmediate(CPropSheetDeploy& sheet)
    {
        CWnd& page = *sheet.m_pPropPageDeploySchedule;
        auto* box = dynamic_cast<CCheckButton*>(page.GetDlgItem(static_cast<int>(Schedule::IDC_CB_DO_SCHEDULE_TASK)));
        if (!box || !box->CheckBox())
            return false;
        // A click toggles the box, so it is clicked just when it is checked; a box that is already
        // clear stays clear.
        if (box->GetCheck() == BST_CHECKED)
            box->CheckBox()->click();
        // The proof is the trigger mode the page derives, not the state of the box.
        return sheet.m_pPropPageDeploySchedule->GetTaskData().m_iTriggerMode == Schedule::eTriggerOnceImmediate;
    }
    // Checks the target server of the Options page as the user does.
    static bool CheckTarget(CPropSheetDeploy& sheet, const std::wstring& name)
    {
        CVListCtrl& list = sheet.m_pPropPageDeployOptions->GetTargetServersList();
        // Compares with the name plus "@", so "Target" matches "Target@LOCALHOST" but not
        // "Target2@LOCALHOST". Rows of another type are passed over by the cast.
        for (std::uint64_t i = 0; i < list.GetRows().size(); ++i)
            if (auto* row = dynamic_cast<CRowServerCheckable*>(list.GetRowAt(i));
                row && row->GetServer().rfind(name + L"@", 0) == 0) {
                row->SetCheck(true);
                return true;
            }
        return false;
    }

    // "Copy to target folder only", into the target's folder "/deploy/in".
    bool CopyToTargetFolder(CPropSheetDeploy& sheet)
    {
        CPropPageDeployOptions& options = *sheet.m_pPropPageDeployOptions;
        CComboBox& mode = options.GetModeCombo();
        // Found by the item data, not by the text shown, so the wording of the entries does not
        // matter.
        for (int i = 0; i < mode.GetCount(); ++i)
            if (static_cast<std::int32_t>(mode.GetItemData(i)) == CPropPageDeployOptions::kBehaviorCopyToTargetOnly) {
                mode.SetCurSel(i);
                // The handler is called directly, as SetCurSel does not trigger it. The target
                // folder is set after it, once the page has switched to the new mode.
                options.OnSelchangeCbMode();
                options.SetTarget(targetFolder, targetParent);
                return true;
            }
        ADD_FAILURE() << "no copy to target folder only";
        return false;
    }

    // A stored file-based task into the target's folder "/deploy/in".
    CVXMLDeployTaskCommand StoredCommand() const
    {
        // Written straight to the server by WriteTask, so that a test can open a stored task
        // without first making it through a sheet.
        CVXMLDeployTaskCommand command;
        command.SourceServer = ServerInfo(L"Source");
        command.DestinationServers.emplace_back(ServerInfo(L"Target"), targetFolder, L"/deploy/in", true);
        command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
        command.DeployListFiles = {{kTypeScene, files[0]}};
        return command;
    }

    // A new task of the sheet: target "Target", once immediate, for the agent of the port.
    bool Prepare(CPropSheetDeploy& sheet, const std::wstring& agent, std::uint16_t port)
    {
        // The agent has to be delivered before it can be chosen. The && chain stops at the first
        // step that fails.
        DeliverAgent(sheet, agent, port);
        const bool prepared = ChooseAgent(sheet, agent) && ChooseOnceImmediate(sheet) &&
                              CheckTarget(sheet, L"Target") && CopyToTargetFolder(sheet);
        // No page objects to what was chosen.
        for (const auto& box : boxes.Boxes())
            ADD_FAILURE() << "box: " << kez::utils::ToUtf8(box.text);
        // Boxes left over from an earlier sheet would count too, so a test that opens several
        // sheets clears them in between.
        return prepared && boxes.Count() == 0;
    }

    // Presses OK as the button does.
    static void PressOk(CPropSheetDeploy& sheet) { sheet.PostMessage(WM_COMMAND, IDOK, 0); }

    std::uint16_t Port() const { return m_scripted.Port(); }

    kez::test::ScriptedAgent m_scripted;
    // 0 lets the hand-over go on; 1 makes the sheet report a refused handshake.
    int m_handshake = 0;
    // 0 and 1 let the sheet close, 2 and above make the hand-over fail, and -1 means that no
    // result is sent.
    int m_addResult = 0;
};

// The base case: two files, one target, run once, with the agent left out. Each stored field is
// compared with what was chosen in the sheet.
TEST_F(DeployTaskStoreTest, ANewFileBasedTaskIsStoredAsTheSheetShowsIt)
{
    CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewFileBasedSheet(
        &*parent, 12, {Row(files[0], L"a.scn"), Row(files[1], L"b.scn")}, &sourceId, false, true, 0, false));
    ASSERT_NE(sheet, nullptr);
    // Taken while the sheet exists; after OK the pointer may no longer be used, but the handle can
    // still be asked about.
    const HWND hwnd = sheet->GetSafeHwnd();
    ASSERT_TRUE(Prepare(*sheet, L"ALPHA", Port()));
    // Not handed over: the task is only stored.
    sheet->SetDeployAgentToRegister(false, std::string(), nullptr);
    // Posted, so this returns before OK is handled; the loop below does the work.
    PressOk(*sheet);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 20000)) << boxes.Last().text;
    EXPECT_EQ(parent->closed, 1);

    const std::vector<CDBTask> tasks = StoredTasks();
    // The server root is new for each test, so the sheet's task is the single one.
    ASSERT_EQ(tasks.size(), 1u);
    // Read again by its id, which also parses the command text into an object.
    const auto stored = ReadBack(tasks[0].TaskID);
    ASSERT_TRUE(stored.has_value());
    const CDBTask& task = stored->first;
    const CVXMLDeployTaskCommand& command = stored->second;
    EXPECT_EQ(task.Name, L"Once immediate");
    EXPECT_EQ(task.Host, L"ALPHA");
    EXPECT_EQ(task.Interval, 1);
    EXPECT_EQ(task.StartDateTime, 0);
    EXPECT_EQ(task.EndDateTime, 0);
    EXPECT_TRUE(task.Cleanup);
    EXPECT_FALSE(task.Paused);
    EXPECT_EQ(command.SourceServer, ServerInfo(L"Source"));
    ASSERT_EQ(command.DestinationServers.size(), 1u);
    EXPECT_EQ(command.DestinationServers[0],
              SDeployTaskTargetServer(ServerInfo(L"Target"), targetFolder, L"/deploy/in", true));
    EXPECT_EQ(command.Options.CopyMode, SDeployTaskOptions::CopyModeCopyToTargetFolderOnly);
    EXPECT_EQ(command.Options.DeployMode, SDeployTaskOptions::DeployModeFileBased);
    EXPECT_TRUE(command.Options.IncludeSubFolders);
    EXPECT_FALSE(command.Options.UseIncludeList);
    EXPECT_FALSE(command.Options.UseExcludeList);
    EXPECT_FALSE(command.Options.DoDelete);
    EXPECT_EQ(command.Options.SynchSystemData, 0u);
    // The order counts as well: the files are stored in the order of the rows.
    EXPECT_EQ(command.DeployListFiles,
              (std::vector<SDeployTaskObject>{{kTypeScene, files[0]}, {kTypeScene, files[1]}}));
    EXPECT_TRUE(command.DeployListSearch.empty());
}

// Runs the same criteria once as a name search and once as a free text search. The first keeps the
// size and link type, the second stores them as 0.
TEST_F(DeployTaskStoreTest, ANewSearchTaskStoresItsCriteria)
{
    const struct
    {
        const char* name;
        bool freeText;
        std::uint32_t where;
        // Left empty for free text, where the expected name is built by MakeFreeTextSearchString
        // instead.
        std::wstring storedName;
        // Stored in units of 1024 bytes: the 8192 entered below becomes 8, and reopening the task
        // gives 8 * 1024 = 8192 again.
        std::uint32_t sizeFrom;
        std::uint32_t linkType;
    } cases[] = {
        {"name search", false, 0, L"tree*", 8, 2},
        {"free text", true, 1, L"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SDeploySearchBasicCriteria basic;
        basic.bFreeText = c.freeText;
        basic.strText = L"tree*";
        basic.usTypeValue = kTypeScene;
        basic.uuidFolder = folder;
        basic.uiWhereMode = c.where;
        SDeploySearchAdvancedCriteria advanced;
        // Given in both cases, so the free text case shows that these values are dropped rather
        // than merely missing.
        advanced.uiSizeFrom = 8192;
        advanced.uiLinkType = 2;
        CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewSearchBasedSheet(
            &*parent, 12, basic, advanced, CPropPageDeploySearchAssignedAddOns::SData(), &sourceId, false, true, 0));
        ASSERT_NE(sheet, nullptr);
        const HWND hwnd = sheet->GetSafeHwnd();
        ASSERT_TRUE(Prepare(*sheet, L"ALPHA", Port()));
        sheet->SetDeployAgentToRegister(false, std::string(), nullptr);
        PressOk(*sheet);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 20000)) << boxes.Last().text;

        std::vector<CDBTask> tasks = StoredTasks();
        ASSERT_FALSE(tasks.empty());
        // The tasks of earlier cases stay on the server, so the list grows and the newest is taken
        // from its end.
        const auto stored = ReadBack(tasks.back().TaskID);
        ASSERT_TRUE(stored.has_value());
        const CVXMLDeployTaskCommand& command = stored->second;
        EXPECT_EQ(command.Options.DeployMode, SDeployTaskOptions::DeployModeSearchBased);
        EXPECT_TRUE(command.DeployListFiles.empty());
        ASSERT_EQ(command.DeployListSearch.size(), 1u);
        const SDeployTaskSearchEntry& entry = command.DeployListSearch[0];
        // The expected search string is made by the function for free text searches, with the same
        // text and where mode, so its format is not repeated here.
        std::wstring name = c.storedName;
        if (c.freeText)
            kez::search::MakeFreeTextSearchString(name, L"tree*", true, c.where);
        EXPECT_EQ(entry.Name, name);
        EXPECT_EQ(entry.FileType, kTypeScene);
        EXPECT_EQ(entry.FolderId, folder);
        EXPECT_EQ(entry.FileSizeFrom, c.sizeFrom);
        EXPECT_EQ(entry.LinkType, c.linkType);
        EXPECT_TRUE(entry.Attribute.empty());

        // Opened again, the stored criteria are what the pages show.
        CPropSheetDeploy* again =
            CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, tasks.back().TaskID, true, true, 0);
        // Built but not shown: the pages can be asked for their criteria without a window.
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->m_pPropPageDeploySearchBasic->GetCriteria().bFreeText, c.freeText);
        EXPECT_EQ(again->m_pPropPageDeploySearchBasic->GetCriteria().strText, L"tree*");
        EXPECT_EQ(again->m_pPropPageDeploySearchBasic->GetCriteria().uiWhereMode, c.where);
        EXPECT_EQ(again->m_pPropPageDeploySearchBasic->GetCriteria().usTypeValue, kTypeScene);
        // For free text this is 0 * 1024, so the page shows no lower size limit.
        EXPECT_EQ(again->m_pPropPageDeploySearchAdvanced->GetCriteria().uiSizeFrom, c.sizeFrom * 1024);
        // A sheet that was not shown has no window whose closing would clean it up, so the pages
        // and then the sheet are deleted by hand.
        again->DeletePages();
        delete again;
    }
}

// A text of exactly 245 characters is asked about too, although nothing is cut from it. Yes stores
// the first 245 characters; No leaves the sheet open and writes nothing.
TEST_F(DeployTaskStoreTest, ASearchTextOfTheLimitOrLongerIsAskedAbout)
{
    const std::wstring question =
        L"Warning: The search string is limited to 245 characters!\nContinue with the first 245 characters you "
        L"entered?";
    const struct
    {
        std::size_t length;
        int answer;
        bool stored;
    } cases[] = {{245, IDYES, true}, {300, IDYES, true}, {300, IDNO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        SDeploySearchBasicCriteria basic;
        basic.bFreeText = false;
        // Runs through the alphabet so that a cut at the wrong place shows: index 244 gives 244 %
        // 26 = 10, so the kept text ends in 'k', and the first character dropped from a longer one
        // is 'l'.
        for (std::size_t i = 0; i < c.length; ++i)
            basic.strText += static_cast<wchar_t>(L'a' + i % 26);
        CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewSearchBasedSheet(
            &*parent, 12, basic, SDeploySearchAdvancedCriteria(), CPropPageDeploySearchAssignedAddOns::SData(),
            &sourceId, false, true, 0));
        ASSERT_NE(sheet, nullptr);
        const HWND hwnd = sheet->GetSafeHwnd();
        ASSERT_TRUE(Prepare(*sheet, L"ALPHA", Port()));
        sheet->SetDeployAgentToRegister(false, std::string(), nullptr);
        const std::size_t before = StoredTasks().size();
        // Queued before OK is pressed, because the question is asked and answered while the
        // message is being handled.
        boxes.QueueAnswer(c.answer);
        // Sent instead of posted, so the question has been recorded when the call returns and can
        // be checked at once.
        sheet->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text, question);
        if (!c.stored) {
            // The sheet stays as it was.
            EXPECT_FALSE(IsGone(hwnd));
            // The saving flag and the OK button must be back to normal, or the user could not try
            // again after shortening the text.
            EXPECT_FALSE(sheet->m_bSaving);
            EXPECT_TRUE(sheet->GetDlgItem(IDOK)->IsWindowEnabled());
            EXPECT_EQ(StoredTasks().size(), before);
            sheet->DestroyWindow();
            continue;
        }
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 20000)) << boxes.Last().text;
        const std::vector<CDBTask> tasks = StoredTasks();
        // Compared with the count before OK, as the tasks of the previous cases are still stored.
        ASSERT_EQ(tasks.size(), before + 1);
        const auto stored = ReadBack(tasks.back().TaskID);
        ASSERT_TRUE(stored.has_value());
        ASSERT_EQ(stored->second.DeployListSearch.size(), 1u);
        // For 245 characters substr returns the whole text, so one check serves both lengths.
        EXPECT_EQ(stored->second.DeployListSearch[0].Name, basic.strText.substr(0, 245));
        // Prepare fails when a box is recorded, so the question must not remain for the next case.
        boxes.Clear();
    }
}

// Removes the target from the application's servers and shows the two outcomes: a new task cannot
// be written without it, whereas a stored task keeps the target entry it already had.
TEST_F(DeployTaskStoreTest, ATargetServerGoneKeepsANewTaskUnwrittenAndAStoredOneItsEntry)
{
    // A new task: not written, the sheet stays open naming the server.
    CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewFileBasedSheet(&*parent, 12, {Row(files[0], L"a.scn")},
                                                                           &sourceId, false, true, 0, false));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(Prepare(*sheet, L"ALPHA", Port()));
    sheet->SetDeployAgentToRegister(false, std::string(), nullptr);
    const std::wstring targetName = CKezDbServerBase::GetDisplayName(target);
    // This takes the server off the list the application uses; the object itself lives on in
    // connections. It happens after Prepare, since the target has to be listed to be checked.
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(targetName));
    sheet->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text.rfind(L"Sorry,\nthe deploy task cannot be written,\nbecause the target server '", 0),
              0u)
        << boxes.Last().text;
    EXPECT_NE(boxes.Last().text.find(L"Target@"), std::wstring::npos);
    EXPECT_TRUE(StoredTasks().empty());
    // The failed attempt must leave the sheet usable: no longer saving, and with both the window
    // and OK enabled.
    EXPECT_FALSE(sheet->m_bSaving);
    EXPECT_TRUE(sheet->IsWindowEnabled());
    EXPECT_TRUE(sheet->GetDlgItem(IDOK)->IsWindowEnabled());
    sheet->DestroyWindow();

    // A stored task keeps the stored entry of its target, the naming service in upper case.
    CVXMLDeployTaskCommand command = StoredCommand();
    // Written in lower case so that the change to upper case on saving can be seen.
    command.DestinationServers[0].Namingservice = L"localhost";
    const CDBTask task = WriteTask(command, L"Away");
    boxes.Clear();
    CPropSheetDeploy* stored =
        Open(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, task.TaskID, true, true, 0));
    ASSERT_NE(stored, nullptr);
    const HWND hwnd = stored->GetSafeHwnd();
    // Another agent is chosen to give the sheet something to save; a stored task that was left
    // alone is not written.
    DeliverAgent(*stored, L"OTHER", Port());
    ASSERT_TRUE(ChooseAgent(*stored, L"OTHER"));
    // Has to come after the choice of the agent, because choosing one marks it for registration
    // again.
    stored->SetDeployAgentToRegister(false, std::string(), nullptr);
    stored->SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 20000)) << boxes.Last().text;
    const auto after = ReadBack(task.TaskID);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->first.Host, L"OTHER");
    // Everything but the naming service must come back as it was stored, although the target was
    // not among the servers while the sheet was open.
    SDeployTaskTargetServer expected = command.DestinationServers[0];
    expected.Namingservice = L"LOCALHOST";
    EXPECT_EQ(after->second.DestinationServers, std::vector<SDeployTaskTargetServer>{expected});
}

// OK without a change must close the sheet and leave the stored task as it is.
TEST_F(DeployTaskStoreTest, AStoredTaskOpenedAndLeftAloneIsNotWritten)
{
    const CDBTask task = WriteTask(StoredCommand(), L"Kept");
    // Read from the server rather than taken from the task in memory, so both sides of the
    // comparison went through the same storing and reading.
    const auto before = ReadBack(task.TaskID);
    ASSERT_TRUE(before.has_value());

    CPropSheetDeploy* sheet =
        Open(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, task.TaskID, true, true, 0));
    ASSERT_NE(sheet, nullptr);
    const HWND hwnd = sheet->GetSafeHwnd();
    PressOk(*sheet);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 20000));
    const auto after = ReadBack(task.TaskID);
    ASSERT_TRUE(after.has_value());
    // Compares the whole task, including the command text.
    EXPECT_EQ(after->first, before->first);
}

// ---- The hand-over ----

TEST_F(DeployTaskStoreTest, TheAgentsResultClosesTheSheetOrTakesANewTaskBack)
{
    // Results 0 and 1 both count as success. 2 has a message of its own, while 3 and 4 share the
    // one for an unknown error.
    const struct
    {
        int result;
        bool closes;
        const wchar_t* text;
    } cases[] = {
        {0, true, nullptr},
        {1, true, nullptr},
        {2, false,
         L"Failed to add scheduler to agent.\nCause: AddScheduler failed because the selected deploy tasks is in "
         L"slave mode!"},
        {3, false, L"Failed to add scheduler to agent.\nCause: AddScheduler failed and returned an unknown error!"},
        {4, false, L"Failed to add scheduler to agent.\nCause: AddScheduler failed and returned an unknown error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_addResult = c.result;
        // Prepare expects no boxes, and the wait for a failure below would end at once on an old
        // one.
        boxes.Clear();
        // The agent's lines add up over the cases, so the count before tells whether this sheet
        // sent anything.
        const std::size_t lines = m_scripted.Lines().size();
        const std::size_t before = StoredTasks().size();
        CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewFileBasedSheet(&*parent, 12, {Row(files[0], L"a.scn")},
                                                                               &sourceId, false, true, 0, false));
        ASSERT_NE(sheet, nullptr);
        const HWND hwnd = sheet->GetSafeHwnd();
        ASSERT_TRUE(Prepare(*sheet, L"SCRIPTED", Port()));
        // Choosing the agent alone is enough to have it registered on OK.
        ASSERT_TRUE(sheet->m_bDeployAgentToRegister);
        PressOk(*sheet);
        if (c.closes) {
            ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 20000)) << boxes.Last().text;
            // The task stays stored, so the count rises by one with each case that closes.
            EXPECT_EQ(StoredTasks().size(), before + 1);
        } else {
            // The sheet stays open after a refusal, so the box is what marks the end of the
            // hand-over here.
            ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > 0; }, 20000));
            EXPECT_EQ(boxes.Last().text, c.text);
            EXPECT_FALSE(IsGone(hwnd));
            EXPECT_TRUE(sheet->IsWindowEnabled());
            // The new task is taken back.
            EXPECT_EQ(StoredTasks().size(), before);
            // With the task removed, the sheet must hold no stored task either, so that another OK
            // starts from a new one.
            EXPECT_EQ(sheet->m_pDBTaskStored, nullptr);
            sheet->DestroyWindow();
        }
        // The agent was asked to serve the source server.
        const std::vector<std::string> received = m_scripted.Lines();
        ASSERT_GT(received.size(), lines);
        // The last line received has to be the request that the script answers with "206 ".
        EXPECT_EQ(received.back().rfind("205 ", 0), 0u) << received.back();
        EXPECT_NE(received.back().find("Source"), std::string::npos);
    }
}

// The counterpart to a new task, which is taken back when the agent refuses: a task that existed
// before stays stored with the changes made in the sheet.
TEST_F(DeployTaskStoreTest, ARefusedHandOverKeepsAnUpdatedTask)
{
    const CDBTask task = WriteTask(StoredCommand(), L"Stored");
    m_addResult = 2;
    CPropSheetDeploy* sheet =
        Open(CPropSheetDeploy::MakeStoredTaskSheet(&*parent, 12, &sourceId, task.TaskID, true, true, 0));
    ASSERT_NE(sheet, nullptr);
    DeliverAgent(*sheet, L"SCRIPTED", Port());
    ASSERT_TRUE(ChooseAgent(*sheet, L"SCRIPTED"));
    ASSERT_TRUE(sheet->m_bDeployAgentToRegister);
    PressOk(*sheet);
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > 0; }, 20000));
    EXPECT_NE(boxes.Last().text.find(L"slave mode"), std::string::npos) << boxes.Last().text;
    const auto stored = ReadBack(task.TaskID);
    ASSERT_TRUE(stored.has_value());
    // The new host was saved before the agent was asked, and the refusal does not undo it.
    EXPECT_EQ(stored->first.Host, L"SCRIPTED");
}

// Three ways for the hand-over to break off without a result. Each must show its own cause and
// leave the sheet ready for another try.
TEST_F(DeployTaskStoreTest, AnAgentThatRefusesFallsSilentOrGoesEndsInTheFailureExit)
{
    const struct
    {
        const char* name;
        int handshake;
        int result; // -1: no answer
        bool close;
        const wchar_t* cause;
    } cases[] = {
        {"refused handshake", 1, 0, false, L"the deploy agent refused the handshake"},
        {"no result", 0, -1, false, L"the deploy agent did not answer in time"},
        {"closed", 0, -1, true, L"the connection to the deploy agent was closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The short limit applies just to the case that waits for it. The others get 30000, so
        // that a timeout cannot come before the cause they are meant to show.
        CPropSheetDeploy::SetAgentAnswerTimeout(c.result < 0 && !c.close ? 500 : 30000);
        m_handshake = c.handshake;
        m_addResult = c.result;
        boxes.Clear();
        const std::size_t before = StoredTasks().size();
        CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewFileBasedSheet(&*parent, 12, {Row(files[0], L"a.scn")},
                                                                               &sourceId, false, true, 0, false));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(Prepare(*sheet, L"SCRIPTED", Port()));
        PressOk(*sheet);
        // The connection is closed once the sheet waits for the result, so the handshake is
        // already over. With result -1 the agent does not answer, which keeps the sheet in that
        // state until then.
        if (c.close) {
            ASSERT_TRUE(kez::ui::test::RunLoopUntil(
                [&] { return sheet->GetHandOverState() == CPropSheetDeploy::eHandOverWaitingForResult; }, 20000));
            m_scripted.CloseConnection();
        }
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return boxes.Count() > 0; }, 20000));
        EXPECT_NE(boxes.Last().text.find(c.cause), std::string::npos) << boxes.Last().text;
        EXPECT_EQ(boxes.Last().caption, L"Error");
        // The sheet stays open for a retry, the new task taken back.
        EXPECT_EQ(sheet->GetHandOverState(), CPropSheetDeploy::eHandOverNone);
        EXPECT_FALSE(sheet->m_bSaving);
        EXPECT_TRUE(sheet->IsWindowEnabled());
        EXPECT_TRUE(sheet->GetDlgItem(IDOK)->IsWindowEnabled());
        EXPECT_EQ(StoredTasks().size(), before);
        sheet->DestroyWindow();
    }
}

// The whole path with a real agent process: found by the sheet's own search, given the task, and
// checked by its journal entry and by the files that arrive at the target.
TEST_F(DeployTaskStoreTest, ATaskHandedToQzagentIsRunAndJournaled)
{
    kez::test::agent::AgentProcess agent;
    kez::test::agent::WriteAgentSetup(agent.Folder(), {}, {"Source", "Target"}, kez::test::kAdminPassword,
                                      kez::test::kPort);
    // The agent has to be running before the sheet opens, as the sheet searches for agents when it
    // is shown.
    ASSERT_TRUE(agent.Start({"--task-poll", "100"})) << agent.ErrorText();
    CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
    // A copy, because the options are shared by the whole process and are put back once the sheet
    // has closed.
    COptionsAgentsDeploy saved = *options->GetOptionsAgentsDeploy();
    COptionsAgentsDeploy agents = saved;
    // With no ports and one listed agent, the search is directed at the process started above.
    agents.m_vecUDPPorts.clear();
    agents.m_vecAgents = {CVAgent(L"127.0.0.1", L"", agent.UdpPort(), 100, 1)};
    options->SetOptionsAgentsDeploy(agents);

    // Files with content, as the agent copies them.
    CVDBConstants::DBERROR error;
    CUUID media;
    ASSERT_TRUE(engine->AddContainer(admin, CUUID(), "media", 1, media, error)) << error.GetText();
    // Makes two files of 4096 bytes, whose names c0.scn and c1.scn are looked up next. The
    // fixture's own files are not used here.
    ASSERT_TRUE(kez::test::agent::MakeFiles(*engine, admin, media, 2, 4096, kTypeScene, "c", "scn", error))
        << error.GetText();
    const CUUID first = source->GetUuid(media, "c0.scn");
    const CUUID second = source->GetUuid(media, "c1.scn");
    ASSERT_FALSE(first.IsNull() || second.IsNull());

    CPropSheetDeploy* sheet = Open(CPropSheetDeploy::MakeNewFileBasedSheet(
        &*parent, 12, {Row(first, L"c0.scn"), Row(second, L"c1.scn")}, &sourceId, false, true, 0, false));
    ASSERT_NE(sheet, nullptr);
    const HWND hwnd = sheet->GetSafeHwnd();
    // Not delivered by the test as elsewhere: the entry is there because the search found the
    // agent. That is why the steps of Prepare are done singly here.
    ASSERT_TRUE(ChooseAgent(*sheet, L"AGENT1"));
    ASSERT_TRUE(sheet->m_bDeployAgentToRegister);
    // The options hold the UDP port alone, so the TCP port can only have come from the search.
    EXPECT_EQ(sheet->m_addrDeployAgent.get_port_number(), agent.TcpPort());
    ASSERT_TRUE(ChooseOnceImmediate(*sheet));
    ASSERT_TRUE(CheckTarget(*sheet, L"Target"));
    ASSERT_TRUE(CopyToTargetFolder(*sheet));
    PressOk(*sheet);
    // The sheet closes when the agent has accepted the task, which may be before the task has run.
    ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return IsGone(hwnd); }, 30000)) << boxes.Last().text;
    EXPECT_EQ(parent->closed, 1);
    // Restored as soon as the sheet no longer needs the agent's address.
    options->SetOptionsAgentsDeploy(saved);

    const std::vector<CDBTask> tasks = StoredTasks();
    ASSERT_EQ(tasks.size(), 1u);
    const CUUID id = tasks[0].TaskID;
    std::optional<kez::test::agent::SAgentJournalEntry> journal;
    // The agent works in its own process, so the journal is read repeatedly until an entry for
    // this task turns up or 60 seconds have passed.
    kez::test::WaitUntil(
        [&] {
            for (const kez::test::agent::SAgentJournalEntry& entry : kez::test::agent::DeployJournal(*source))
                if (entry.systemId == id)
                    journal = entry;
            return journal.has_value();
        },
        60s);
    ASSERT_TRUE(journal.has_value()) << "agent log: " << agent.Log();
    EXPECT_EQ(journal->entry.summary.taskId, id);
    EXPECT_EQ(journal->entry.summary.filesProcessed, 2) << kez::utils::ToUtf8(journal->entry.summary.text);
    EXPECT_EQ(journal->entry.summary.sourceServer, L"Source@LOCALHOST");
    // The files are in the target's folder.
    CKezDbI check;
    // A connection of its own looks at the target, independent of the ones the application and the
    // sheet used.
    ASSERT_TRUE(check.OpenServerAny("Target", "LOCALHOST", kez::test::kPort) &&
                check.Login("Administrator", kez::test::kAdminPassword));
    EXPECT_FALSE(check.GetUuidFast("/deploy/in/c0.scn").IsNull());
    EXPECT_FALSE(check.GetUuidFast("/deploy/in/c1.scn").IsNull());
    // The agent must also end in an orderly way, with exit code 0.
    EXPECT_EQ(agent.Stop(), 0);
}

} // namespace
} // namespace kez::tasks::test
