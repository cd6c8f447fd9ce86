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

#include "gui/shell/startup/ModuleVersion.h"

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
// With eight files, a kill at the third report leaves at most five for the resumed run.
constexpr unsigned kKillAfterMarked = 3;
// Has to match the suite and case name below, as it goes into the child's test filter. A mismatch
// would select no test, and the parent would stop with "the child ended early".
constexpr const char* kChildCase = "ImportResumeKill.ChildImportsUntilKilled";

std::vector<kez::test::SDataFolderEntry> Images()
{
    // Gives the entries i0 to i7, with the last field running from 100 to 170. The tests build the
    // file names i0.vorn to i7.vorn from the same index.
    std::vector<kez::test::SDataFolderEntry> entries;
    for (unsigned i = 0; i < kFiles; ++i)
        entries.push_back({"image/i" + std::to_string(i), {}, 100 + 10 * i});
    return entries;
}

// A file that cannot be opened reads as an empty string, so a list or log that does not exist yet
// counts as one without lines.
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
    // Adds to the two sets without clearing them, so callers pass empty ones.
    const std::string list = ReadAll(path);
    // A line counts once its line break is there; a tail cut off in the middle of writing is left
    // out. A line such as /d/image/i3.vorn|130|0|0|* puts i3.vorn into done, and with a dot at the
    // end it would go into pending.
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
    // The error code overloads keep a missing or unreadable folder from throwing; the walk ends
    // and what was found so far is returned.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->path().filename() == name)
            found.push_back(it->path());
    return found;
}

// Serves two processes. The parent runs the ordinary cases, while the child, recognised by its
// environment, attaches to the parent's server and runs the import that gets killed.
class ImportResumeKill : public ImportResumeFixture
{
protected:
    void SetUp() override
    {
        // The parent sets this variable for its child alone, so its presence decides the role.
        m_bChild = std::getenv("KEZ_RESUME_CHILD_DATA") != nullptr;
        if (m_bChild) {
            // The parent's server and folders.
            ::setenv("KEZ_NAMING_ROOT", std::getenv("KEZ_RESUME_CHILD_NAMING"), 1);
            // The flag and the naming root must both be in place before the base SetUp, which
            // would otherwise create a server or look for it in the wrong place.
            m_bCreateServer = false;
        }
        ASSERT_NO_FATAL_FAILURE(ImportResumeFixture::SetUp());
    }
    void TearDown() override
    {
        // A case that failed in the middle of a run leaves the load balancer at work. It is
        // cancelled and waited for here because CloseDialog waits just for long actions.
        if (m_dialog && m_dialog->m_pLoadBalancer != nullptr) {
            m_dialog->DoCancel(false, false);
            EXPECT_TRUE(QTest::qWaitFor([this] { return m_dialog->m_pLoadBalancer == nullptr; }, kRunTimeoutMs));
        }
        // The base port is static state of the thread class and would otherwise carry over into
        // the next test of this process.
        CImportThread::SetBasePortForTests(0);
        ImportResumeFixture::TearDown();
    }

    void SetRunOptions(const fs::path& logs)
    {
        fs::create_directories(logs);
        // Asks for one port more than the largest number of engines. Zero means that no free range
        // was found, and the remaining options are then not set.
        const std::uint16_t base = kez::test::FindFreePortRange(g_uiMaxImportEngines + 1);
        ASSERT_NE(base, 0);
        CImportThread::SetBasePortForTests(base);
        SetImportOption<std::wstring>(COptionsImportGeneral::idKezImportExe,
                                      kez::utils::FromUtf8(KEZ_TEST_IMPORT_ENGINE));
        SetImportOption<std::wstring>(COptionsImportGeneral::idLogBaseDir, logs.wstring());
        // The tests look the objects up directly below this folder, for example
        // /data/resumed2x/image/i0, so the folder and the flag set after it belong together.
        SetImportOption<std::wstring>(COptionsImportGeneral::idImportDir, kTarget);
        SetImportOption<bool>(COptionsImportGeneral::idDoJustUseImportDir, true);
    }

