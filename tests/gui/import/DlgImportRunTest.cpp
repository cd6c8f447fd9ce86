// Whole runs through the import dialog with the stand-in import engines against the
// embedded server: the checks before a run, a folder run to its end, pause and continue,
// cancelling, and the target-folder question.

#include "DlgImportFixture.h"
#include "support/LoopbackPorts.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/servers/KezDbServers.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/ThreadSuspension.h"
#include "gui/platform/ui/WindowDefs.h"

#include <QDialog>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
namespace ids = kez::import::ids;

constexpr const wchar_t* kTarget = L"/data/imported2x";
constexpr int kRunTimeoutMs = 60000;
// Each import 400 ms late, the scene of the last level 3 s: a run that a test pauses,
// cancels or closes is still going when it does, however loaded the machine.
constexpr const char* kSlowRun = "IMPORT=delay:3000~scene/,IMPORT=delay:400";

// Levels 0 to 2: an image, a material of it, a font, a geometry of the material and a
// scene of the geometry and the font, plus a second image.
const std::vector<kez::test::SDataFolderEntry> kData = {
    {"image/i1", {}, 300},
    {"image/i2", {}, 70},
    {"material/m1", {"image*i1"}, 100},
    {"font/f1", {}, 50},
    {"geom/g1", {"material*m1"}, 200},
    {"scene/s1", {"geom*g1", "font*f1"}, 20},
};
const std::vector<std::string> kObjects = {"image/i1", "image/i2", "material/m1", "font/f1", "geom/g1", "scene/s1"};

template <class T> void SetImportOption(unsigned int id, const T& value)
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    ASSERT_NE(options, nullptr);
    COptionsImportGeneral edited(*options->GetOptionsImportGeneral());
    edited.SetOptionValue<T>(id, value);
    options->SetOptionsImportGeneral(edited);
}

class DlgImportRunTest : public DlgImportTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DlgImportTest::SetUp());
        m_folder = kez::test::TestEnvironment::MakeTempDir("importrun");
        m_files = kez::test::MakeDataFolder(m_folder / "data", kData);
        ASSERT_EQ(m_files.size(), kData.size());
        fs::create_directories(m_folder / "logs");
        const std::uint16_t base = kez::test::FindFreePortRange(g_uiMaxImportEngines + 1);
        ASSERT_NE(base, 0);
        CImportThread::SetBasePortForTests(base);
        ASSERT_NO_FATAL_FAILURE(SetImportOption<std::wstring>(COptionsImportGeneral::idKezImportExe,
                                                              kez::utils::FromUtf8(KEZ_TEST_IMPORT_ENGINE)));
        ASSERT_NO_FATAL_FAILURE(
            SetImportOption<std::wstring>(COptionsImportGeneral::idLogBaseDir, (m_folder / "logs").wstring()));
        ASSERT_NO_FATAL_FAILURE(SetImportOption<std::wstring>(COptionsImportGeneral::idImportDir, kTarget));
        ASSERT_NO_FATAL_FAILURE(SetImportOption<bool>(COptionsImportGeneral::idDoJustUseImportDir, true));
    }
    void TearDown() override
    {
        if (CDlgImport* dialog = CDlgImport::GetOpenDialog(); dialog != nullptr && dialog->m_pLoadBalancer != nullptr) {
            // A run still going ends before the dialog goes.
            dialog->DoCancel(false, false);
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->m_pLoadBalancer == nullptr; }, kRunTimeoutMs));
        }
        ::unsetenv("QZPEER_IMPORT_FAULTS");
        CImportThread::SetBasePortForTests(0);
        DlgImportTest::TearDown();
    }

    // The data folder chosen through File > Open as the user does, its top item checked as
    // a click on its check box does.
    void LoadDataFolder(CDlgImport& dialog, bool check = true)
    {
        AnswerFileDialog((m_folder / "data").wstring());
        Command(dialog, ids::ID_FILE_OPEN_DATA);
        ASSERT_TRUE(WaitForLongAction(dialog));
        ASSERT_EQ(dialog.GetSourceKind(), eImportSourceDataFolder);
        const HTREEITEM top = dialog.GetTree().GetRootItem();
        ASSERT_NE(top, nullptr);
        if (check) {
            dialog.CheckAllSubItems(top, true);
            dialog.GetTree().SetItemState(top, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
        }
    }
    static bool WaitForLongAction(CDlgImport& dialog)
    {
        return QTest::qWaitFor(
            [&] { return dialog.GetLongActionCode() == eLongActionNone && dialog.GetLongActionDialog() == nullptr; },
            30000);
    }

    static std::wstring Status(const CDlgImport& dialog) { return dialog.m_pStatusBar->GetText(0); }
    static void Command(CDlgImport& dialog, int id) { dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }

    bool WaitForBox(const std::wstring& text, int timeoutMs = kRunTimeoutMs)
    {
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
                    if (box.text == text)
                        return true;
                return false;
            },
            timeoutMs);
        if (!shown && timeoutMs > 0)
            Describe();
        return shown;
    }
    // What the dialog shows, for a failure's message.
    void Describe() const
    {
        CDlgImport* dialog = CDlgImport::GetOpenDialog();
        std::string text;
        if (dialog != nullptr)
            text += "status: " + kez::utils::WideToUtf8(Status(*dialog)) +
                    "; analysed: " + std::to_string(dialog->m_auiAnalyzed[6]) + "/" +
                    std::to_string(dialog->m_auiToAnalyze[6]) +
                    "; imported: " + std::to_string(dialog->m_auiImported[6]) + "/" +
                    std::to_string(dialog->m_auiToImport[6]) + "\n";
        for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
            text += "box: " + kez::utils::WideToUtf8(box.text) + "\n";
        for (const auto& report : KezDebug::GetRecordingErrorReportUi().GetReports())
            text += "report: " + kez::utils::WideToUtf8(report.report.header) + " " +
                    kez::utils::WideToUtf8(report.report.message) + "\n";
        ADD_FAILURE() << text;
    }
    bool WaitForRunEnd(CDlgImport& dialog) const
    {
        const bool ended =
            QTest::qWaitFor([&] { return dialog.m_pLoadBalancer == nullptr && !dialog.IsImporting(); }, kRunTimeoutMs);
        if (!ended)
            Describe();
        return ended;
    }

    bool ObjectExists(const std::string& path) const
    {
        CUUID uuid;
        bool found = false;
        CVDBConstants::DBERROR error;
        return engine->ResolvePath(admin, path, -1, uuid, found, error) && found;
    }
    unsigned LastResult(CDlgImport& dialog) const
    {
        return app->GetLastImportResult(dialog.m_strServerHost, dialog.m_strServerName);
    }

    fs::path m_folder;
    std::vector<fs::path> m_files;
};

