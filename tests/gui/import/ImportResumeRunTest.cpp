// A console killed in the middle of an import resumes it from the run's backup file: every
// object ends up on the server once, and the resumed run imports only what the killed one
// had not marked as done.
//
// The killed console is this test program run again with the child case selected; it shares
// the server's naming root (as the engine processes always do) and reports on its standard
// output each line of its FilesToImport.bak that became marked. The parent kills it with
// SIGKILL after a few such reports and resumes in a dialog of its own.

#include "ImportResumeFixture.h"
#include "support/LoopbackPorts.h"
#include "support/PeerProcess.h"
#include "support/Vorn2xWriter.h"

#include "base/platform/engine/core/ServerConnector.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImportIds.h"
#include "gui/import/ImportThread.h"
#include "gui/import/LoadBalanceImportThread.h"
#include "gui/platform/ui/WindowDefs.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <unistd.h>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
namespace ids = kez::import::ids;

constexpr const wchar_t* kTarget = L"/data/resumed2x";
constexpr int kRunTimeoutMs = 120000;
constexpr unsigned kFiles = 8;
constexpr unsigned kKillAfterMarked = 3;
constexpr const char* kChildCase = "ImportResumeKill.ChildImportsUntilKilled";

std::vector<kez::test::SDataFolderEntry> Images()
{
    std::vector<kez::test::SDataFolderEntry> entries;
    for (unsigned i = 0; i < kFiles; ++i)
        entries.push_back({"image/i" + std::to_string(i), {}, 100 + 10 * i});
    return entries;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The paths of a FilesToImport.bak, pending and done.
void ReadImportList(const fs::path& path, std::set<std::string>& pending, std::set<std::string>& done)
{
    const std::string list = ReadAll(path);
    for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = list.substr(start, end - start);
        const std::string file = line.substr(0, line.find('|'));
        (line.back() == '*' ? done : pending).insert(fs::path(file).filename().string());
    }
}

std::vector<fs::path> FindAll(const fs::path& root, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() == name)
            found.push_back(it->path());
    return found;
}

class ImportResumeKill : public ImportResumeFixture
{
protected:
    void SetUp() override
    {
        m_bChild = std::getenv("KEZ_RESUME_CHILD_DATA") != nullptr;
        if (m_bChild) {
            // The parent's server and folders.
            ::setenv("KEZ_NAMING_ROOT", std::getenv("KEZ_RESUME_CHILD_NAMING"), 1);
            m_bCreateServer = false;
        }
        ASSERT_NO_FATAL_FAILURE(ImportResumeFixture::SetUp());
    }
    void TearDown() override
    {
        if (m_dialog && m_dialog->m_pLoadBalancer != nullptr) {
            m_dialog->DoCancel(false, false);
            EXPECT_TRUE(QTest::qWaitFor([this] { return m_dialog->m_pLoadBalancer == nullptr; }, kRunTimeoutMs));
        }
        CImportThread::SetBasePortForTests(0);
        ImportResumeFixture::TearDown();
    }

    void SetRunOptions(const fs::path& logs)
    {
        fs::create_directories(logs);
        const std::uint16_t base = kez::test::FindFreePortRange(g_uiMaxImportEngines + 1);
        ASSERT_NE(base, 0);
        CImportThread::SetBasePortForTests(base);
        SetImportOption<std::wstring>(COptionsImportGeneral::idKezImportExe,
                                      kez::utils::FromUtf8(KEZ_TEST_IMPORT_ENGINE));
        SetImportOption<std::wstring>(COptionsImportGeneral::idLogBaseDir, logs.wstring());
        SetImportOption<std::wstring>(COptionsImportGeneral::idImportDir, kTarget);
        SetImportOption<bool>(COptionsImportGeneral::idDoJustUseImportDir, true);
    }

    bool ObjectWrittenOnce(const std::string& path, const std::string& engineLog) const
    {
        std::shared_ptr<kez::engine::IServerEngine> engine;
        CVDBConstants::DBERROR error;
        if (!kez::engine::ServerConnector::Connect("LOCALHOST", kServer, kez::test::kPort, engine, error))
            return false;
        kez::engine::SessionOpenRequest request;
        request.appName = "resume check";
        kez::engine::SessionId session = 0;
        kez::engine::UserRecord user;
        CUUID uuid;
        bool found = false;
        const bool resolved = engine->OpenSession(request, session, error) &&
                              engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error) &&
                              engine->ResolvePath(session, path, -1, uuid, found, error) && found;
        if (session)
            engine->CloseSession(session, true);
        if (!resolved)
            return false;
        // Written by exactly one engine, in either run.
        const std::string wrote = " wrote " + uuid.ToFullString();
        std::size_t count = 0;
        for (std::size_t at = engineLog.find(wrote); at != std::string::npos; at = engineLog.find(wrote, at + 1))
            ++count;
        return count == 1;
    }

    bool m_bChild = false;
};

