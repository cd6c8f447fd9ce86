// The deploy-task sheet on the offscreen platform, against the client library in the same run.
//
// Opening: the sheet of a search-based task stored on the source, made and shown as the users'
// tables open it (editable, tree view), timed from the Make call until its window is shown and
// painted with the pages made at opening holding the task's data (target 300 ms). The time until
// the Schedule page's search for deploy agents ended is shown beside it.
//
// Storing: a new file-based task whose Data page lists the files of the source's folder (10,000
// by default), its target server, agent and "once immediate" chosen as a user chooses them,
// timed from OK until the sheet has written the task's row on the source (target 1 s, and at
// most 1.5 times the library's time: the same command written by CVXMLDeployTaskCommandIO and its
// row by CDBTask::WriteTask on the same connection; each timed from a trimmed heap). The chosen
// agent is not handed the task: that follows the written row.
//
// The source is the copy benchmarks' (made once and kept in the build tree); the target server
// is made for the run and removed afterwards, and every task written is deleted again. Sizes
// from --objects=N (KEZ_BENCH_DEPLOYWIZARD_OBJECTS), runs from --runs=K
// (KEZ_BENCH_DEPLOYWIZARD_RUNS, default 5), each figure the median of the runs. The program fails
// when a target is missed, except with --smoke, which only checks that every measurement
// completes.

#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchCountedBoxes.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchServerCopy.h"
#include "support/BenchWindowWaits.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/KezQZDeployAgentInfo.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowServer.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/deploy/connection/KezQZDeployAgents.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/tasks/DeployTaskSheetsInstaller.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Schedule = CPropPageDeploySchedule;
using kez::bench::WaitFor;

constexpr std::uint16_t kPort = 19398;
constexpr double kTargetOpen = 0.300;
constexpr double kTargetStore = 1.0;
constexpr double kTargetRatio = 1.5;
constexpr double kTimeout = 300;
constexpr UINT kNotify = kez::tasks::kDeployTaskSheetNotifyMessage;
// The host of every task the bench writes (agent names are upper case): the tasks of a run that
// broke off are removed by it.
constexpr const wchar_t* kAgentName = L"BENCHWIZARDAGENT";
constexpr const wchar_t* kSearchTaskName = L"Bench search task";
// Where the chosen agent is said to listen; nothing connects to it.
constexpr std::uint16_t kAgentPort = 19397;

std::size_t g_objects = 10000;
std::size_t g_runs = 5;
bool g_smoke = false;
bool g_missed = false;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using kez::bench::CCountedBoxes;

SDeployTaskServerInfo ServerInfo(const std::string& name)
{
    SDeployTaskServerInfo info;
    info.Namingservice = L"LOCALHOST";
    info.ServerName = kez::utils::FromUtf8(name);
    info.User = 1;
    info.Port = kPort;
    info.SessionPriority = 1;
    return info;
}

bool IsGone(HWND hwnd)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return CWnd::FromHandlePermanent(hwnd) == nullptr;
}

// The Schedule page's search for deploy agents is over and OK is shown.
bool AgentSearchEnded(CPropSheetDeploy& sheet)
{
    CWnd* ok = sheet.GetDlgItem(IDOK);
    CWnd* group = sheet.m_pPropPageDeploySchedule && sheet.m_pPropPageDeploySchedule->GetSafeHwnd()
                      ? sheet.m_pPropPageDeploySchedule->GetDlgItem(static_cast<int>(Schedule::IDC_GB_DEPLOY_AGENT))
                      : nullptr;
    std::wstring text;
    if (group)
        group->GetWindowText(text);
    return ok && ok->IsWindowVisible() && group && text.find(L"Searching") == std::wstring::npos;
}

void Report(const char* figure, double value, double target, const char* baselineName, double baseline)
{
    const bool met = value <= target;
    g_missed = g_missed || !met;
    if (baselineName)
        std::printf("  %-46s %10.1f ms  (%s %.1f ms; target <= %.1f ms)  %s\n", figure, value * 1e3, baselineName,
                    baseline * 1e3, target * 1e3, met ? "met" : "MISSED");
    else
        std::printf("  %-46s %10.1f ms  (target <= %.1f ms)  %s\n", figure, value * 1e3, target * 1e3,
                    met ? "met" : "MISSED");
}

// ---- Opening a stored search-based task ----

struct SOpen
{
    double shown = 0;    // window shown and painted, pages holding the task's data
    double searched = 0; // the Schedule page's agent search over
};