    bool ObjectWrittenOnce(const std::string& path, const std::string& engineLog) const
    {
        // Uses a session of its own instead of the fixture's connection: it resolves the path to
        // the object's UUID and then counts the log entries that report a write of that UUID.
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
        // The calls depend on one another and stop at the first failure. ResolvePath can succeed
        // without finding the object, so found is tested separately.
        const bool resolved = engine->OpenSession(request, session, error) &&
                              engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error) &&
                              engine->ResolvePath(session, path, -1, uuid, found, error) && found;
        // Runs on the failure path too: a login that was refused still leaves an open session
        // behind.
        if (session)
            engine->CloseSession(session, true);
        if (!resolved)
            return false;
        // Written by exactly one engine, in either run.
        const std::string wrote = " wrote " + uuid.ToFullString();
        std::size_t count = 0;
        // Zero hits mean that no engine logged the object. Two mean that it was imported twice,
        // for instance by the killed run and again by the resumed one.
        for (std::size_t at = engineLog.find(wrote); at != std::string::npos; at = engineLog.find(wrote, at + 1))
            ++count;
        return count == 1;
    }

    bool m_bChild = false;
};

// The console that is killed: imports the data folder slowly and reports each marked line.
TEST_F(ImportResumeKill, ChildImportsUntilKilled)
{
    // In an ordinary run of the test program this case is skipped; it does its work just in the
    // process started by the parent.
    if (!m_bChild)
        GTEST_SKIP() << "run by AKilledImportResumesWhereItStopped";
    ASSERT_NO_FATAL_FAILURE(SetRunOptions(std::getenv("KEZ_RESUME_CHILD_LOGS")));
    CDlgImport& dialog = OpenDialog();
    dialog.m_uiSourceKind = eImportSourceDataFolder;
    dialog.m_strDataFolder = kez::utils::FromUtf8(std::getenv("KEZ_RESUME_CHILD_DATA"));
    SLoadFolderFileStructureRequest request;
    // Source, folder and action code are set by hand and the loading dialog is created directly,
    // so no folder picker has to be answered.
    request.pTree = &dialog.GetTree();
    request.strFolder = dialog.m_strDataFolder;
    dialog.DeactivateMenu();
    dialog.CreateWaitCursor();
    dialog.m_uiLongActionCode = eLongActionCreateTree;
    dialog.m_pLongActionDlg = new CDlgLoadFolderFileStructure(&dialog, eLongActionCreateTree, request);
    // The loading is over once the dialog has no long action dialog left. Reading the root item
    // earlier could find an empty tree.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetLongActionDialog() == nullptr; }, 30000));
    const HTREEITEM top = dialog.GetTree().GetRootItem();
    ASSERT_NE(top, nullptr);
    dialog.CheckAllSubItems(top, true);
    // The call before this one covers the items below the root, so the root's own check box is set
    // here. State image 2 is the checked one in a tree view.
    dialog.GetTree().SetItemState(top, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(ids::IDC_PB_IMPORT), 0);

    // Lives outside the timer handler so that a mark is reported once. If the count grows from one
    // to three between two polls, the next poll prints "marked 2" and "marked 3".
    std::size_t reported = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the run has a log folder there is no list to read.
        if (dialog.GetLogFolder().empty())
            return;
        std::set<std::string> pending, done;
        ReadImportList(fs::path(dialog.GetLogFolder()) / "Backup" / "FilesToImport.bak", pending, done);
        for (; reported < done.size(); ++reported)
            std::printf("marked %zu\n", reported + 1);
        // Standard output is read by the parent here and is not line buffered in that case;
        // without the flush the reports would stay in the buffer and the parent would wait in
        // vain.
        std::fflush(stdout);
    });
    // The timer fires while qWait below runs the event loop. The short interval lets the parent
    // hear of a mark soon after it is written.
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
    // The log is named in the environment before the first engine starts. The killed run and the
    // resumed run write to this same file, which lets the checks at the end count writes over
    // both.
    const fs::path engineLog = m_folder / "engines.log";
    ::setenv("QZPEER_IMPORT_LOG", engineLog.c_str(), 1);

    // The console that is killed, its engines slowed down so that it is caught mid-run.
    kez::test::PeerProcess child;
    {
        // readlink adds no terminator, so the buffer is zeroed and one byte is held back.
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        // The delay is passed to the child alone, so the engines of the resumed run are not
        // slowed. The naming root travels under a name of its own, and the child's SetUp copies it
        // over KEZ_NAMING_ROOT.
        ASSERT_TRUE(child.Start({self, std::string("--gtest_filter=") + kChildCase},
                                {"KEZ_RESUME_CHILD_DATA=" + data.string(),
                                 "KEZ_RESUME_CHILD_LOGS=" + (m_folder / "killed").string(),
                                 std::string("KEZ_RESUME_CHILD_NAMING=") + std::getenv("KEZ_NAMING_ROOT"),
                                 "QZPEER_IMPORT_FAULTS=IMPORT=delay:500"},
                                (m_folder / "child.err").string()));
    }
    unsigned marked = 0;
    // Lines that do not start with "marked ", such as GoogleTest's own output, are skipped. From
    // "marked 3" the text after the seventh character gives 3 and ends the loop.
    for (std::string line; marked < kKillAfterMarked;) {
        ASSERT_TRUE(child.ReadLine(line, std::chrono::milliseconds(kRunTimeoutMs))) << "the child ended early:\n"
                                                                                    << ReadAll(m_folder / "child.err");
        if (line.rfind("marked ", 0) == 0)
            marked = static_cast<unsigned>(std::stoul(line.substr(7)));
    }
    // SIGKILL cannot be caught, so the console gets no chance to finish its lists or tidy up.
    // Waiting for it afterwards makes sure that it writes nothing more while its files are read.
    ASSERT_TRUE(child.Signal(SIGKILL));
    child.Wait();

    // What the killed run left.
    const std::vector<fs::path> backups = FindAll(m_folder / "killed", "Backup.bak");
    ASSERT_EQ(backups.size(), 1u);
    std::set<std::string> pendingBefore, doneBefore;
    ReadImportList(backups.front().parent_path() / "FilesToImport.bak", pendingBefore, doneBefore);
    // More lines may have been marked between the third report and the kill, hence a lower bound.
    // With all eight marked there would be nothing left to resume, and the test would prove
    // nothing.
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
            // Other boxes may come up during the run, so the whole record is searched for the
            // closing message instead of its last entry.
            for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
                if (box.text == L"Import finished successfully!")
                    return true;
            return false;
        },
        kRunTimeoutMs))
        << "boxes: " << boxes.Boxes().size();
    // The success box does not show that the load balancer is gone, so this is waited for before
    // the log and the lists are read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.m_pLoadBalancer == nullptr && !dialog.IsImporting(); }, kRunTimeoutMs));

    // Every object once on the server, written by one engine only.
    const std::string log = ReadAll(engineLog);
    for (unsigned i = 0; i < kFiles; ++i)
        EXPECT_TRUE(ObjectWrittenOnce(kez::utils::ToUtf8(kTarget) + "/image/i" + std::to_string(i), log)) << i;
    // The resumed run imported exactly what the killed one had not marked.
    std::set<std::string> pendingAfter, doneAfter;
    // This is the list in the resumed run's own log folder, so its marked lines are the files this
    // run imported and not those of the killed one.
    ReadImportList(fs::path(dialog.GetLogFolder()) / "Backup" / "FilesToImport.bak", pendingAfter, doneAfter);
    EXPECT_TRUE(pendingAfter.empty());
    std::set<std::string> rest;
    // If the killed run had marked i0, i1 and i2, the rest is i3 to i7, and the dialog must show
    // five imported rows.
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

