// The 2.x import dialog on the offscreen platform against the load balancer driven by a
// scripted dialog, in the same run, with the stand-in import engine and an embedded server
// made for the run; and the fill of the dialog's selection tree from a large folder.
//
// The data: the 2.x data folder of the load balancer's benchmark (--files=N, default 2,000,
// or KEZ_BENCH_IMPORT2X_FILES), and a folder holding --tree-files=N (default 20,000) 2.x
// image files side by side.
//
// - balancer: every file analysed and imported by CLoadBalanceImportThread with 4 import
//   engines and a window on the GUI thread that acknowledges every display message at once;
//   timed from the start message to "import done";
// - dialog: the same files through CDlgImport as an operator imports them: the data folder
//   chosen in the folder dialog, the tree's top item checked, "Import" pressed with
//   DoJustUseImportDir set (no target-folder dialog) and 4 engine instances; timed from the
//   press to "KezImportImportDone" (target: at most 1.2 times the balancer), with the longest
//   stall of the GUI thread from the press to the end of the run (target 100 ms);
// - tree: the folder of many files filled one level below the tree's root, by
//   CTreeFillerFromDisk on the GUI thread and by the dialog when that folder is chosen (its
//   long-action window fills the tree from a worker thread); target under 1 s each.
//
// Both imports start their engines within the time and import into fresh target folders of
// the same server; the sides take turns going first. Runs from --runs=K (default 3), each
// figure the median of the runs, the stall the worst run's. The program fails when a target
// is missed, except with --smoke, which only checks that every measurement completes.

#include "import2x/Import2xRun.h"
#include "support/BenchConsole.h"
#include "support/BenchConsoleServer.h"
#include "support/BenchGuiMeters.h"
#include "support/BenchHome.h"
#include "support/BenchMedian.h"
#include "support/BenchOptions.h"
#include "support/BenchWindowWaits.h"
#include "support/FileDialogTestSupport.h"
#include "support/LoopbackPorts.h"
#include "support/Vorn2xWriter.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/import/TreeFillerFromDisk.h"
#include "gui/platform/ui/IdleDriver.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using kez::bench::WaitFor;
using kez::bench::import2x::Clock;
using kez::bench::import2x::SBalancerFigures;
using kez::bench::import2x::SDataFile;
using kez::bench::import2x::Since;

constexpr std::uint16_t kServerPort = 19463;
constexpr const char* kServerName = "Import2xDialog";
constexpr unsigned kImportEngines = 4;
constexpr std::uint32_t kAnswerTimeoutSeconds = 600;
constexpr double kTargetRatio = 1.2;
constexpr double kTargetStall = 0.100;
constexpr double kTargetFill = 1.0;
constexpr double kRunTimeout = 1800;
constexpr double kStepTimeout = 120;
// The stall watch's tick and the waits' wake: 10 ms resolves the 100 ms target and wakes the
// loop, whose every idle pass updates the dialog's controls, half as often as 5 ms.
constexpr int kTickMs = 10;

std::size_t g_files = 2000;
std::size_t g_treeFiles = 20000;
std::size_t g_runs = 3;
bool g_smoke = false;

// Answers every message box with its default button and keeps its text.
class CKeptBoxes : public kez::win::IMessageBoxPresenter
{
public:
    int Present(const kez::win::MessageBoxRequest& request) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_texts.push_back(request.text);
        }
        return kez::win::DefaultMessageBoxAnswer(request.type);
    }
    bool Seen(const std::wstring& text) const
    {
        const std::lock_guard lock(m_mutex);
        return std::find(m_texts.begin(), m_texts.end(), text) != m_texts.end();
    }
    // The texts since the last call.
    std::vector<std::wstring> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_texts;
};

void PrintBoxes(CKeptBoxes& boxes)
{
    for (const std::wstring& text : boxes.Take())
        std::fprintf(stderr, "a message box came up: %s\n", kez::utils::WideToUtf8(text).c_str());
}

COptionsImportGeneral& ImportOptions()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsImportGeneral();
}

// The folder the next folder dialog chooses, as the operator would pick it; the time of the
// choice is kept.
void ChooseFolderWhenAsked(const std::filesystem::path& folder, Clock::time_point& chosenAt, bool& chosen)
{
    chosen = false;
    kez::ui::test::WhenModalShown<QFileDialog>([folder, &chosenAt, &chosen](QFileDialog& shown) {
        shown.setDirectory(QString::fromStdWString(folder.parent_path().wstring()));
        kez::ui::test::TypeFileName(shown, QString::fromStdWString(folder.filename().wstring()));
        chosenAt = Clock::now();
        chosen = true;
        static_cast<QDialog&>(shown).accept();
    });
}