// ---- The checks before a run ----

TEST_F(DlgImportRunTest, ImportRefusesWithoutACheckedItemOrAServer)
{
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog, false));

    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text,
              L"Please select the files you want to import in the Selection-Tree on the left side of the window.");
    EXPECT_EQ(boxes.Last().caption, L"Hint");
    EXPECT_NE(boxes.Last().type & MB_ICONINFORMATION, 0u);
    EXPECT_EQ(dialog.GetLoadBalancer(), nullptr);
    EXPECT_EQ(dialog.GetLongActionCode(), eLongActionNone);

    // The server has gone in the meantime: its check comes first.
    dialog.GetTree().SetItemState(dialog.GetTree().GetRootItem(), INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    const std::wstring name = CKezDbServerBase::GetDisplayName(connection.get());
    ASSERT_TRUE(CKezDbServers::Instance()->UnregisterServer(name));
    Command(dialog, ids::IDC_PB_IMPORT);
    EXPECT_EQ(CKezDbServers::Instance()->RegisterServer(connection.get()), serverId);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, L"Sorry:\nThe slected server is not available anymore!'");
    EXPECT_EQ(dialog.GetLongActionCode(), eLongActionNone);
    EXPECT_EQ(dialog.GetLoadBalancer(), nullptr);
}

TEST_F(DlgImportRunTest, TargetFolderIsAskedUnlessTheOptionSaysToUseTheImportFolder)
{
    ASSERT_NO_FATAL_FAILURE(SetImportOption<bool>(COptionsImportGeneral::idDoJustUseImportDir, false));
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog));

    // Cancelled: nothing starts.
    int asked = 0;
    kez::ui::test::WhenModalShown<QDialog>([&asked](QDialog& shown) {
        ++asked;
        shown.reject();
    });
    Command(dialog, ids::IDC_PB_IMPORT);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog.GetLongActionCode(), eLongActionNone);
    EXPECT_EQ(dialog.GetLoadBalancer(), nullptr);
    EXPECT_TRUE(Enabled(dialog.m_pbImport));

    // With the option the run starts on the import folder without a question.
    ASSERT_NO_FATAL_FAILURE(SetImportOption<bool>(COptionsImportGeneral::idDoJustUseImportDir, true));
    Command(dialog, ids::IDC_PB_IMPORT);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(WaitForBox(L"Import finished successfully!"));
    EXPECT_TRUE(ObjectExists("/data/imported2x/scene/s1"));
}