bool OpenStoredTask(CWnd& parent, std::uint16_t serverId, const CUUID& task, SOpen& open)
{
    kez::bench::CEventTimes paints(QEvent::Paint);
    paints.Arm();
    const auto start = Clock::now();
    CPropSheetDeploy* sheet = CPropSheetDeploy::MakeStoredTaskSheet(&parent, kNotify, &serverId, task, true, true, 0);
    if (!sheet || !CPropSheetDeploy::Show(sheet, &parent, kNotify)) {
        std::fprintf(stderr, "the stored task's sheet did not open\n");
        return false;
    }
    const HWND hwnd = sheet->GetSafeHwnd();
    // The pages made with the window: Options (the start page) with its target servers,
    // Schedule with the task's name, and Search assigned add-ons.
    const auto holdsData = [&] {
        CPropPageDeployOptions* options = sheet->m_pPropPageDeployOptions;
        CPropPageDeploySchedule* schedule = sheet->m_pPropPageDeploySchedule;
        CWnd* addOns = sheet->m_pPropPageDeploySearchAssignedAddOns;
        return options && options->GetSafeHwnd() && options->GetTargetServersList().GetRowCount() > 0 && schedule &&
               schedule->GetSafeHwnd() && schedule->GetTaskData().m_strName == kSearchTaskName && addOns &&
               addOns->GetSafeHwnd();
    };
    Clock::time_point painted;
    bool shown = false;
    const bool ok = WaitFor(
        [&] {
            if (IsGone(hwnd))
                return true;
            if (!shown && sheet->IsWindowVisible() && paints.First(sheet->GetWidget(), start, painted) && holdsData()) {
                shown = true;
                open.shown = Since(start);
            }
            if (shown && AgentSearchEnded(*sheet)) {
                open.searched = Since(start);
                return true;
            }
            return false;
        },
        kTimeout);
    if (IsGone(hwnd)) {
        std::fprintf(stderr, "the stored task's sheet closed by itself\n");
        return false;
    }
    if (!ok)
        std::fprintf(stderr, "the stored task's sheet %s\n",
                     shown ? "never ended its agent search" : "was never shown with its pages' data");
    return kez::bench::CloseWindow(*sheet) && ok;
}

// ---- Storing a new file-based task ----

struct SStore
{
    double listed = 0;  // from the Make call until the Data page listed every object
    double sheet = 0;   // OK until the row was written
    double library = 0; // the same command and row through the library
};

// The agent as the Schedule page's search delivers it, chosen in its combo.
bool ChooseAgent(CPropSheetDeploy& sheet)
{
    CKezQZDeployAgentInfo info;
    info.m_addrAgent.set(kAgentPort, "127.0.0.1");
    info.m_version = DBVERSION(9, 0, 0, 0, false);
    const CKezQZDeployAgentName agent(kAgentName);
    CKezQZDeployAgents::Instance()->AddFoundAgent(agent, info);
    auto* found = new CKezQZDeployAgents::CMapNameToIP;
    (*found)[agent] = L"127.0.0.1";
    CWnd& page = *sheet.m_pPropPageDeploySchedule;
    ::SendMessageW(page.GetSafeHwnd(), CKezQZDeployAgents::g_stcuiMessageDeployAgentsRefreshed,
                   reinterpret_cast<WPARAM>(found), 0);
    auto* combo = dynamic_cast<CComboBox*>(page.GetDlgItem(static_cast<int>(Schedule::IDC_CB_AGENT)));
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        std::wstring text;
        combo->GetLBText(i, text);
        if (text != kAgentName)
            continue;
        combo->SetCurSel(i);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Schedule::IDC_CB_AGENT, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
        return true;
    }
    std::fprintf(stderr, "the agent is not in the Schedule page's combo\n");
    return false;
}

// Clears "schedule task": the task runs once, immediately.
bool ChooseOnceImmediate(CPropSheetDeploy& sheet)
{
    CWnd& page = *sheet.m_pPropPageDeploySchedule;
    auto* box = dynamic_cast<CCheckButton*>(page.GetDlgItem(static_cast<int>(Schedule::IDC_CB_DO_SCHEDULE_TASK)));
    if (!box || !box->CheckBox())
        return false;
    if (box->GetCheck() == BST_CHECKED)
        box->CheckBox()->click();
    return sheet.m_pPropPageDeploySchedule->GetTaskData().m_iTriggerMode == Schedule::eTriggerOnceImmediate;
}

