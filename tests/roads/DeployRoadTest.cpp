// A deploy, as an operator does it: files of a demo server chosen in the explorer and handed to
// the deploy task wizard, its pages filled in (the agent, the schedule, the target server and
// folder), the task stored and run by a real qzagent (KEZ_QZAGENT_BINARY); then the task seen in the scheduled and
// finished lists, the target compared with the source object by object and both servers
// checked. Both servers are behind a serve, since a deploy needs servers of a naming service
// other than the console's own; a file whose content does not match its checksum leaves nothing
// behind and the journal says so. The target is kept in SQLite or, behind a serve of its own, in
// PostgreSQL.

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowServer.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/VAgent.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/explore/ExploreOperations.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/IdleDriver.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/MainMenuCommandIds.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropPageDeploySchedule.h"
#include "gui/tasks/PropSheetDeploy.h"
#include "gui/taskviews/finished/DeployTasksFinishedView.h"
#include "gui/taskviews/finished/DeployTasksFinishedViewFilter.h"
#include "gui/taskviews/finished/RowJournalDeployTaskFinished.h"
#include "gui/taskviews/frames/DeployTasksFinishedFrame.h"
#include "gui/taskviews/frames/DeployTasksScheduledFrame.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledView.h"
#include "gui/taskviews/scheduled/DeployTasksScheduledViewFilter.h"
#include "gui/taskviews/scheduled/RowSysTaskScheduled.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/ServerDamage.h"
#include "support/UiTestSupport.h"
#include "tools/AgentTaskSupport.h"
#include "tools/QzAgentProcess.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kez::roads {
namespace {

using Schedule = CPropPageDeploySchedule;

// Both HasAgent and Fill look for this name in the wizard's agent combo and compare the whole
// text, so an entry that only contains it does not count.
constexpr const wchar_t* kAgentName = L"AGENT1";

// Ends every line, the last one included, with a newline: {"a", "b"} becomes "a\nb\n" and an empty
// list becomes an empty text. Used for the messages of failed expectations.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Where the deploy's target server keeps its data.
enum class ETargetStore
{
    sqlite,
    pg, // behind a serve of its own, on a loopback address of its own
};

// The parameter decides only where the target is kept; the source is an ordinary served server in
// both cases. GoogleTest builds a new fixture for each test and parameter, so servers, agent,
// console and stored tasks are not carried from one test to the next. The helpers report through a
// bool or null and a problem text, and the test asserts on them, because an ASSERT inside a helper
// would leave only the helper.
class DeployRoadTest : public ::testing::TestWithParam<ETargetStore>
{
protected:
    // The order matters: the agent's configuration needs the addresses and certificates of both
    // servers, the console options need the port of the running agent, and the logins need the
    // started console. A fatal failure or a skip leaves this method at once; GoogleTest then omits
    // the test body but still calls TearDown.
    void SetUp() override
    {
        // The handshake setting the console and the agent share.
        kez::test::agent::LocalMachineFolder();
        std::string problem;
        // The source is filled with demo data while the target is made empty, so whatever is later
        // found in the target folder was put there by a deploy.
        ASSERT_TRUE(world.MakeDemo("Demo", false, EWhere::served, source, problem)) << problem;
        if (GetParam() == ETargetStore::pg) {
            // The skip comes after the source was made but before any session, agent or console
            // exists, so TearDown also has to cope with members that were never started.
            if (!RoadWorld::CanKeepInPg())
                GTEST_SKIP() << "PostgreSQL is not installed";
            ASSERT_TRUE(world.MakeEmptyPg("Depot", target, problem)) << problem;
        } else {
            ASSERT_TRUE(world.MakeEmpty("Depot", EWhere::served, target, problem)) << problem;
        }
        ASSERT_TRUE(world.Open(sourceSession, source, problem)) << problem;
        ASSERT_TRUE(world.Open(targetSession, target, problem)) << problem;
        CVDBConstants::DBERROR error;
        // The null parent puts "deploy" at the top of the target, and its new id becomes the
        // parent of "in" below. Fill hands both ids to the wizard, while TargetPicture reads the
        // same folder by its path "/deploy/in"; names and path have to change together.
        ASSERT_TRUE(targetSession.Engine().AddContainer(targetSession.Id(), CUUID(), "deploy", 1, targetParent, error))
            << error.GetText();
        ASSERT_TRUE(targetSession.Engine().AddContainer(targetSession.Id(), targetParent, "in", 1, targetFolder, error))
            << error.GetText();
        // An ASSERT inside StartAgent returns only from StartAgent. This wrapper makes SetUp stop
        // as well, instead of going on without an agent.
        ASSERT_NO_FATAL_FAILURE(StartAgent());
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(source, "Administrator", RoadWorld::kAdminPassword, sourceId, problem)) << problem;
        ASSERT_TRUE(console.LogIn(target, "Administrator", RoadWorld::kAdminPassword, targetId, problem)) << problem;
        // The ids are how the rest of the fixture tells the console which server is meant, so two
        // logins sharing one id would make the file rows and the list filters ambiguous.
        ASSERT_NE(sourceId, targetId);
        // The console looks for the agent where it listens.
        CKezDbManagerOptions* options = CKezDbManagerOptions::Instance();
        // A copy is kept before anything is changed. While the optional is empty, TearDown knows
        // that SetUp never got this far and leaves the options alone.
        savedAgents.emplace(*options->GetOptionsAgentsDeploy());
        COptionsAgentsDeploy agents = *savedAgents;
        // With the UDP ports cleared and a single loopback entry in the list, the configured
        // agents come down to the one started here. Its port is asked from the running process,
        // which is why StartAgent has to come first.
        agents.m_vecUDPPorts.clear();
        agents.m_vecAgents = {CVAgent(L"127.0.0.1", L"", agent.UdpPort(), 100, 1)};
        options->SetOptionsAgentsDeploy(agents);
        // A connection of the test's own to the source, apart from the console's login and from
        // sourceSession. StoredTasks and WaitForJournal read through it, so what they see does not
        // depend on the console's lists.
        ASSERT_TRUE(journal.OpenServerAny(source.server.c_str(), source.namingService.c_str(), source.port) &&
                    journal.Login("Administrator", RoadWorld::kAdminPassword))
            << journal.GetLastErrorStr();
    }
    void TearDown() override
    {
        // Wizards closed by OK no longer have a window for their handle and are passed over. One
        // left open by a failed test is destroyed here, while the console it belongs to is still
        // running.
        for (HWND hwnd : sheets)
            if (CWnd* sheet = CWnd::FromHandlePermanent(hwnd))
                sheet->DestroyWindow();
        if (savedAgents)
            CKezDbManagerOptions::Instance()->SetOptionsAgentsDeploy(*savedAgents);
        console.Stop();
        agent.Stop();
        sourceSession.Close();
        targetSession.Close();
    }