// The console that is killed: imports the data folder slowly and reports each marked line.
TEST_F(ImportResumeKill, ChildImportsUntilKilled)
{
    if (!m_bChild)
        GTEST_SKIP() << "run by AKilledImportResumesWhereItStopped";
    ASSERT_NO_FATAL_FAILURE(SetRunOptions(std::getenv("KEZ_RESUME_CHILD_LOGS")));
    CDlgImport& dialog = OpenDialog();
    dialog.m_uiSourceKind = eImportSourceDataFolder;
    dialog.m_strDataFolder = kez::utils::FromUtf8(std::getenv("KEZ_RESUME_CHILD_DATA"));
    SLoadFolderFileStructureRequest request;
    request.pTree = &dialog.GetTree();
    request.strFolder = dialog.m_strDataFolder;
    dialog.DeactivateMenu();
    dialog.CreateWaitCursor();
    dialog.m_uiLongActionCode = eLongActionCreateTree;
    dialog.m_pLongActionDlg = new CDlgLoadFolderFileStructure(&dialog, eLongActionCreateTree, request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetLongActionDialog() == nullptr; }, 30000));
    const HTREEITEM top = dialog.GetTree().GetRootItem();
    ASSERT_NE(top, nullptr);
    dialog.CheckAllSubItems(top, true);
    dialog.GetTree().SetItemState(top, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(ids::IDC_PB_IMPORT), 0);

    std::size_t reported = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dialog.GetLogFolder().empty())
            return;
        std::set<std::string> pending, done;
        ReadImportList(fs::path(dialog.GetLogFolder()) / "Backup" / "FilesToImport.bak", pending, done);
        for (; reported < done.size(); ++reported)
            std::printf("marked %zu\n", reported + 1);
        std::fflush(stdout);
    });
    poll.start(5);
    // Killed long before.
    QTest::qWait(kRunTimeoutMs);
    FAIL() << "not killed";
}

TEST_F(ImportResumeKill, AKilledImportResumesWhereItStopped)
{
    if (m_bChild)
        GTEST_SKIP();
    const fs::path data = m_folder / "data";
    ASSERT_EQ(kez::test::MakeDataFolder(data, Images()).size(), kFiles);
    const fs::path engineLog = m_folder / "engines.log";
    ::setenv("QZPEER_IMPORT_LOG", engineLog.c_str(), 1);

    // The console that is killed, its engines slowed down so that it is caught mid-run.
    kez::test::PeerProcess child;
    {
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        ASSERT_TRUE(child.Start({self, std::string("--gtest_filter=") + kChildCase},
                                {"KEZ_RESUME_CHILD_DATA=" + data.string(),
                                 "KEZ_RESUME_CHILD_LOGS=" + (m_folder / "killed").string(),
                                 std::string("KEZ_RESUME_CHILD_NAMING=") + std::getenv("KEZ_NAMING_ROOT"),
                                 "QZPEER_IMPORT_FAULTS=IMPORT=delay:300"},
                                (m_folder / "child.err").string()));
    }
    unsigned marked = 0;
    for (std::string line; marked < kKillAfterMarked;) {
        ASSERT_TRUE(child.ReadLine(line, std::chrono::milliseconds(kRunTimeoutMs))) << "the child ended early:\n"
                                                                                    << ReadAll(m_folder / "child.err");
        if (line.rfind("marked ", 0) == 0)
            marked = static_cast<unsigned>(std::stoul(line.substr(7)));
    }
    ASSERT_TRUE(child.Signal(SIGKILL));
    child.Wait();

    // What the killed run left.
    const std::vector<fs::path> backups = FindAll(m_folder / "killed", "Backup.bak");
    ASSERT_EQ(backups.size(), 1u);
    std::set<std::string> pendingBefore, doneBefore;
    ReadImportList(backups.front().parent_path() / "FilesToImport.bak", pendingBefore, doneBefore);
    ASSERT_GE(doneBefore.size(), kKillAfterMarked);
    ASSERT_LT(doneBefore.size(), kFiles) << "the run ended before it was killed";

    // The resume in a dialog of this process; it starts by itself once the tree is loaded.
    ASSERT_NO_FATAL_FAILURE(SetRunOptions(m_folder / "resumed"));
    CDlgImport& dialog = OpenDialog();
    AnswerFileDialog(backups.front());
    ASSERT_TRUE(dialog.LoadBackupFile());
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceResumeFolder);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
                if (box.text == L"Import finished successfully!")
                    return true;
            return false;
        },
        kRunTimeoutMs))
        << "boxes: " << boxes.Boxes().size();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.m_pLoadBalancer == nullptr && !dialog.IsImporting(); }, kRunTimeoutMs));

    // Every object once on the server, written by one engine only.
    const std::string log = ReadAll(engineLog);
    for (unsigned i = 0; i < kFiles; ++i)
        EXPECT_TRUE(ObjectWrittenOnce(kez::utils::ToUtf8(kTarget) + "/image/i" + std::to_string(i), log)) << i;
    // The resumed run imported exactly what the killed one had not marked.
    std::set<std::string> pendingAfter, doneAfter;
    ReadImportList(fs::path(dialog.GetLogFolder()) / "Backup" / "FilesToImport.bak", pendingAfter, doneAfter);
    EXPECT_TRUE(pendingAfter.empty());
    std::set<std::string> rest;
    for (unsigned i = 0; i < kFiles; ++i)
        if (!doneBefore.contains("i" + std::to_string(i) + ".vorn"))
            rest.insert("i" + std::to_string(i) + ".vorn");
    EXPECT_EQ(doneAfter, rest);
    EXPECT_EQ(dialog.GetLcImported().GetRowCount(), rest.size());
    EXPECT_EQ(dialog.GetLcCorrupt().GetRowCount(), 0u);
    // The resumed run's backup is the server's last one.
    std::wstring last;
    app->GetLastImportBackupFile(last, dialog.m_strServerHost, dialog.m_strServerName);
    EXPECT_EQ(last, dialog.GetLogFolder() + L"/Backup/Backup.bak");
}

} // namespace
} // namespace kez::import::test