// Checks the target server and copies into its folder only.
bool ChooseTarget(CPropSheetDeploy& sheet, const std::string& target, const CUUID& folder, const CUUID& parent)
{
    CPropPageDeployOptions& options = *sheet.m_pPropPageDeployOptions;
    CVListCtrl& list = options.GetTargetServersList();
    bool checked = false;
    const std::wstring prefix = kez::utils::FromUtf8(target) + L"@";
    for (std::uint64_t i = 0; i < list.GetRows().size() && !checked; ++i)
        if (auto* row = dynamic_cast<CRowServerCheckable*>(list.GetRowAt(i));
            row && row->GetServer().rfind(prefix, 0) == 0) {
            row->SetCheck(true);
            checked = true;
        }
    CComboBox& mode = options.GetModeCombo();
    for (int i = 0; checked && i < mode.GetCount(); ++i)
        if (static_cast<std::int32_t>(mode.GetItemData(i)) == CPropPageDeployOptions::kBehaviorCopyToTargetOnly) {
            mode.SetCurSel(i);
            options.OnSelchangeCbMode();
            options.SetTarget(folder, parent);
            return true;
        }
    std::fprintf(stderr, "the Options page has no such target or mode\n");
    return false;
}

// The tasks the bench wrote on the source, but the stored search task.
std::vector<CDBTask> WrittenTasks(CKezDbServer& source, const CUUID& searchTask)
{
    std::vector<CDBTask> tasks;
    std::vector<CDBTask> written;
    CVDBConstants::DBERROR error;
    CDBTask::ReadTasks(&source, CDBTask::DeployTaskApplicationID(), tasks, error);
    for (CDBTask& task : tasks)
        if (task.Host == kAgentName && task.TaskID != searchTask)
            written.push_back(std::move(task));
    return written;
}

void DeleteTasks(CKezDbServer& source, const std::vector<CDBTask>& tasks)
{
    for (const CDBTask& task : tasks) {
        CVDBConstants::DBERROR error;
        if (!CDBTask::DeleteTask(&source, task.TaskID, error))
            std::fprintf(stderr, "a task stays on the source: %s\n", error.GetText().c_str());
    }
}

bool StoreNewTask(CWnd& parent, kez::bench::CBenchConsoleServer& source, const std::vector<CRowFiles*>& rows,
                  const std::string& target, const CUUID& folder, const CUUID& folderParent, const CUUID& searchTask,
                  SStore& store)
{
    const std::uint16_t serverId = source.Id();
    const auto start = Clock::now();
    CPropSheetDeploy* sheet =
        CPropSheetDeploy::MakeNewFileBasedSheet(&parent, kNotify, rows, &serverId, false, true, 0, false);
    if (!sheet || !CPropSheetDeploy::Show(sheet, &parent, kNotify)) {
        std::fprintf(stderr, "the new task's sheet did not open\n");
        return false;
    }
    const HWND hwnd = sheet->GetSafeHwnd();
    CPropPageDeployData* data = sheet->m_pPropPageDeployData;
    bool listed = false;
    bool ok = WaitFor(
        [&] {
            if (IsGone(hwnd))
                return true;
            if (!listed && data->GetSafeHwnd() && !data->IsLoading() &&
                static_cast<std::size_t>(data->GetObjectCount()) == rows.size()) {
                listed = true;
                store.listed = Since(start);
            }
            return listed && AgentSearchEnded(*sheet);
        },
        kTimeout);
    if (IsGone(hwnd)) {
        std::fprintf(stderr, "the new task's sheet closed by itself\n");
        return false;
    }
    ok = ok && ChooseAgent(*sheet) && ChooseOnceImmediate(*sheet) && ChooseTarget(*sheet, target, folder, folderParent);
    if (!ok) {
        kez::bench::CloseWindow(*sheet);
        return false;
    }
    // Stored only: the hand-over to the agent follows the written row.
    sheet->SetDeployAgentToRegister(false, std::string(), nullptr);
    WaitFor([] { return false; }, 0.05);

    // Each side starts from a heap that gave its free pages back, so that the second does not
    // write into pages the first already faulted in (the command's texts are megabytes).
    malloc_trim(0);
    const auto pressed = Clock::now();
    sheet->SendMessage(WM_COMMAND, IDOK, 0);
    store.sheet = Since(pressed);
    if (!WaitFor([&] { return IsGone(hwnd); }, 10)) {
        std::fprintf(stderr, "the sheet did not close on OK\n");
        kez::bench::CloseWindow(*sheet);
        return false;
    }

    std::vector<CDBTask> written = WrittenTasks(source.Connection(), searchTask);
    const std::size_t objects =
        written.size() == 1 ? CVXMLDeployTaskCommandIO(written[0].Command).GetCommand().DeployListFiles.size() : 0;
    if (objects != rows.size()) {
        std::fprintf(stderr, "the sheet wrote %zu tasks, with %zu of %zu objects\n", written.size(), objects,
                     rows.size());
        DeleteTasks(source.Connection(), written);
        return false;
    }

    // The library alone: the same command and row on the same connection.
    const CVXMLDeployTaskCommand command = CVXMLDeployTaskCommandIO(written[0].Command).GetCommand();
    CDBTask task = written[0];
    task.TaskID = CUUID();
    task.Command.clear();
    CVDBConstants::DBERROR error;
    malloc_trim(0);
    const auto library = Clock::now();
    CVXMLDeployTaskCommandIO io(std::wstring(), command);
    io.Write();
    task.Command = io.GetText();
    ok = CDBTask::WriteTask(&source.Connection(), task, error);
    store.library = Since(library);
    if (!ok)
        std::fprintf(stderr, "the library did not write the task: %s\n", error.GetText().c_str());
    else if (task.Command != written[0].Command)
        std::fprintf(stderr, "the library wrote another command than the sheet\n");
    DeleteTasks(source.Connection(), WrittenTasks(source.Connection(), searchTask));
    return ok;
}