    // The agent serves both servers through their serves, trusting their certificates.
    void StartAgent()
    {
        // The configuration written below names this folder as the agent's data directory, so it
        // is made before the agent starts.
        std::filesystem::create_directories(agent.Folder() / "data");
        std::string listen;
        std::string credentials;
        // Each server adds "server,naming service,port,1" to the listen list, joined by
        // semicolons: servers A on N1 port 5000 and B on N2 port 5001 give
        // "A,N1,5000,1;B,N2,5001,1". The credentials get one line per server instead, with the
        // naming service before the server name.
        for (const SRoadServer* server : {&source, &target}) {
            listen += (listen.empty() ? "" : ";") + server->server + "," + server->namingService + "," +
                      std::to_string(server->port) + ",1";
            credentials += "server " + server->namingService + " " + server->server + " Administrator " +
                           RoadWorld::kAdminPassword + "\n";
        }
        kez::test::agent::AgentProcess::WriteFile(agent.Config(), "$TOKEN_FILE_VERSION$=\"1\"\n$DataDirectory$=\"" +
                                                                      (agent.Folder() / "data").string() +
                                                                      "\"\n$ServersToListen$=\"" + listen + "\"\n");
        credentials += "trust " + source.namingService + " ca:" + world.CertificateOf(source).string() + "\n";
        // Trust is written per naming service, not per server, so a target sharing the source's
        // naming service needs no second line.
        if (target.namingService != source.namingService)
            credentials += "trust " + target.namingService + " ca:" + world.CertificateOf(target).string() + "\n";
        // Mode 0600 lets only the owner read and write the file, which holds the administrator
        // password in plain text. Configuration and credentials must both be on disk before the
        // agent is started.
        kez::test::agent::AgentProcess::WriteFile(agent.Credentials(), credentials, 0600);
        ASSERT_TRUE(agent.Start({"--task-poll", "100"})) << agent.ErrorText();
    }