// The CPU time of the calling thread, in seconds.
double ThreadCpu()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// ---- The tree ----

// count 2.x image files directly in the folder; false when one could not be written.
bool MakeTreeFolder(const std::filesystem::path& root, std::size_t count)
{
    std::vector<kez::test::SDataFolderEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back({"image/img" + std::to_string(i), {}, i * 7919 % 800});
    return kez::test::MakeDataFolder(root, entries).size() == count;
}

std::size_t CountItems(const CVTreeCtrlEx& tree)
{
    std::size_t items = 0;
    HTREEITEM current = nullptr;
    while (CVTreeCtrlEx::GetNextItemInSubtree(tree, TVI_ROOT, current, true))
        ++items;
    return items;
}

// The items of the tree, with the fillers' records freed.
std::size_t ClearTree(CVTreeCtrlEx& tree)
{
    std::size_t items = 0;
    HTREEITEM current = nullptr;
    while (CVTreeCtrlEx::GetNextItemInSubtree(tree, TVI_ROOT, current, true)) {
        ++items;
        delete reinterpret_cast<STreeItemData*>(tree.GetItemData(current));
        tree.SetItemData(current, 0);
    }
    tree.DeleteAllItems();
    return items;
}

// One level of the folder below the root of a tree of a window of its own, on the GUI
// thread; the items inserted, or 0.
std::size_t FillByFiller(const std::filesystem::path& folder, double& seconds)
{
    CWnd owner;
    const RECT rect{0, 0, 600, 800};
    CVTreeCtrlEx tree;
    if (!owner.CreateEx(0, L"Owner", L"Tree fill", WS_OVERLAPPED | WS_VISIBLE, rect, nullptr, 0) ||
        !tree.Create(L"SysTreeView32", nullptr,
                     WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES, rect,
                     &owner, 1201)) {
        std::fprintf(stderr, "no tree\n");
        return 0;
    }
    CTreeFillerFromDisk filler(false, {});
    const HTREEITEM root = TVI_ROOT;
    const auto start = Clock::now();
    const bool filled = filler.Fill(tree, folder.wstring(), &root, false, false, nullptr, nullptr);
    seconds = Since(start);
    const std::size_t items = ClearTree(tree);
    tree.DestroyWindow();
    owner.DestroyWindow();
    return filled ? items : 0;
}

// ---- The dialog ----

struct SDialogFigures
{
    double total = 0;
    // Import pressed to the start message of the load balancer.
    double prepare = 0;
    // The GUI thread's CPU time from the press to the end.
    double cpu = 0;
    double stall = 0;
    std::size_t imported = 0;
};

// The application's dialog as the main frame opens it for a data folder, choosing folder in
// its folder dialog; null, with the reason on standard error, when it did not open or its
// tree did not fill. fill: from the choice to the filled tree.
CDlgImport* OpenDialog(kez::bench::CBenchConsole& console, const std::filesystem::path& folder, double& fill,
                       double& fillStall)
{
    if (CDlgImport::GetOpenDialog()) {
        std::fprintf(stderr, "a dialog is open already\n");
        return nullptr;
    }
    Clock::time_point chosenAt;
    bool chosen = false;
    ChooseFolderWhenAsked(folder, chosenAt, chosen);
    // The dialog becomes the application's dialog.
    auto* dialog = new CDlgImport(console.MainFrame(), eImportSourceDataFolder);
    kez::bench::CStallWatch stall(kTickMs);
    stall.Start();
    const bool filled = WaitFor(
        [&] {
            return chosen && !dialog->GetLongActionDialog() && dialog->GetLongActionCode() == eLongActionNone &&
                   dialog->GetTree().GetRootItem() != nullptr;
        },
        kStepTimeout, kTickMs);
    fill = Since(chosenAt);
    fillStall = stall.Split();
    stall.Stop();
    if (!filled) {
        std::fprintf(stderr, "the dialog's tree did not fill (folder %s, data folder %s, long action %u%s)\n",
                     chosen ? "chosen" : "not asked for", kez::utils::WideToUtf8(dialog->GetDataFolder()).c_str(),
                     dialog->GetLongActionCode(), dialog->GetLongActionDialog() ? " running" : "");
        return dialog;
    }
    return dialog;
}

bool CloseDialog()
{
    CDlgImport* dialog = CDlgImport::GetOpenDialog();
    if (!dialog)
        return true;
    bool abort = false;
    if (!CDlgImport::IsClosable(dialog, &abort) || abort) {
        std::fprintf(stderr, "the dialog is still busy\n");
        return false;
    }
    dialog->FinalClose();
    if (CDlgImport::GetOpenDialog())
        CDlgImport::FreeDlg();
    return WaitFor(
        [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return CDlgImport::GetOpenDialog() == nullptr;
        },
        10);
}