namespace kez::import::test {
namespace {

// Resumes from backup folders written by the test: which lines of FilesToImport.bak are
// imported again, and what the user is told.
TEST_F(ImportResumeKill, ImportListLinesDecideWhatIsImportedAgain)
{
    if (m_bChild)
        GTEST_SKIP();
    const fs::path data = m_folder / "data";
    ASSERT_EQ(kez::test::MakeDataFolder(data, Images()).size(), kFiles);
    const fs::path engineLog = m_folder / "engines.log";
    ::setenv("QZPEER_IMPORT_LOG", engineLog.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(SetRunOptions(m_folder / "logs"));
    // Joins the full path, the real file size, the type, a zero and the mark with bars. The line
    // break is left to the caller, so a case can also write a line that was cut off.
    const auto line = [&](unsigned i, const char* mark, const char* type = "0") {
        const fs::path file = data / "image" / ("i" + std::to_string(i) + ".vorn");
        return file.string() + "|" + std::to_string(fs::file_size(file)) + "|" + type + "|0|" + mark;
    };
    // The backups carry the running program's own version so that they are not refused for their
    // version.
    const std::wstring current = kez::utils::FromUtf8(kez::shell::GetProgramVersion().ToString(false));
    struct Case
    {
        const char* name;
        // Lines of this list hold paths relative to the data folder and four fields; those of the
        // import list hold full paths and five.
        std::string analyzeList;
        std::string importList;
        // The files that must reach an engine. Their number is also the expected total and the
        // expected count of imported rows.
        std::set<std::string> imported;
        // Differs from the total where a file is not known to be an image: the case "unknown type"
        // expects 0 here and 1 in the total.
        std::size_t images; // counted as images to import
        const wchar_t* box; // null: no line refused
    } cases[] = {
        // A done line is only registered, a pending one queued, a line outside the data folder
        // refused, and a line cut when the writer stopped is not taken.
        {"marks",
         "image/i0.vorn|1|0|*\r\nimage/i1.vorn|1|0|*\r\nimage/i2.vorn|1|0|*\r\nimage/i3.vorn|1|0|*\r\n",
         line(0, "*") + "\r\n" + line(1, ".") + "\r\n/elsewhere/image/x.vorn|1|0|0|.\r\n" + line(2, ".") + "\r\n" +
             line(3, "."),
         {"i1.vorn", "i2.vorn"},
         2,
         L"1 line(s) of the file 'FilesToImport' could not be read and were skipped!"},
        // An empty import list is told, and the files still to analyse are imported all the same.
        {"empty list", "image/i4.vorn|1|0|.\r\n", "", {"i4.vorn"}, 1, L"Error: The file 'FilesToImport' is empty!"},
        // A reference the analysis found of unknown type is imported again, counted in the total.
        {"unknown type", "image/i5.vorn|1|0|*\r\n", line(5, ".", "6") + "\r\n", {"i5.vorn"}, 0, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_folder / ("backup" + std::to_string(n++));
        WriteFile(folder / "FilesToAnalyze.bak", c.analyzeList);
        WriteFile(folder / "FilesToImport.bak", c.importList);
        const fs::path backup = WriteBackup(folder,
                                            {{L"Version", current},
                                             {L"DataDirectory", data.wstring()},
                                             {L"ImportFolder", kTarget},
                                             {L"DoOverwriteExistingFiles", L"false"},
                                             {L"ToAnalyzeAll", L"947114711"},
                                             {L"ToImportAll", L"947114711"}},
                                            eImportResultCrashed);
        // The cases share one data folder and one engine log, so the text present now is cut off
        // later to keep earlier imports out of the result.
        const std::string logBefore = ReadAll(engineLog);
        CDlgImport& dialog = OpenDialog();
        // Without clearing, the success box of the previous case would end the wait below at once.
        boxes.Clear();
        AnswerFileDialog(backup);
        ASSERT_TRUE(dialog.LoadBackupFile());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
                    if (box.text == L"Import finished successfully!")
                        return true;
                return false;
            },
            kRunTimeoutMs));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog.m_pLoadBalancer == nullptr && !dialog.IsImporting(); }, kRunTimeoutMs));
        bool told = false;
        bool refused = false;
        for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes()) {
            // The expected text has to match exactly, whereas a refusal is recognised by part of
            // its text, whatever number of lines it gives.
            told = told || (c.box != nullptr && box.text == c.box);
            refused = refused || box.text.find(L"could not be read") != std::wstring::npos;
        }
        EXPECT_EQ(told, c.box != nullptr);
        // Matters for the case without an expected box, where a message about skipped lines would
        // be an error.
        EXPECT_TRUE(c.box != nullptr || !refused);
        // Only these files reached an engine in this run.
        const std::string log = ReadAll(engineLog).substr(logBefore.size());
        std::set<std::string> sent;
        // The path is searched together with its command and both quotes, so a longer path cannot
        // match by accident.
        for (unsigned i = 0; i < kFiles; ++i)
            if (log.find("IMPORT_2X \"" + (data / "image" / ("i" + std::to_string(i) + ".vorn")).string() + "\"") !=
                std::string::npos)
                sent.insert("i" + std::to_string(i) + ".vorn");
        EXPECT_EQ(sent, c.imported) << log.substr(0, 2000);
        EXPECT_EQ(dialog.GetLcImported().GetRowCount(), c.imported.size());
        EXPECT_EQ(dialog.GetItemText(ids::kImportRows[0].total), std::to_wstring(c.images));
        EXPECT_EQ(dialog.GetItemText(ids::kImportRows[ids::kImportTotalRow].total), std::to_wstring(c.imported.size()));
    }
}

} // namespace
} // namespace kez::import::test