    // Up to count files of a demo folder that all hold their content.
    bool PickFiles(std::size_t count, std::string& problem)
    {
        // Takes the first suitable folder in the order of the snapshot. The members folderPath,
        // folder and files are set together and only on success, so after a false return they
        // still hold their former values.
        RoadTree tree;
        if (!Snapshot(sourceSession, "/", tree, problem))
            return false;
        // These are full paths, which is why the check below joins the folder's path and the
        // file's link name before comparing.
        const std::vector<std::string> empty = FilesWithoutTheirContent(tree);
        for (const auto& [path, object] : tree) {
            if (!engine::ObjectRecord::IsContainerType(object.type))
                continue;
            CVDBConstants::DBERROR error;
            bool found = false;
            CUUID uuid;
            // A folder that cannot be resolved to an id is passed over rather than ending the
            // search; another one may still do.
            if (!sourceSession.Engine().ResolvePath(sourceSession.Id(), path, 3, uuid, found, error) || !found)
                continue;
            engine::EnumTreeQuery query;
            query.parent = uuid;
            query.selector = engine::EnumTreeQuery::kFiles;
            int listed = 0;
            std::vector<engine::ObjectRecord> records;
            sourceSession.Engine().EnumTree(
                sourceSession.Id(), query,
                [&](const engine::ObjectRecord& object) {
                    records.push_back(object);
                    return true;
                },
                listed, error);
            // One file without its content rules out the whole folder, even if that file would not
            // be among the ones kept. For a folder without files none_of is true, so it is the
            // size test below that rejects empty folders.
            const bool whole = std::none_of(records.begin(), records.end(), [&](const auto& file) {
                return std::find(empty.begin(), empty.end(), path + "/" + file.linkName) != empty.end();
            });
            if (records.size() < 2 || !whole)
                continue;
            // The folder needs two files, but fewer or more may be asked for: count 3 in a folder
            // of two keeps 2, count 1 in a folder of five keeps 1. Tests therefore compare with
            // files.size() and not with the count they asked for.
            records.resize(std::min(count, records.size()));
            folderPath = path;
            folder = uuid;
            files = records;
            return true;
        }
        problem = "the demo has no folder of two files with their content";
        return false;
    }

    // The source's objects of the picked files, by "/name".
    RoadTree SourcePicture()
    {
        // The snapshot is rooted at the picked folder, so its keys are "/name". A picked file
        // missing from it is left out without a failure here; the caller notices by comparing the
        // sizes.
        RoadTree tree;
        std::string problem;
        EXPECT_TRUE(Snapshot(sourceSession, folderPath, tree, problem)) << problem;
        RoadTree picked;
        for (const auto& file : files)
            if (const auto found = tree.find("/" + file.linkName); found != tree.end())
                picked.insert(*found);
        return picked;
    }
    RoadTree TargetPicture()
    {
        // Rooted at the target folder, so the keys have the same "/name" form as in SourcePicture
        // and the two trees can be compared directly although the folders lie at different paths.
        RoadTree tree;
        std::string problem;
        EXPECT_TRUE(Snapshot(targetSession, "/deploy/in", tree, problem)) << problem;
        return tree;
    }

