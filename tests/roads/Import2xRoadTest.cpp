// The 2.x import, as an operator runs it: `qzserver sample-2x` writes a 2.x data folder (the
// test adds a base font), the console's import window opens it, the whole folder is checked in
// its tree and imported with two import engines (the window's engine count) into a folder of a
// demo server; then every imported object is compared with its source file, the analysis and
// import counts are read by kind, and the server is checked. The server is in the console's own naming service or
// behind a serve, which the engines reach with the console's trust of it.

#include "base/import2x/ImportRecords.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VornKindTable.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/DlgImport.h"
#include "gui/import/DlgImportIds.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/seams/ShellSeams.h"
#include "roads/RoadConsole.h"
#include "roads/RoadSnapshot.h"
#include "roads/RoadWorld.h"
#include "support/FileDialogTestSupport.h"
#include "support/LoopbackPorts.h"
#include "support/TestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QFileDialog>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace kez::roads {
namespace {

namespace fs = std::filesystem;
namespace ids = kez::import::ids;

constexpr const char* kTarget = "/data/imported2x";
constexpr int kRunTimeoutMs = 300000;
constexpr std::uint32_t kEngines = 2;

// A file of the sample: its path below the data folder without ".vorn", its row in the
// window's counts (0 images, 1 materials, 2 fonts, 3 geometries, 4 scenes) and the server
// type it is stored as.
struct SSampleKind
{
    const char* folder;
    int row;
    std::uint16_t type;
};
constexpr SSampleKind kKinds[] = {
    {"image", 0, 49}, {"material", 1, 47}, {"font", 2, 51}, {"basefont", 2, 148}, {"geom", 3, 50}, {"scene", 4, 48},
};
constexpr std::uint8_t kBaseFontKind = 10;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <class T> void SetImportOption(unsigned int id, const T& value)
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    ASSERT_NE(options, nullptr);
    COptionsImportGeneral edited(*options->GetOptionsImportGeneral());
    edited.SetOptionValue<T>(id, value);
    options->SetOptionsImportGeneral(edited);
}

class Import2xRoadTest : public ::testing::TestWithParam<EWhere>
{
protected:
    void SetUp() override
    {
        std::string problem;
        ASSERT_TRUE(world.MakeDemo("Demo", false, GetParam(), target, problem)) << problem;
        ASSERT_TRUE(world.Open(targetSession, target, problem)) << problem;

        folder = kez::test::TestEnvironment::MakeTempDir("import2x");
        data = folder / "sample";
        const SToolRun sample = RunTool({KEZ_QZSERVER_BINARY, "sample-2x", data.string()});
        ASSERT_TRUE(sample.Ok()) << sample.Text();
        for (std::istringstream lines(sample.out); std::getline(lines, problem);)
            if (problem.size() > 5 && problem.substr(problem.size() - 5) == ".vorn")
                files.push_back(problem);
        ASSERT_FALSE(files.empty()) << sample.Text();
        // A base font beside them: a font of the sample under the base font's header.
        std::string font = Bytes(data / "font/sans.vorn");
        ASSERT_GT(font.size(), 36u);
        std::fill(font.begin(), font.begin() + 32, '\0');
        const VornFileTypeRow& row = VornFileTypeTable[kBaseFontKind];
        for (int i = 0; i < 4; ++i)
            font[static_cast<std::size_t>(i)] = static_cast<char>((row.fullTag >> (8 * i)) & 0xFF);
        std::copy(row.typeName, row.typeName + std::strlen(row.typeName), font.begin() + 4);
        fs::create_directories(data / "basefont");
        WritePrivateFile(data / "basefont/titles.vorn", font);
        files.push_back("basefont/titles.vorn");

        engineLog = folder / "engines.log";
        ::setenv("QZPEER_IMPORT_LOG", engineLog.c_str(), 1);
        ASSERT_TRUE(console.Start(problem)) << problem;
        ASSERT_TRUE(console.LogIn(target, "Administrator", RoadWorld::kAdminPassword, targetId, problem)) << problem;

        // The console's import settings as an operator keeps them: the engine, the log folder,
        // the target folder used without asking.
        fs::create_directories(folder / "logs");
        basePort = kez::test::FindFreePortRange(8);
        ASSERT_NE(basePort, 0);
        CImportThread::SetBasePortForTests(basePort);
        ASSERT_NO_FATAL_FAILURE(SetImportOption<std::wstring>(COptionsImportGeneral::idKezImportExe,
                                                              kez::utils::FromUtf8(KEZ_IMPORT_ENGINE_EXE)));
        ASSERT_NO_FATAL_FAILURE(
            SetImportOption<std::wstring>(COptionsImportGeneral::idLogBaseDir, (folder / "logs").wstring()));
        ASSERT_NO_FATAL_FAILURE(
            SetImportOption<std::wstring>(COptionsImportGeneral::idImportDir, kez::utils::FromUtf8(kTarget)));
        ASSERT_NO_FATAL_FAILURE(SetImportOption<bool>(COptionsImportGeneral::idDoJustUseImportDir, true));
    }
    void TearDown() override
    {
        if (CDlgImport* dialog = CDlgImport::GetOpenDialog(); dialog != nullptr) {
            if (dialog->m_pLoadBalancer != nullptr) {
                dialog->DoCancel(false, false);
                kez::ui::test::RunLoopUntil([dialog] { return dialog->m_pLoadBalancer == nullptr; }, kRunTimeoutMs);
            }
            kez::shell::GetImportDialogHost().FreeImportDialog();
        }
        CImportThread::SetBasePortForTests(0);
        console.Stop();
        targetSession.Close();
        ::unsetenv("QZPEER_IMPORT_LOG");
    }