// ---- Whole runs ----

TEST_F(DlgImportRunTest, FolderRunImportsEveryObjectAndEndsSuccessfully)
{
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog));
    Command(dialog, ids::IDC_PB_IMPORT);
    EXPECT_FALSE(Enabled(dialog.m_pbImport));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetLoadBalancer() != nullptr && dialog.m_bStarted; }, 30000));
    EXPECT_TRUE(Enabled(dialog.m_pbPause));
    EXPECT_TRUE(Enabled(dialog.m_pbCancel));
    EXPECT_NE(dialog.GetItemText(ids::IDC_ST_STARTED).rfind(L"Started: ", 0), std::wstring::npos);

    ASSERT_TRUE(WaitForBox(L"Import finished successfully!"));
    ASSERT_TRUE(WaitForRunEnd(dialog));
    for (const std::string& object : kObjects)
        EXPECT_TRUE(ObjectExists("/data/imported2x/" + object)) << object;
    EXPECT_EQ(dialog.GetLcImported().GetRowCount(), kObjects.size());
    EXPECT_EQ(dialog.GetLcCorrupt().GetRowCount(), 0u);
    EXPECT_FALSE(dialog.m_bStarted);
    EXPECT_FALSE(Enabled(dialog.m_pbPause));
    EXPECT_FALSE(Enabled(dialog.m_pbCancel));
    EXPECT_TRUE(Enabled(dialog.m_pbImport));
    EXPECT_EQ(LastResult(dialog), eImportResultFinishedWithoutErrors);
}