// The top item checked as a click on its check box checks it.
bool CheckTop(CDlgImport& dialog)
{
    CVTreeCtrlEx& tree = dialog.GetTree();
    const HTREEITEM top = tree.GetRootItem();
    if (!top)
        return false;
    // The propagation leaves the item's own state to the control's toggle.
    dialog.CheckAllSubItems(top, true);
    tree.SetItemState(top, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    return tree.GetCheck(top) != FALSE;
}

bool RunDialog(kez::bench::CBenchConsole& console, CKeptBoxes& boxes, const std::filesystem::path& folder,
               const std::wstring& targetFolder, SDialogFigures& figures)
{
    ImportOptions().SetOptionValue<std::wstring>(COptionsImportGeneral::idImportDir, targetFolder);
    double fill = 0;
    double fillStall = 0;
    CDlgImport* dialog = OpenDialog(console, folder, fill, fillStall);
    bool ok = dialog && dialog->GetTree().GetRootItem() && CheckTop(*dialog);
    if (dialog && !ok)
        std::fprintf(stderr, "the tree's top item could not be checked\n");
    if (ok) {
        dialog->m_uiInstanceCount = kImportEngines;
        g_uiMaxImportEngines = kImportEngines;
        boxes.Take();
        kez::bench::CStallWatch stall(kTickMs);
        bool started = false;
        unsigned engines = 0;
        const auto start = Clock::now();
        const double cpu = ThreadCpu();
        stall.Start();
        dialog->OnPbImport();
        const bool done = WaitFor(
            [&] {
                if (!started && dialog->m_bStarted) {
                    started = true;
                    figures.prepare = Since(start);
                    if (const CLoadBalanceImportThread* balancer = dialog->GetLoadBalancer())
                        engines = balancer->m_uiNumberOfImportThreads.load();
                }
                return (started && !dialog->m_bStarted) || boxes.Seen(L"Import finished successfully!");
            },
            kRunTimeout, kTickMs);
        figures.total = Since(start);
        if (!done)
            std::fprintf(stderr, "the dialog's import did not end\n");
        // The run ends when the load balancer has reported its end.
        ok = done && WaitFor([&] { return !dialog->GetLoadBalancer() && !dialog->IsImporting(); }, 120, kTickMs);
        figures.stall = stall.Split();
        figures.cpu = ThreadCpu() - cpu;
        stall.Stop();
        if (done && !ok)
            std::fprintf(stderr, "the dialog's load balancer did not end\n");
        if (ok && engines != kImportEngines) {
            std::fprintf(stderr, "the dialog's load balancer ran %u engines, not %u\n", engines, kImportEngines);
            ok = false;
        }
        figures.imported = static_cast<std::size_t>(dialog->GetLcImported().GetItemCount());
        if (ok && !boxes.Seen(L"Import finished successfully!")) {
            std::fprintf(stderr, "the dialog's import did not finish successfully (%zu imported, %u failed)\n",
                         figures.imported, dialog->m_auiImportFailed[6]);
            ok = false;
        }
    }
    if (!ok)
        PrintBoxes(boxes);
    if (!CloseDialog()) {
        std::fprintf(stderr, "the dialog did not close\n");
        ok = false;
    }
    return ok;
}

// ---- The runs ----

struct SFigures
{
    SBalancerFigures balancer;
    SDialogFigures dialog;
    double fillByFiller = 0;
    double fillByDialog = 0;
    double fillStall = 0;
    std::size_t treeItems = 0;
};

bool Measure(kez::bench::CBenchConsole& console, CKeptBoxes& boxes, kez::bench::CBenchConsoleServer& server,
             const std::vector<SDataFile>& data, const std::filesystem::path& dataFolder,
             const std::filesystem::path& treeFolder, const std::filesystem::path& logs, SFigures& figures)
{
    const std::uint16_t basePort = kez::test::FindFreePortRange(kImportEngines + 1);
    if (basePort == 0) {
        std::fprintf(stderr, "no free ports\n");
        return false;
    }
    // The dialog's engines take the same ports.
    CImportThread::SetBasePortForTests(basePort);
    kez::bench::import2x::SBalancerSettings settings;
    settings.engines = kImportEngines;
    settings.basePort = basePort;
    settings.serverId = server.Id();
    settings.answerTimeoutSeconds = kAnswerTimeoutSeconds;
    settings.runTimeoutSeconds = kRunTimeout;
    settings.tickMs = kTickMs;
    std::vector<double> balancerTotals;
    std::vector<double> dialogTotals;
    std::vector<double> dialogPrepares;
    std::vector<double> fillsByFiller;
    std::vector<double> fillsByDialog;
    for (std::size_t run = 1; run <= g_runs; ++run) {
        double byFiller = 0;
        figures.treeItems = FillByFiller(treeFolder, byFiller);
        if (figures.treeItems != g_treeFiles + 1) {
            std::fprintf(stderr, "the filler inserted %zu items, not %zu\n", figures.treeItems, g_treeFiles + 1);
            return false;
        }
        fillsByFiller.push_back(byFiller);
        std::fprintf(stderr, "run %zu: the filler filled the tree in %.1f ms\n", run, byFiller * 1e3);
        double byDialog = 0;
        double stall = 0;
        CDlgImport* dialog = OpenDialog(console, treeFolder, byDialog, stall);
        std::size_t items = 0;
        if (dialog)
            items = CountItems(dialog->GetTree());
        if (!CloseDialog() || items != g_treeFiles + 1) {
            std::fprintf(stderr, "the dialog's tree holds %zu items, not %zu\n", items, g_treeFiles + 1);
            PrintBoxes(boxes);
            return false;
        }
        fillsByDialog.push_back(byDialog);
        std::fprintf(stderr, "run %zu: the dialog filled the tree in %.1f ms\n", run, byDialog * 1e3);
        figures.fillStall = std::max(figures.fillStall, stall);

        SBalancerFigures b;
        SDialogFigures d;
        double balancerCpu = 0;
        const auto balancerSide = [&] {
            const double cpu = ThreadCpu();
            const bool ran =
                kez::bench::import2x::RunBalancer(data, settings, logs / ("balancer" + std::to_string(run)),
                                                  L"Kez_2x_balancer_" + std::to_wstring(run), b);
            balancerCpu = ThreadCpu() - cpu;
            return ran;
        };
        const auto dialogSide = [&] {
            return RunDialog(console, boxes, dataFolder, L"Kez_2x_dialog_" + std::to_wstring(run), d);
        };
        if (run % 2 == 1 ? !balancerSide() || !dialogSide() : !dialogSide() || !balancerSide())
            return false;
        if (b.imported != d.imported) {
            std::fprintf(stderr, "the balancer imported %zu files, the dialog %zu\n", b.imported, d.imported);
            return false;
        }
        std::fprintf(stderr,
                     "run %zu: balancer %.1f ms (GUI thread's CPU %.1f ms), dialog %.1f ms (GUI thread's CPU %.1f ms, "
                     "stall %.1f ms)\n",
                     run, b.total * 1e3, balancerCpu * 1e3, d.total * 1e3, d.cpu * 1e3, d.stall * 1e3);
        balancerTotals.push_back(b.total);
        dialogTotals.push_back(d.total);
        dialogPrepares.push_back(d.prepare);
        figures.balancer.imported = b.imported;
        figures.balancer.stall = std::max(figures.balancer.stall, b.stall);
        figures.dialog.imported = d.imported;
        figures.dialog.stall = std::max(figures.dialog.stall, d.stall);
    }
    figures.balancer.total = kez::bench::Median(balancerTotals);
    figures.dialog.total = kez::bench::Median(dialogTotals);
    figures.dialog.prepare = kez::bench::Median(dialogPrepares);
    figures.fillByFiller = kez::bench::Median(fillsByFiller);
    figures.fillByDialog = kez::bench::Median(fillsByDialog);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    g_smoke = kez::bench::TakeFlag(argc, argv, "--smoke");
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--files=", "KEZ_BENCH_IMPORT2X_FILES", [](std::size_t n) { g_files = n; }},
         SSizeOption{"--tree-files=", "KEZ_BENCH_IMPORT2X_TREE_FILES", [](std::size_t n) { g_treeFiles = n; }},
         SSizeOption{"--runs=", "KEZ_BENCH_IMPORT2X_RUNS", [](std::size_t n) { g_runs = n; }}});
    g_files = std::max<std::size_t>(20, g_files);
    g_runs = std::max<std::size_t>(1, g_runs);
    std::filesystem::path folder;
    std::filesystem::path home;
    int figuresOut = -1;
    if (!kez::bench::import2x::PrepareRun("import2xdialog", folder, home, figuresOut))
        return 1;
    const std::filesystem::path dataFolder = folder / "data";
    const std::filesystem::path treeFolder = folder / "tree" / "image";
    const std::vector<SDataFile> data = kez::bench::import2x::MakeData(dataFolder, g_files);
    bool ok = !data.empty() && MakeTreeFolder(folder / "tree", g_treeFiles);
    if (!ok)
        std::fprintf(stderr, "the data folders could not be made\n");
    kez::engine::EngineSettings engineSettings;
    engineSettings.passwordIterations = 1000;
    kez::engine::ServerConnector::SetSettings(engineSettings);
    const std::string password = kez::bench::BenchCachePassword(folder);
    CVDBConstants::DBERROR error;
    if (ok && !kez::engine::ServerConnector::CreateServer({"LOCALHOST", kServerName, kServerPort, password}, error)) {
        std::fprintf(stderr, "no server: %s\n", error.GetText().c_str());
        ok = false;
    }
    SFigures figures;
    if (ok) {
        kez::bench::CBenchConsole console(argv[0]);
        ok = console.Start();
        kez::ui::IdleDriver idle(&console.App());
        auto boxes = std::make_shared<CKeptBoxes>();
        const std::shared_ptr<kez::win::IMessageBoxPresenter> previous = kez::win::SetMessageBoxPresenter(boxes);
        COptionsImportGeneral& options = ImportOptions();
        options.SetOptionValue<std::wstring>(COptionsImportGeneral::idKezImportExe,
                                             kez::utils::FromUtf8(KEZ_BENCH_IMPORT_ENGINE_EXE));
        options.SetOptionValue<bool>(COptionsImportGeneral::idDoJustUseImportDir, true);
        options.SetOptionValue<std::wstring>(COptionsImportGeneral::idLogBaseDir, (folder / "logs").wstring());
        options.SetOptionValue<std::wstring>(COptionsImportGeneral::idTempBaseDir, (folder / "temp").wstring());
        std::filesystem::create_directories(folder / "temp");
        kez::bench::CBenchConsoleServer server;
        ok = ok && server.Open(console.App(), kServerName, kServerPort, password, false);
        ok = ok && Measure(console, *boxes, server, data, dataFolder, treeFolder, folder / "logs", figures);
        CloseDialog();
        server.Close();
        kez::win::SetMessageBoxPresenter(previous);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove_all(folder, ignored);
    std::fflush(stdout);
    ::dup2(figuresOut, STDOUT_FILENO);
    ::close(figuresOut);
    if (!ok) {
        std::fprintf(stderr, "the measurements did not complete\n");
        return 1;
    }
    const double ratio = figures.balancer.total > 0 ? figures.dialog.total / figures.balancer.total : 0;
    const bool ratioMet = ratio <= kTargetRatio;
    const bool stallMet = figures.dialog.stall <= kTargetStall;
    const bool fillerMet = figures.fillByFiller < kTargetFill;
    const bool dialogFillMet = figures.fillByDialog < kTargetFill;
    std::printf("2.x import of %zu files (%zu imported) through %u engines, median of %zu runs\n", data.size(),
                figures.dialog.imported, kImportEngines, g_runs);
    std::printf("  %-48s %10.1f ms  (longest GUI stall %.1f ms)\n", "balancer, scripted host: start to import done",
                figures.balancer.total * 1e3, figures.balancer.stall * 1e3);
    std::printf("  %-48s %10.1f ms  (%.2fx; target <= %.2fx)  %s  (preparation %.1f ms)\n",
                "dialog: Import pressed to import done", figures.dialog.total * 1e3, ratio, kTargetRatio,
                ratioMet ? "met" : "MISSED", figures.dialog.prepare * 1e3);
    std::printf("  %-48s %10.1f ms  (target <= %.0f ms)  %s\n", "dialog: longest GUI-thread stall, worst run",
                figures.dialog.stall * 1e3, kTargetStall * 1e3, stallMet ? "met" : "MISSED");
    std::printf("selection tree of a folder of %zu 2.x files, one level below the root\n", g_treeFiles);
    std::printf("  %-48s %10.1f ms  (target < %.0f ms)  %s\n", "CTreeFillerFromDisk on the GUI thread",
                figures.fillByFiller * 1e3, kTargetFill * 1e3, fillerMet ? "met" : "MISSED");
    std::printf("  %-48s %10.1f ms  (target < %.0f ms)  %s  (longest GUI stall %.1f ms)\n",
                "dialog: folder chosen to tree filled", figures.fillByDialog * 1e3, kTargetFill * 1e3,
                dialogFillMet ? "met" : "MISSED", figures.fillStall * 1e3);
    const bool met = ratioMet && stallMet && fillerMet && dialogFillMet;
    if (!met && g_smoke)
        std::printf("(a smoke run: missed targets do not fail it)\n");
    return !met && !g_smoke ? 1 : 0;
}