    // What the window showed when a wait failed.
    static std::string Describe(CDlgImport& dialog)
    {
        std::string text = "status: " + kez::utils::ToUtf8(dialog.GetStatusBar()->GetText(0)) + "; analysed " +
                           std::to_string(dialog.m_auiAnalyzed[6]) + "/" + std::to_string(dialog.m_auiToAnalyze[6]) +
                           "; imported " + std::to_string(dialog.m_auiImported[6]) + "/" +
                           std::to_string(dialog.m_auiToImport[6]) + "\n";
        if (!dialog.GetLogFolder().empty())
            text += "Corrupted.log:\n" + Bytes(fs::path(dialog.GetLogFolder()) / "Corrupted.log");
        return text;
    }

    // The import window as the console opens it for a data folder: its folder dialog answered
    // with the sample, the whole tree checked, the engine count chosen, Import pressed, and the
    // run waited for.
    void RunImport(CDlgImport*& opened)
    {
        const std::wstring chosen = data.wstring();
        kez::ui::test::WhenModalShown<QFileDialog>([chosen](QFileDialog& shown) {
            kez::ui::test::TypeFileName(shown, QString::fromStdWString(chosen));
            static_cast<QDialog&>(shown).accept();
        });
        ASSERT_TRUE(kez::shell::GetImportDialogHost().CreateImportDialog(console.Frame(), eImportSourceDataFolder));
        CDlgImport* dialog = CDlgImport::GetOpenDialog();
        ASSERT_NE(dialog, nullptr);
        opened = dialog;
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] {
                return dialog->GetSourceKind() == eImportSourceDataFolder &&
                       dialog->GetLongActionCode() == eLongActionNone && dialog->GetLongActionDialog() == nullptr &&
                       dialog->GetTree().GetRootItem() != nullptr;
            },
            60000))
            << Describe(*dialog);
        EXPECT_EQ(dialog->GetCurrentServer(), targetId);
        const HTREEITEM top = dialog->GetTree().GetRootItem();
        dialog->CheckAllSubItems(top, true);
        dialog->GetTree().SetItemState(top, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);

        // The engine count, as the operator picks it in its combo.
        CComboBox& engines = dialog->m_cbInstances;
        int pick = -1;
        for (int i = 0; i < engines.GetCount(); ++i) {
            std::wstring text;
            engines.GetLBText(i, text);
            if (text == std::to_wstring(kEngines))
                pick = i;
        }
        ASSERT_GE(pick, 0) << "the window offers no " << kEngines << " engines";
        engines.SetCurSel(pick);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(ids::IDC_CB_INSTANCES, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(engines.GetSafeHwnd()));
        ASSERT_EQ(dialog->m_uiInstanceCount, kEngines);

        dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(ids::IDC_PB_IMPORT), 0);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil([&] { return dialog->m_bStarted; }, 60000)) << Describe(*dialog);
        ASSERT_TRUE(kez::ui::test::RunLoopUntil(
            [&] { return !dialog->m_bStarted && dialog->m_pLoadBalancer == nullptr && !dialog->IsImporting(); },
            kRunTimeoutMs))
            << Describe(*dialog);
    }

    // The sample as the stand-in engine stores it: each file below the target folder by its
    // path in the data folder, of its kind's type, holding the file's bytes.
    RoadTree Expected() const
    {
        RoadTree tree;
        for (const std::string& file : files) {
            const std::string kind = file.substr(0, file.find('/'));
            SRoadObject object;
            for (const SSampleKind& k : kKinds)
                if (kind == k.folder)
                    object.type = k.type;
            const std::string bytes = Bytes(data / file);
            CCRC64 checksum;
            checksum.calc(bytes.data(), bytes.size());
            object.size = bytes.size();
            object.declared = checksum.ToUInt64();
            object.content = checksum.ToUInt64();
            object.contentBytes = bytes.size();
            object.readable = true;
            tree["/" + file.substr(0, file.size() - 5)] = object;
        }
        return tree;
    }

    RoadWorld world;
    SRoadServer target;
    RoadSession targetSession;
    RoadConsole console;
    std::uint16_t targetId = 0;
    std::uint16_t basePort = 0;
    fs::path folder;
    fs::path data;
    fs::path engineLog;
    std::vector<std::string> files; // below the data folder, with ".vorn"
};