// Picked archives: their entries are extracted into the temporary folder, analysed and
// imported; an entry that the archive holds twice is listed once as corrupt.
TEST_F(DlgImportRunTest, ArchiveRunImportsTheEntriesAndListsADuplicate)
{
    ASSERT_NO_FATAL_FAILURE(
        SetImportOption<std::wstring>(COptionsImportGeneral::idTempBaseDir, (m_folder / "temp").wstring()));
    fs::create_directories(m_folder / "temp");
    kez::test::CObxWriter archive;
    archive.AddObject("image*i1", kez::test::MakeVornObject(kez::test::VornKindOfFolder("image"), {}, 100));
    archive.AddObject("material*m1",
                      kez::test::MakeVornObject(kez::test::VornKindOfFolder("material"), {"image*i1"}, 50));
    archive.AddObject("geom*g1", kez::test::MakeVornObject(kez::test::VornKindOfFolder("geom"), {"material*m1"}, 20));
    archive.AddObject("image*i1", kez::test::MakeVornObject(kez::test::VornKindOfFolder("image"), {}, 100));
    const fs::path packed = m_folder / "arcs/pack.obx";
    fs::create_directories(packed.parent_path());
    ASSERT_TRUE(kez::test::WriteBytes(packed, archive.Build()));

    CDlgImport& dialog = Open();
    AnswerFileDialog(packed.wstring());
    Command(dialog, ids::ID_FILE_SELECTED_ARCHIVES);
    ASSERT_TRUE(WaitForLongAction(dialog));
    ASSERT_EQ(dialog.GetSourceKind(), eImportSourceSelectedArchives);
    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_TRUE(WaitForBox(L"Import finished successfully!"));
    ASSERT_TRUE(WaitForRunEnd(dialog));

    for (const char* object : {"image/i1", "material/m1", "geom/g1"})
        EXPECT_TRUE(ObjectExists(std::string("/data/imported2x/") + object)) << object;
    EXPECT_EQ(dialog.GetLcImported().GetRowCount(), 3u);
    ASSERT_EQ(dialog.GetLcCorrupt().GetRowCount(), 1u);
    // Listed without the temporary folder.
    std::ifstream corrupt(fs::path(dialog.GetLogFolder()) / "Corrupted.log", std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(corrupt)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Pre-Analysis: File exists at least twice in the archive!"), std::string::npos) << logged;
    EXPECT_NE(logged.find("pack/image/i1"), std::string::npos) << logged;
    EXPECT_EQ(logged.find((m_folder / "temp").string()), std::string::npos) << logged;
    EXPECT_EQ(LastResult(dialog), eImportResultFinishedWithoutErrors);
    // The temporary folder of the run is gone with it.
    EXPECT_TRUE(dialog.m_strTempFolder.empty());
}

// An archive whose entries cannot be extracted ends the run at once with reason 18.
TEST_F(DlgImportRunTest, ArchiveWithNothingToExtractAbortsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(
        SetImportOption<std::wstring>(COptionsImportGeneral::idTempBaseDir, (m_folder / "temp").wstring()));
    fs::create_directories(m_folder / "temp");
    kez::test::CObxWriter archive;
    archive.AddTocName("image*i1");
    const fs::path packed = m_folder / "arcs/empty.obx";
    fs::create_directories(packed.parent_path());
    ASSERT_TRUE(kez::test::WriteBytes(packed, archive.Build()));

    CDlgImport& dialog = Open();
    AnswerFileDialog(packed.wstring());
    Command(dialog, ids::ID_FILE_SELECTED_ARCHIVES);
    ASSERT_TRUE(WaitForLongAction(dialog));
    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_TRUE(WaitForBox(L"The selected file(s) within the archive(s) could NOT be extracted!\nNo files have been "
                           L"imported!\n\nPossible reasons:\n    - Writing to TEMP path is not possible?\n    - The "
                           L"selected file is not a valid kez 2.x archive?"));
    ASSERT_TRUE(WaitForRunEnd(dialog));
    EXPECT_EQ(Status(dialog), L"Import aborted due to error.");
    EXPECT_NE(dialog.GetItemText(ids::IDC_ST_FINISHED).rfind(L"Aborted: ", 0), std::wstring::npos);
    EXPECT_TRUE(Enabled(dialog.m_pbImport));
    EXPECT_FALSE(Enabled(dialog.m_pbPause));
}

// Pause holds the balancer's thread and counts the paused seconds; continue lets the run
// finish; the button and the status follow.
TEST_F(DlgImportRunTest, PauseHoldsTheRunAndContinueLetsItFinish)
{
    // Every import takes a while, so that the run is still going when it is paused.
    ::setenv("QZPEER_IMPORT_FAULTS", kSlowRun, 1);
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog));
    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bStarted && dialog.m_auiImported[6] >= 1; }, kRunTimeoutMs));

    // While it runs, the per-file controls are painted by the timer; while it rests, as usual.
    CWnd* imported = dialog.GetDlgItem(ids::IDC_LC_IMPORTED);
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(dialog.IsRunDisplayHeld());
    EXPECT_FALSE(imported->GetWidget()->updatesEnabled());
    for (int pause = 1; pause <= 2; ++pause) {
        const std::int64_t pausedBefore = dialog.m_tPausedSeconds;
        Command(dialog, ids::IDC_PB_PAUSE);
        EXPECT_TRUE(dialog.IsPaused());
        EXPECT_FALSE(dialog.IsRunDisplayHeld());
        EXPECT_TRUE(imported->GetWidget()->updatesEnabled());
        EXPECT_EQ(Text(dialog.m_pbPause), L"Continue");
        EXPECT_FALSE(Enabled(dialog.m_pbCancel));
        EXPECT_EQ(Status(dialog), L"Import paused...");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return kez::ui::IsThreadHeldInSuspension(*dialog.GetLoadBalancer()); }, 10000));
        // At least one second passes before continuing.
        const std::int64_t start = dialog.m_tPauseStart;
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::time(nullptr) >= start + 1; }, 5000));
        Command(dialog, ids::IDC_PB_PAUSE);
        EXPECT_FALSE(dialog.IsPaused());
        EXPECT_EQ(Text(dialog.m_pbPause), L"Pause");
        EXPECT_TRUE(Enabled(dialog.m_pbCancel));
        EXPECT_EQ(dialog.m_tPauseStart, 0);
        EXPECT_GE(dialog.m_tPausedSeconds, pausedBefore + 1) << "pause " << pause;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !kez::ui::IsThreadHeldInSuspension(*dialog.GetLoadBalancer()); }, 10000));
        // The run may have ended meanwhile.
        if (!Enabled(dialog.m_pbPause))
            break;
    }
    ASSERT_TRUE(WaitForBox(L"Import finished successfully!"));
    EXPECT_FALSE(dialog.IsRunDisplayHeld());
    EXPECT_TRUE(imported->GetWidget()->updatesEnabled());
    for (const std::string& object : kObjects)
        EXPECT_TRUE(ObjectExists("/data/imported2x/" + object)) << object;
}