// The stored search-based task: files named "f0*" of type 48 under the source's folder.
CUUID WriteSearchTask(CKezDbServer& source, const std::string& sourceName, const std::string& target,
                      const CUUID& targetFolder)
{
    CVXMLDeployTaskCommand command;
    command.SourceServer = ServerInfo(sourceName);
    command.DestinationServers.emplace_back(ServerInfo(target), targetFolder, L"/deploy/in", true);
    command.Options.DeployMode = SDeployTaskOptions::DeployModeSearchBased;
    command.Options.CopyMode = SDeployTaskOptions::CopyModeCopyToTargetFolderOnly;
    SDeployTaskSearchEntry entry;
    entry.Name = L"f0*";
    entry.FileType = kez::bench::kCopyFileType;
    entry.FolderId = source.GetUuidFolder(kez::bench::kCopyFolder);
    entry.UseSubFolders = true;
    entry.FileSizeFrom = 1;
    command.DeployListSearch = {entry};
    CVXMLDeployTaskCommandIO io(std::wstring(), command);
    io.Write();
    CDBTask task;
    task.Command = io.GetText();
    task.Host = kAgentName;
    task.Name = kSearchTaskName;
    task.Note = L"opened by the benchmark";
    task.StartDateTime = 1900000000;
    task.EndDateTime = 2000000000;
    task.Interval = 86400;
    CVDBConstants::DBERROR error;
    if (entry.FolderId.IsNull() || !CDBTask::WriteTask(&source, task, error)) {
        std::fprintf(stderr, "the search task was not written: %s\n", error.GetText().c_str());
        return CUUID();
    }
    return task.TaskID;
}