    // The explorer's "Create deploy task..." for the picked files: the wizard with its agent
    // search over.
    CPropSheetDeploy* OpenWizard(std::string& problem)
    {
        // The request takes plain pointers to the rows, so the fixture owns them and they outlive
        // this method. Clearing drops the rows of the previous wizard, which has to be closed by
        // then; Store waits for that.
        rows.clear();
        kez::explore::SExploreOperationRequest request;
        request.operation = kez::explore::EExploreOperation::eDeployTask;
        request.serverId = sourceId;
        request.parent = console.Frame();
        for (const auto& file : files) {
            rows.push_back(std::make_unique<CRowFiles>(sourceId, file.uuid, kez::utils::FromUtf8(file.linkName),
                                                       file.type, file.size, false));
            rows.back()->AddFolderUUID(folder);
            request.rows.push_back(rows.back().get());
        }
        if (!kez::explore::OpenOrReport(request)) {
            problem = "the deploy task wizard did not open";
            return nullptr;
        }
        QWidget* window = RoadConsole::WaitForWindow(L"Create a new file based deploy task");
        auto* sheet =
            window ? dynamic_cast<CPropSheetDeploy*>(CWnd::FromHandlePermanent(kez::ui::WindowFromWidget(window)))
                   : nullptr;
        // A window that never appeared and a window of another type both end here, since the cast
        // gives null for the second.
        if (!sheet) {
            problem = "no deploy task wizard";
            return nullptr;
        }
        // Noted before the wait for the agent, so that a wizard whose search fails is still
        // destroyed by TearDown.
        sheets.push_back(sheet->GetSafeHwnd());
        const HWND hwnd = sheet->GetSafeHwnd();
        const bool ready = kez::ui::test::RunLoopUntil(
            [&] {
                // The sheet is reached through a plain pointer, so its handle is looked up first:
                // had the wizard closed while the loop ran, the calls below would use a destroyed
                // object.
                if (!CWnd::FromHandlePermanent(hwnd))
                    return false;
                CWnd* ok = sheet->GetDlgItem(IDOK);
                CWnd* group =
                    sheet->m_pPropPageDeploySchedule->GetDlgItem(static_cast<int>(Schedule::IDC_GB_DEPLOY_AGENT));
                std::wstring text;
                if (group)
                    group->GetWindowText(text);
                // A finished search is not enough, as it may have found nothing. The wizard counts
                // as ready once OK is visible, the group's text no longer says "Searching" and the
                // combo holds the expected agent.
                return ok && ok->IsWindowVisible() && group && text.find(L"Searching") == std::wstring::npos &&
                       HasAgent(*sheet);
            },
            30000);
        if (!ready) {
            problem = "the wizard's agent search did not find " + kez::utils::ToUtf8(kAgentName);
            return nullptr;
        }
        return sheet;
    }
    static CComboBox* AgentCombo(CPropSheetDeploy& sheet)
    {
        // Null when the control is missing or of another type; the loops in HasAgent and Fill test
        // for it and then simply find no agent.
        return dynamic_cast<CComboBox*>(
            sheet.m_pPropPageDeploySchedule->GetDlgItem(static_cast<int>(Schedule::IDC_CB_AGENT)));
    }
    static bool HasAgent(CPropSheetDeploy& sheet)
    {
        CComboBox* combo = AgentCombo(sheet);
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            std::wstring text;
            combo->GetLBText(i, text);
            if (text == kAgentName)
                return true;
        }
        return false;
    }

    // The pages as the operator fills them: the agent, once now or once at start, the target
    // server ticked, "copy to target folder only" into "/deploy/in".
    bool Fill(CPropSheetDeploy& sheet, std::optional<std::int64_t> start, std::string& problem)
    {
        CPropPageDeploySchedule& schedule = *sheet.m_pPropPageDeploySchedule;
        CComboBox* combo = AgentCombo(sheet);
        int index = -1;
        for (int i = 0; combo && i < combo->GetCount(); ++i) {
            std::wstring text;
            combo->GetLBText(i, text);
            if (text == kAgentName)
                index = i;
        }
        if (index < 0) {
            problem = "no agent to choose";
            return false;
        }
        // Under Win32 rules a selection set by code sends no CBN_SELCHANGE. The message is sent by
        // hand so that the page handles the choice as if the operator had made it.
        combo->SetCurSel(index);
        schedule.SendMessage(WM_COMMAND, MAKEWPARAM(Schedule::IDC_CB_AGENT, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        auto* box =
            dynamic_cast<CCheckButton*>(schedule.GetDlgItem(static_cast<int>(Schedule::IDC_CB_DO_SCHEDULE_TASK)));
        if (!box || !box->CheckBox()) {
            problem = "no schedule check box";
            return false;
        }
        // Clicked only if the box differs from what is wanted. With a start time and an unticked
        // box, or no start time and a ticked one, it is clicked once; otherwise a click would turn
        // the right state into the wrong one. Using click() also emits the widget's signals, as a
        // mouse click does.
        if ((box->GetCheck() == BST_CHECKED) != start.has_value())
            box->CheckBox()->click();
        if (start) {
            auto* picker =
                dynamic_cast<CDateTimeCtrl*>(schedule.GetDlgItem(static_cast<int>(Schedule::IDC_DP_TIME_START)));
            // The start is in seconds since the epoch, as std::time gives it, whereas the picker
            // shows local time, hence the conversion.
            const std::optional<SYSTEMTIME> local = KezUtilities::LocalSystemTime(*start);
            if (!picker || !local) {
                problem = "no start picker";
                return false;
            }
            picker->SetTime(&*local);
            // As with the combo, the page is told of the new time by a notification, here a
            // WM_NOTIFY whose header names the picker and its control id.
            NMHDR header{picker->GetSafeHwnd(), static_cast<UINT_PTR>(Schedule::IDC_DP_TIME_START), DTN_DATETIMECHANGE};
            schedule.SendMessage(WM_NOTIFY, Schedule::IDC_DP_TIME_START, reinterpret_cast<LPARAM>(&header));
            // A task that waits for its time needs a name.
            CWnd* name = schedule.GetDlgItem(static_cast<int>(Schedule::IDC_ED_NAME));
            if (!name) {
                problem = "no name field";
                return false;
            }
            name->SetWindowText(L"Road later");
            // Read back from the page's own task data, not from the controls, so it shows that the
            // messages above were taken in. A page that missed them is reported here instead of as
            // a task running at the wrong time.
            if (schedule.GetTaskData().m_iTriggerMode != Schedule::eTriggerOnce) {
                problem = "the schedule is not once at a time";
                return false;
            }
        } else if (schedule.GetTaskData().m_iTriggerMode != Schedule::eTriggerOnceImmediate) {
            problem = "the schedule is not once immediately";
            return false;
        }
        CPropPageDeployOptions& options = *sheet.m_pPropPageDeployOptions;
        bool ticked = false;
        CVListCtrl& list = options.GetTargetServersList();
        // rfind with position 0 is a test for "starts with". The "@" belongs to the prefix so that
        // a server "Depot" does not also match a row "Depot2@...". Rows of another type are passed
        // over.
        for (std::uint64_t i = 0; i < list.GetRows().size(); ++i)
            if (auto* row = dynamic_cast<CRowServerCheckable*>(list.GetRowAt(i));
                row && row->GetServer().rfind(kez::utils::FromUtf8(target.server) + L"@", 0) == 0) {
                row->SetCheck(true);
                ticked = true;
            }
        if (!ticked) {
            problem = "the target server is not offered";
            return false;
        }
        CComboBox& mode = options.GetModeCombo();
        // The mode is found by the value stored with the entry, so neither the order nor the
        // wording of the combo's entries matters.
        for (int i = 0; i < mode.GetCount(); ++i)
            if (static_cast<std::int32_t>(mode.GetItemData(i)) == CPropPageDeployOptions::kBehaviorCopyToTargetOnly) {
                mode.SetCurSel(i);
                // The handler is called directly because SetCurSel alone would not run it. The
                // folder is given after the mode is in force: first "/deploy/in" itself, then its
                // parent "/deploy".
                options.OnSelchangeCbMode();
                options.SetTarget(targetFolder, targetParent);
                return true;
            }
        problem = "no copy to target folder only";
        return false;
    }

    // OK pressed: the wizard stores the task and hands it to the agent; the id of the stored task.
    bool Store(CPropSheetDeploy& sheet, std::optional<std::int64_t> start, CUUID& task, std::string& problem)
    {
        // The wizard does not tell the id of the task it stored, so it is found by difference: the
        // ids listed before OK against those listed afterwards. A task already waiting, such as
        // the scheduled one during the second wizard, is in both lists and is not mistaken for the
        // new one.
        const std::vector<CUUID> before = StoredTasks();
        const HWND hwnd = sheet.GetSafeHwnd();
        if (!Fill(sheet, start, problem))
            return false;
        // Posted, not sent: the call returns at once and OK is handled inside the loop below. A
        // message box opened by the wizard then cannot hold up the test, and its text can go into
        // the problem.
        sheet.PostMessage(WM_COMMAND, IDOK, 0);
        if (!kez::ui::test::RunLoopUntil([&] { return CWnd::FromHandlePermanent(hwnd) == nullptr; }, 30000)) {
            // The sheet can still be read here, because the wait fails just when its window still
            // exists.
            problem = "the wizard did not close (start " +
                      std::to_string(sheet.m_pPropPageDeploySchedule->GetTaskData().m_i64Start) + ", now " +
                      std::to_string(std::time(nullptr)) + ")" + RoadConsole::ModalText();
            return false;
        }
        for (const CUUID& id : StoredTasks())
            if (std::find(before.begin(), before.end(), id) == before.end())
                task = id;
        // Works only if the caller passes in a null id, since the loop leaves it untouched when
        // there is no new task.
        if (task.IsNull()) {
            problem = "no task was stored";
            return false;
        }
        return true;
    }
    std::vector<CUUID> StoredTasks()
    {
        std::vector<CUUID> tasks;
        CVDBEngine engine(&journal);
        CVDBResult result;
        // A failed statement gives an empty list, the same answer as a server without tasks.
        if (engine.ExecuteRQLStatementAndGetDBResult("SELECT [TaskID] FROM [sys_Scheduler_Task]", result) == -1)
            return tasks;
        for (const CVDBRow& row : result)
            if (row.size() == 1 && !row[0].IsNull())
                tasks.emplace_back(row[0].GetUUID());
        return tasks;
    }

    // The agent's journal entry of the task on the source, once it ran.
    std::optional<kez::test::agent::SAgentJournalEntry> WaitForJournal(const CUUID& task, int milliseconds)
    {
        // The event loop keeps running between the looks at the journal, so the console stays
        // alive during the wait. The result is empty if the time runs out; otherwise it is the
        // last entry of that task.
        std::optional<kez::test::agent::SAgentJournalEntry> found;
        kez::ui::test::RunLoopUntil(
            [&] {
                for (const auto& entry : kez::test::agent::DeployJournal(journal))
                    if (entry.systemId == task)
                        found = entry;
                return found.has_value();
            },
            milliseconds);
        return found;
    }

    // The idle update that follows an operator's click, in which the windows follow their panes:
    // a message sent by the test restarts no idle processing of its own.
    void RestartIdle()
    {
        // Two steps: the idle driver, if there is one, starts its idle work anew, and the frame
        // gets its idle update message directly, without waiting for that work to reach it.
        if (kez::ui::IdleDriver* idle = kez::ui::IdleDriver::Current())
            idle->Restart();
        console.Frame()->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    // The deploy-task window shown through its menu command, as the operator opens it.
    template <class Frame> Frame* ShowWindowOf(UINT command)
    {
        console.Frame()->SendMessage(WM_COMMAND, command, 0);
        RestartIdle();
        Frame* window = nullptr;
        kez::ui::test::RunLoopUntil(
            [&] {
                // Asked again on every round, as the frame may not exist until the command has
                // been handled. When the 10 seconds run out the last window seen is returned, so a
                // non-null result says that it exists, not that it is activated.
                window = Frame::GetOfApp();
                return window && window->IsActivated();
            },
            10000);
        return window;
    }
    // The console's finished list, searched on the source: the task's row, or null.
    const CRowJournalDeployTaskFinished* FinishedRow(const CUUID& task)
    {
        CVDeployTasksFinishedFrame* window = ShowWindowOf<CVDeployTasksFinishedFrame>(ID_TOOLS_FINISHED_DEPLOY_TASKS);
        CVDeployTasksFinishedView* view = window ? window->GetViewMain() : nullptr;
        CVDeployTasksFinishedViewFilter* filter = window ? window->GetViewFilter() : nullptr;
        // Selecting the server is tried again until the filter accepts it, because the window may
        // have been opened only a moment ago.
        if (!view || !filter || !kez::ui::test::RunLoopUntil([&] { return filter->SelectServer(sourceId); }, 10000))
            return nullptr;
        view->DoSearch();
        // The search goes on after DoSearch returns, so the rows are read only when it is over.
        // The row given back points into the view's list and should be used before the list is
        // searched again.
        kez::ui::test::RunLoopUntil([&] { return !view->IsSearchRunning(); }, 30000);
        for (const CRowForVListCtrl* row : view->GetList().GetRows())
            if (const auto* entry = dynamic_cast<const CRowJournalDeployTaskFinished*>(row);
                entry && entry->GetTaskId() == task)
                return entry;
        return nullptr;
    }
    // The console's scheduled list, searched on the source unless only shown: whether it lists
    // the task.
    bool ScheduledListed(const CUUID& task, bool search = true)
    {
        CVDeployTasksScheduledFrame* window =
            ShowWindowOf<CVDeployTasksScheduledFrame>(ID_TOOLS_SCHEDULED_DEPLOY_TASKS);
        CVDeployTasksScheduledView* view = window ? window->GetViewMain() : nullptr;
        CVDeployTasksScheduledViewFilter* filter = window ? window->GetViewFilter() : nullptr;
        if (!view || !filter || !kez::ui::test::RunLoopUntil([&] { return filter->SelectServer(sourceId); }, 10000))
            return false;
        // Without the search the answer rests on what the window loaded by itself. The test uses
        // that to see that the list is read again when shown and that it drops a task the agent
        // has run.
        if (search)
            view->DoSearch();
        for (std::uint64_t i = 0; i < view->GetList().GetRowCount(); ++i)
            if (const CRowSysTaskScheduled* row = view->GetRowSysTaskScheduledAt(i); row && row->GetRowUUID() == task)
                return true;
        return false;
    }

    // Opens the log anew each time, so it includes what was written up to the call; a log that
    // does not exist gives an empty text. It goes into the messages when a task did not arrive.
    std::string AgentLog() const
    {
        std::ifstream in(agent.Log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Checks the source too, since the agent works on it as well: it takes run tasks off that
    // server and writes its journal there.
    void ExpectBothSound()
    {
        for (const SRoadServer* server : {&source, &target}) {
            // Only the target can be kept in PostgreSQL, as SetUp always makes the source with
            // EWhere::served. That is why this branch may use targetSession whichever server the
            // loop is at.
            if (server->where == EWhere::servedPg) {
                // qzserver check opens only a server kept in its folder: the same check, the
                // engine's integrity check, over the administrator's session.
                std::vector<std::string> faults;
                CVDBConstants::DBERROR error;
                EXPECT_TRUE(targetSession.Engine().CheckIntegrity(targetSession.Id(), faults, error))
                    << server->server << ": " << error.GetText();
                EXPECT_TRUE(faults.empty()) << server->server << ": " << Lines(faults);
                continue;
            }
            const SToolRun check = world.Check(*server);
            EXPECT_TRUE(check.Ok()) << server->server << ": " << check.Text();
        }
    }

    // Declared first and therefore destroyed last, after the sessions, the journal connection, the
    // console and the agent that work with its servers.
    RoadWorld world;
    SRoadServer source;
    SRoadServer target;
    RoadSession sourceSession;
    RoadSession targetSession;
    CKezDbI journal;
    RoadConsole console;
    kez::test::agent::AgentProcess agent;
    std::optional<COptionsAgentsDeploy> savedAgents;
    std::uint16_t sourceId = 0;
    std::uint16_t targetId = 0;
    // The ids of "/deploy" and "/deploy/in" on the target, in this order.
    CUUID targetParent;
    CUUID targetFolder;
    // The folder's path, its id and the chosen files belong together: PickFiles sets all three,
    // and SourcePicture and OpenWizard rely on them matching.
    std::string folderPath;
    CUUID folder;
    std::vector<engine::ObjectRecord> files;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    // Handles instead of pointers, because a closed wizard can then be recognised by its handle no
    // longer leading to a window.
    std::vector<HWND> sheets;
};

// The scheduled task is stored first and the immediate one runs while it waits, so both kinds are
// tested in one go. Both carry the same files to the same folder; the second arrival therefore has
// to leave the target equal to the source again, with nothing doubled.
TEST_P(DeployRoadTest, ATaskRunNowAndAScheduledOneArriveWhole)
{
    std::string problem;
    ASSERT_TRUE(PickFiles(3, problem)) << problem;
    const RoadTree before = SourcePicture();
    // SourcePicture leaves out files it does not find, so without this a shortened picture could
    // be compared and a missing file go unnoticed.
    ASSERT_EQ(before.size(), files.size());

    // Scheduled a little ahead: the scheduled list shows it until the agent runs it.
    CPropSheetDeploy* sheet = OpenWizard(problem);
    ASSERT_NE(sheet, nullptr) << problem;
    // The 40 seconds have to cover filling the wizard, storing the task and looking at the
    // scheduled list twice; were the agent to run the task earlier, the list would no longer show
    // it.
    const std::int64_t start = static_cast<std::int64_t>(std::time(nullptr)) + 40;
    CUUID scheduled;
    ASSERT_TRUE(Store(*sheet, start, scheduled, problem)) << problem << "agent log: " << AgentLog();
    EXPECT_TRUE(ScheduledListed(scheduled)) << "the scheduled list shows the stored task";
    // The scheduled window closed and shown again: it still lists the task.
    console.Frame()->ShowPane(console.Frame()->GetDeployTasksScheduledPane(), FALSE, FALSE, FALSE);
    // Hiding the pane by code brings no idle update with it, and it is in that update that the
    // window follows its pane and gets deactivated.
    RestartIdle();
    EXPECT_TRUE(kez::ui::test::RunLoopUntil(
        [] {
            CVDeployTasksScheduledFrame* window = CVDeployTasksScheduledFrame::GetOfApp();
            return window && !window->IsActivated() && window->GetViewMain()->GetList().GetRowCount() == 0;
        },
        10000))
        << "hidden, the scheduled list is emptied; pane visible "
        << console.Frame()->GetDeployTasksScheduledPane()->IsVisible() << ", activated "
        << (CVDeployTasksScheduledFrame::GetOfApp() ? CVDeployTasksScheduledFrame::GetOfApp()->IsActivated() : false)
        << ", rows "
        << (CVDeployTasksScheduledFrame::GetOfApp()
                ? CVDeployTasksScheduledFrame::GetOfApp()->GetViewMain()->GetList().GetRowCount()
                : 0u);
    // Shown without a search: the list was just seen empty, so a row found now was read again by
    // the window and is not left over.
    EXPECT_TRUE(ScheduledListed(scheduled, false)) << "shown again, the scheduled list reads the task again";

    // Run now.
    sheet = OpenWizard(problem);
    ASSERT_NE(sheet, nullptr) << problem;
    CUUID now;
    ASSERT_TRUE(Store(*sheet, std::nullopt, now, problem)) << problem;
    // The journal on the server is asked first and the finished list afterwards, so that a failure
    // tells whether the agent did not run the task or the console did not show it.
    const auto ran = WaitForJournal(now, 60000);
    ASSERT_TRUE(ran.has_value()) << "agent log: " << AgentLog();
    EXPECT_EQ(ran->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(ran->entry.summary.text);
    EXPECT_EQ(ran->entry.summary.filesProcessed, static_cast<int>(files.size()));
    const CRowJournalDeployTaskFinished* finished = FinishedRow(now);
    ASSERT_NE(finished, nullptr) << "the finished list shows the run";
    EXPECT_EQ(finished->GetTaskStatus(), 2);
    SCompare compare;
    compare.keywords = true;
    // Compared with the picture taken before either task was stored, not with a new one of the
    // source.
    std::vector<std::string> differences = Differences(before, TargetPicture(), compare);
    EXPECT_TRUE(differences.empty()) << Lines(differences);

    // The scheduled one runs at its time and leaves its result in the finished list.
    const auto later = WaitForJournal(scheduled, 120000);
    ASSERT_TRUE(later.has_value()) << "agent log: " << AgentLog();
    // The agent took the run task off the server; the shown list follows without a search.
    EXPECT_TRUE(kez::ui::test::RunLoopUntil(
        [&] {
            // Each round gives the windows an idle update and then looks without searching, so the
            // wait ends only if the list dropped the row by itself.
            RestartIdle();
            return !ScheduledListed(scheduled, false);
        },
        20000))
        << "the scheduled list follows the server";
    EXPECT_EQ(later->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(later->entry.summary.text);
    EXPECT_NE(FinishedRow(scheduled), nullptr);
    // The target is read anew after the second run, which wrote into a folder that already held
    // these files.
    differences = Differences(before, TargetPicture(), compare);
    EXPECT_TRUE(differences.empty()) << Lines(differences);
    ExpectBothSound();
}

// A source file whose content does not match its checksum: the run fails, nothing of it is in
// the target, and the journal says so.
TEST_P(DeployRoadTest, AFileOfAWrongChecksumLeavesNothingBehind)
{
    std::string problem;
    // One file is enough, and it makes the expectations exact: no file processed, one file named
    // as unsuccessful, nothing in the target.
    ASSERT_TRUE(PickFiles(1, problem)) << problem;
    {
        const char* previous = std::getenv("KEZ_NAMING_ROOT");
        // The value is copied because the pointer from getenv may become invalid with the setenv
        // below. The pointer itself is kept only to tell a variable that was unset from one that
        // was empty.
        const std::string saved = previous ? previous : "";
        ::setenv("KEZ_NAMING_ROOT", world.ServedRoot().c_str(), 1);
        kez::test::ServerDamage damage(source.server);
        const bool damaged = damage.ChecksumDiffersFromContent(files.front().uuid);
        // The variable belongs to the whole process, so it is put back right after the damage is
        // done: to its old value if it had one, otherwise it is removed, since an empty value is
        // not the same as none.
        if (previous)
            ::setenv("KEZ_NAMING_ROOT", saved.c_str(), 1);
        else
            ::unsetenv("KEZ_NAMING_ROOT");
        // Asserted only after the variable was restored; a failure returns from the test at once
        // and would otherwise leave the changed root to the tests after it.
        ASSERT_TRUE(damaged) << damage.Failure();
    }
    CPropSheetDeploy* sheet = OpenWizard(problem);
    ASSERT_NE(sheet, nullptr) << problem;
    CUUID task;
    ASSERT_TRUE(Store(*sheet, std::nullopt, task, problem)) << problem;
    const auto ran = WaitForJournal(task, 60000);
    ASSERT_TRUE(ran.has_value()) << "agent log: " << AgentLog();
    // The opposite of the other test, which takes status 2 for a run that went well. Journal and
    // finished list are both checked for it.
    EXPECT_NE(ran->entry.summary.taskStatus, 2) << kez::utils::ToUtf8(ran->entry.summary.text);
    EXPECT_EQ(ran->entry.summary.filesProcessed, 0) << kez::utils::ToUtf8(ran->entry.summary.text);
    // Fatal, because the lines below read element 0 and must not do so on an empty list.
    ASSERT_EQ(ran->entry.unsuccessfulFiles.size(), 1u) << "the journal names the file";
    EXPECT_EQ(ran->entry.unsuccessfulFiles[0].fileName, kez::utils::FromUtf8(files.front().linkName));
    EXPECT_NE(ran->entry.unsuccessfulFiles[0].errorMessage.find(L"NOT successful"), std::wstring::npos)
        << kez::utils::ToUtf8(ran->entry.unsuccessfulFiles[0].errorMessage);
    const CRowJournalDeployTaskFinished* finished = FinishedRow(task);
    ASSERT_NE(finished, nullptr);
    EXPECT_NE(finished->GetTaskStatus(), 2);
    // On failure, the differences from an empty tree list whatever was left in the target.
    EXPECT_TRUE(TargetPicture().empty()) << Lines(Differences({}, TargetPicture(), {}));
}

// Runs both tests once per store, four runs in all.
INSTANTIATE_TEST_SUITE_P(Roads, DeployRoadTest, ::testing::Values(ETargetStore::sqlite, ETargetStore::pg),
                         [](const auto& info) {
                             // The suffix makes names such as
                             // "Roads/DeployRoadTest.ATaskRunNowAndAScheduledOneArriveWhole/pg",
                             // so one store can be picked with a test filter. GoogleTest wants
                             // these suffixes unique and made of letters, digits and underscores.
                             return std::string(info.param == ETargetStore::pg ? "pg" : "sqlite");
                         });

} // namespace
} // namespace kez::roads