// A cancel while paused resumes the balancer so that it takes the request (reason 17).
TEST_F(DlgImportRunTest, CancelWhilePausedResumesAndStopsTheRun)
{
    ::setenv("QZPEER_IMPORT_FAULTS", kSlowRun, 1);
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog));
    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bStarted && dialog.m_auiImported[6] >= 1; }, kRunTimeoutMs));
    Command(dialog, ids::IDC_PB_PAUSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kez::ui::IsThreadHeldInSuspension(*dialog.GetLoadBalancer()); }, 10000));

    // The loss of the target server cancels this way.
    dialog.DoCancel(false, false);
    EXPECT_EQ(Status(dialog), L"Canceling the import... Please standby.");
    EXPECT_FALSE(Enabled(dialog.m_pbPause));
    EXPECT_FALSE(Enabled(dialog.m_pbCancel));
    EXPECT_FALSE(dialog.IsPaused());
    ASSERT_TRUE(WaitForRunEnd(dialog));
    EXPECT_NE(dialog.GetItemText(ids::IDC_ST_FINISHED).rfind(L"Canceled: ", 0), std::wstring::npos);
    const unsigned result = LastResult(dialog);
    EXPECT_TRUE(result == eImportResultCanceledWithoutErrors || result == eImportResultCanceledWithErrors) << result;
    EXPECT_FALSE(WaitForBox(L"Import finished successfully!", 0));
    EXPECT_LT(dialog.GetLcImported().GetRowCount(), kObjects.size());
    // The next run starts unpaused.
    EXPECT_EQ(Text(dialog.m_pbPause), L"Pause");
}

// The Cancel button asks first; No changes nothing, Yes stops the run with reason 17.
TEST_F(DlgImportRunTest, CancelButtonAsksBeforeStopping)
{
    ::setenv("QZPEER_IMPORT_FAULTS", kSlowRun, 1);
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog));
    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bStarted; }, kRunTimeoutMs));

    const std::size_t before = boxes.Count();
    boxes.QueueAnswers({IDNO, IDYES});
    Command(dialog, ids::IDC_PB_CANCEL);
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last().caption, L"Cancel");
    EXPECT_EQ(boxes.Last().type, 0x1134u);
    EXPECT_TRUE(Enabled(dialog.m_pbCancel));
    EXPECT_NE(dialog.GetLoadBalancer(), nullptr);

    Command(dialog, ids::IDC_PB_CANCEL);
    EXPECT_EQ(Status(dialog), L"Canceling the import... Please standby.");
    ASSERT_TRUE(WaitForRunEnd(dialog));
    EXPECT_NE(dialog.GetItemText(ids::IDC_ST_FINISHED).rfind(L"Canceled: ", 0), std::wstring::npos);
}

// Closing the dialog during a run and choosing to abort stops the run with reason 15; the
// dialog goes when the balancer has ended.
TEST_F(DlgImportRunTest, ClosingWithAbortEndsTheRunAndTheDialog)
{
    ::setenv("QZPEER_IMPORT_FAULTS", kSlowRun, 1);
    CDlgImport& dialog = Open();
    ASSERT_NO_FATAL_FAILURE(LoadDataFolder(dialog));
    Command(dialog, ids::IDC_PB_IMPORT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bStarted && dialog.m_auiImported[6] >= 1; }, kRunTimeoutMs));
    const std::wstring host = dialog.m_strServerHost;
    const std::wstring name = dialog.m_strServerName;

    boxes.QueueAnswer(IDYES);
    Command(dialog, IDCANCEL);
    EXPECT_EQ(boxes.Last().caption, L"Abort");
    ASSERT_TRUE(QTest::qWaitFor([] { return CDlgImport::GetOpenDialog() == nullptr; }, kRunTimeoutMs));
    const unsigned result = app->GetLastImportResult(host, name);
    EXPECT_TRUE(result == eImportResultCanceledWithoutErrors || result == eImportResultCanceledWithErrors) << result;
}

// ---- Without a load balancer ----

using DlgImportRunWithoutBalancer = DlgImportTest;

TEST_F(DlgImportRunWithoutBalancer, StopsChangeOnlyWhatTheyMust)
{
    CDlgImport& dialog = Open();
    dialog.m_pbPause.EnableWindow(TRUE);
    dialog.m_pbCancel.EnableWindow(TRUE);
    // A cancel that is not final disables the run buttons and leaves the rest alone.
    dialog.DoCancel(false, false);
    EXPECT_FALSE(Enabled(dialog.m_pbPause));
    EXPECT_FALSE(Enabled(dialog.m_pbCancel));
    EXPECT_EQ(CDlgImport::GetOpenDialog(), &dialog);
    EXPECT_EQ(boxes.Count(), 0u);

    // A done report with a payload is refused.
    m_bErrorReportsExpected = true;
    EXPECT_EQ(dialog.OnImportDone(eImportStopFinished, 1), 0);
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);

    // A final stop with nothing running ends the dialog at once.
    dialog.DoCancel(true, true);
    EXPECT_EQ(CDlgImport::GetOpenDialog(), nullptr);
}

} // namespace
} // namespace kez::import::test