TEST_P(Import2xRoadTest, TheSampleArrivesWholeThroughTwoEngines)
{
    CDlgImport* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunImport(dialog));
    EXPECT_EQ(dialog->GetLcCorrupt().GetRowCount(), 0u) << Describe(*dialog);
    EXPECT_EQ(dialog->GetLcImported().GetRowCount(), files.size()) << Describe(*dialog);
    auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetLastImportResult(dialog->m_strServerHost, dialog->m_strServerName),
              eImportResultFinishedWithoutErrors);

    // The counts by kind as the window shows them after the run: every file analysed in the
    // row of its kind, none unknown, and each imported once.
    std::map<int, std::size_t> byRow;
    for (const std::string& file : files)
        for (const SSampleKind& k : kKinds)
            if (file.rfind(std::string(k.folder) + "/", 0) == 0)
                ++byRow[k.row];
    const auto shown = [&](const ids::SProgressRowIds& row) {
        return kez::utils::ToUtf8(dialog->GetItemText(row.actual)) + "/" +
               kez::utils::ToUtf8(dialog->GetItemText(row.total));
    };
    const auto both = [](std::size_t count) { return std::to_string(count) + "/" + std::to_string(count); };
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(shown(ids::kAnalyzeRows[row]), both(byRow[row]));
        EXPECT_EQ(shown(ids::kImportRows[row]), both(byRow[row]));
    }
    EXPECT_EQ(shown(ids::kAnalyzeRows[5]), both(0));
    EXPECT_EQ(shown(ids::kAnalyzeRows[ids::kAnalyzeTotalRow]), both(files.size()));
    EXPECT_EQ(shown(ids::kImportRows[ids::kImportTotalRow]), both(files.size()));

    // Two engines imported, on the ports after the analysis engine's.
    const std::string log = Bytes(engineLog);
    for (std::uint16_t port = basePort + 1; port <= basePort + kEngines; ++port)
        EXPECT_NE(log.find(":" + std::to_string(port) + "\n"), std::string::npos) << port << "\n" << log;
    EXPECT_EQ(log.find(":" + std::to_string(basePort + kEngines + 1) + "\n"), std::string::npos) << log;

    // Every object as its file was, and nothing more below the target folder.
    RoadTree below;
    std::string problem;
    ASSERT_TRUE(Snapshot(targetSession, kTarget, below, problem)) << problem;
    RoadTree imported;
    for (const auto& [path, object] : below)
        if (!engine::ObjectRecord::IsContainerType(object.type))
            imported.insert({path, object});
    SCompare compare;
    compare.keywords = false;
    const std::vector<std::string> differences = Differences(Expected(), imported, compare);
    EXPECT_TRUE(differences.empty()) << Lines(differences);
    const std::vector<std::string> unsound = FilesWithoutTheirContent(imported);
    EXPECT_TRUE(unsound.empty()) << Lines(unsound);

    const SToolRun check = world.Check(target);
    EXPECT_TRUE(check.Ok()) << check.Text();
}

INSTANTIATE_TEST_SUITE_P(Roads, Import2xRoadTest, ::testing::Values(EWhere::embedded, EWhere::served),
                         [](const auto& info) { return std::string(WhereName(info.param)); });

} // namespace
} // namespace kez::roads