bool Measure(kez::bench::CBenchConsole& console, const std::string& password, const std::string& target)
{
    kez::bench::CBenchConsoleServer source;
    kez::bench::CBenchConsoleServer targetServer;
    const std::string sourceName = kez::bench::CopySourceName(g_objects);
    if (!source.Open(console.App(), sourceName, kPort, password) ||
        !targetServer.Open(console.App(), target, kPort, password))
        return false;
    // Left by a run that broke off.
    DeleteTasks(source.Connection(), WrittenTasks(source.Connection(), CUUID()));

    std::vector<CRowFiles> files;
    if (!kez::bench::CollectCopyFiles(source.Connection(), source.Id(), g_objects, files))
        return false;
    std::vector<CRowFiles*> rows;
    for (CRowFiles& row : files)
        rows.push_back(&row);
    const CUUID folderParent = targetServer.Connection().AddFolder(CUUID(), "deploy");
    const CUUID folder = folderParent.IsNull() ? CUUID() : targetServer.Connection().AddFolder(folderParent, "in");
    if (folder.IsNull()) {
        std::fprintf(stderr, "no target folder\n");
        return false;
    }
    const CUUID searchTask = WriteSearchTask(source.Connection(), sourceName, target, folder);
    if (searchTask.IsNull())
        return false;

    CWnd& parent = *console.MainFrame();
    std::vector<double> shown, searched, listed, stored, library;
    bool ok = true;
    for (std::size_t run = 0; ok && run < g_runs; ++run) {
        SOpen open;
        ok = OpenStoredTask(parent, source.Id(), searchTask, open);
        if (ok) {
            shown.push_back(open.shown);
            searched.push_back(open.searched);
            std::fprintf(stderr, "open run %zu: shown %.1f ms, agent search over %.1f ms\n", run + 1, open.shown * 1e3,
                         open.searched * 1e3);
        }
    }
    for (std::size_t run = 0; ok && run < g_runs; ++run) {
        SStore store;
        ok = StoreNewTask(parent, source, rows, target, folder, folderParent, searchTask, store);
        if (ok) {
            listed.push_back(store.listed);
            stored.push_back(store.sheet);
            library.push_back(store.library);
            std::fprintf(stderr, "store run %zu: listed %.1f ms, OK to row %.1f ms, library %.1f ms\n", run + 1,
                         store.listed * 1e3, store.sheet * 1e3, store.library * 1e3);
        }
    }
    CDBTask searchRow;
    searchRow.TaskID = searchTask;
    DeleteTasks(source.Connection(), {searchRow});
    if (!ok)
        return false;

    using kez::bench::Median;
    std::printf("\ndeploy-task sheet of a stored search-based task, median of %zu runs:\n", g_runs);
    Report("shown with its pages' data (from the Make call)", Median(shown), kTargetOpen, "agent search over at",
           Median(searched));
    const double lib = Median(library);
    const double sheet = Median(stored);
    std::printf("\nnew file-based task of %zu objects, median of %zu runs:\n", g_objects, g_runs);
    std::printf("  %-46s %10.1f ms\n", "sheet open until its Data page listed all", Median(listed) * 1e3);
    std::printf("  %-46s %10.1f ms\n", "library, command XML and WriteTask", lib * 1e3);
    Report("stored (OK until the row is written)", sheet, kTargetStore, nullptr, 0);
    Report("stored, against the library", sheet, kTargetRatio * lib, "library", lib);
    std::printf("  %-46s %10.2fx  (target <= %.1fx)\n", "stored / library", lib > 0 ? sheet / lib : 0, kTargetRatio);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--objects=", "KEZ_BENCH_DEPLOYWIZARD_OBJECTS", [](std::size_t n) { g_objects = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_DEPLOYWIZARD_RUNS", [](std::size_t n) { g_runs = n; }}});
    const std::filesystem::path home = kez::bench::MakeBenchHome("deploywizard", KEZ_BENCH_CACHE_DIR);
    if (home.empty()) {
        std::fprintf(stderr, "cannot make a private home\n");
        return 1;
    }
    kez::engine::EngineSettings settings;
    settings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(settings);
    const std::string password = kez::bench::BenchCachePassword(KEZ_BENCH_CACHE_DIR);
    if (!kez::bench::EnsureCopySource(g_objects, kPort, password))
        return 1;
    const std::string target = "WizardTo" + std::to_string(::getpid());
    CVDBConstants::DBERROR error;
    if (!kez::engine::ServerConnector::CreateServer({"LOCALHOST", target, kPort, password}, error)) {
        std::fprintf(stderr, "no target server: %s\n", error.GetText().c_str());
        return 1;
    }

    bool ok = false;
    int boxes = 0;
    {
        kez::bench::CBenchConsole console(argv[0]);
        auto presenter = std::make_shared<CCountedBoxes>();
        ok = console.Start();
        const auto previous = kez::win::SetMessageBoxPresenter(presenter);
        std::printf("deploy-task sheet against the client library\n");
        std::fflush(stdout);
        ok = ok && Measure(console, password, target);
        boxes = presenter->Count();
        kez::win::SetMessageBoxPresenter(previous);
    }
    if (!kez::engine::ServerConnector::RemoveServer("LOCALHOST", target, error))
        std::fprintf(stderr, "the target server %s stays: %s\n", target.c_str(), error.GetText().c_str());
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok || boxes != 0) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    if (g_missed && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return g_missed && !g_smoke ? 1 : 0;
}