namespace kez::import::test {
namespace {

// An archive run with a failed image is resumed: that image alone is extracted from its
// archive again and imported.
TEST_F(ImportResumeKill, ArchiveRunResumesTheFailedEntry)
{
    if (m_bChild)
        GTEST_SKIP();
    const fs::path engineLog = m_folder / "engines.log";
    ::setenv("QZPEER_IMPORT_LOG", engineLog.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(SetRunOptions(m_folder / "logs"));
    fs::create_directories(m_folder / "temp");
    // The temporary folder lies within the test's own folder and is created beforehand.
    SetImportOption<std::wstring>(COptionsImportGeneral::idTempBaseDir, (m_folder / "temp").wstring());
    kez::test::CObxWriter archive;
    // The part before the star is the object's folder and the part after it the name: image*i2
    // shows up in the engine log as pack/image/i2.vorn.
    archive.AddObject("image*i1", kez::test::MakeVornObject(kez::test::VornKindOfFolder("image"), {}, 100));
    archive.AddObject("image*i2", kez::test::MakeVornObject(kez::test::VornKindOfFolder("image"), {}, 50));
    archive.AddObject("font*f1", kez::test::MakeVornObject(kez::test::VornKindOfFolder("font"), {}, 20));
    const fs::path packed = m_folder / "arcs/pack.obx";
    fs::create_directories(packed.parent_path());
    ASSERT_TRUE(kez::test::WriteBytes(packed, archive.Build()));

    ::setenv("QZPEER_IMPORT_FAULTS", "IMPORT=fail:26~i2", 1);
    {
        CDlgImport& dialog = OpenDialog();
        AnswerFileDialog(packed);
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(ids::ID_FILE_SELECTED_ARCHIVES), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetLongActionDialog() == nullptr; }, 30000));
        ASSERT_EQ(dialog.GetSourceKind(), eImportSourceSelectedArchives);
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(ids::IDC_PB_IMPORT), 0);
        // Right after the command the run may not have started, and the wait that follows would
        // then be satisfied at once. Waiting for the start first rules that out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_bStarted; }, 30000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog.m_pLoadBalancer == nullptr && !dialog.m_bStarted; }, kRunTimeoutMs));
        // Three objects were packed and the fault setting makes i2 fail, which leaves two.
        EXPECT_EQ(dialog.GetLcImported().GetRowCount(), 2u);
    }
    ::unsetenv("QZPEER_IMPORT_FAULTS");
    // The fault setting has been removed by now, so the resumed engines can import i2. The backup
    // is taken from the result entry the run left with the application, not searched for on disk.
    std::wstring backup;
    app->GetLastImportBackupFile(backup, m_connection->GetHost(), m_connection->GetServerName());
    ASSERT_FALSE(backup.empty());

    // The position in the log where the resumed run begins; what follows it belongs to that run.
    const std::size_t logBefore = ReadAll(engineLog).size();
    CDlgImport& dialog = OpenDialog();
    boxes.Clear();
    AnswerFileDialog(backup);
    ASSERT_TRUE(dialog.LoadBackupFile());
    EXPECT_EQ(dialog.GetSourceKind(), eImportSourceResumeArchives);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const kez::test::MessageBoxResponder::Box& box : boxes.Boxes())
                if (box.text == L"Import finished successfully!")
                    return true;
            return false;
        },
        kRunTimeoutMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.m_pLoadBalancer == nullptr && !dialog.IsImporting(); }, kRunTimeoutMs));
    EXPECT_EQ(dialog.GetLcImported().GetRowCount(), 1u);
    const std::string log = ReadAll(engineLog).substr(logBefore);
    std::size_t imports = 0;
    // A single command means that i1 and f1, imported by the first run, were not sent again.
    for (std::size_t at = log.find("IMPORT_2X"); at != std::string::npos; at = log.find("IMPORT_2X", at + 1))
        ++imports;
    EXPECT_EQ(imports, 1u) << log.substr(0, 3000);
    EXPECT_NE(log.find("pack/image/i2.vorn"), std::string::npos);
    EXPECT_EQ(dialog.GetLcCorrupt().GetRowCount(), 0u);
    // The map from archives to their files serves the run and must be empty once it is over.
    EXPECT_TRUE(dialog.m_mapArchives.empty());
}

} // namespace
} // namespace kez::import::test
