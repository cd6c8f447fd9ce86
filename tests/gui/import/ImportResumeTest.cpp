// Loading the backup file of an interrupted run into the import dialog.

#include "ImportResumeFixture.h"

#include "base/platform/dbcommon/DBVersion.h"
#include "base/servers/ServerConnectionShell.h"
#include "gui/import/DlgImportIds.h"
#include "gui/shell/startup/ModuleVersion.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <thread>
#include <vector>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
namespace ids = kez::import::ids;

// The application's version as the connections ask for it.
class CVersionShell : public IServerConnectionShell
{
public:
    // Registering returns the shell that was in charge, and the destructor puts it back. Objects
    // of this class must therefore be destroyed in the reverse order of their creation.
    CVersionShell() { m_previous = KezServers::SetServerConnectionShell(this); }
    ~CVersionShell() override { KezServers::SetServerConnectionShell(m_previous); }
    bool SendLogRowToMainFrame(CRowLog* row) override
    {
        // Log rows are not touched: they go on to the previous shell, or to the free function when
        // there was none.
        return m_previous != nullptr ? m_previous->SendLogRowToMainFrame(row) : KezServers::SendLogRowToMainFrame(row);
    }
    DBVERSION GetApplicationVersion() const override
    {
        // An empty version passes the question on to the previous shell. Without a previous shell
        // the empty version itself is returned.
        return version.IsEmpty() && m_previous ? m_previous->GetApplicationVersion() : version;
    }
    // Read anew at each request, so a test can change it from case to case without registering
    // again.
    DBVERSION version;

private:
    IServerConnectionShell* m_previous = nullptr;
};

class ImportResumeLoad : public ImportResumeFixture
{
protected:
    void SetUp() override
    {
        ImportResumeFixture::SetUp();
        // With auto start on, a successful load would go on to import and change the state these
        // tests look at.
        SetAutoStartResume(false);
    }
};

TEST_F(ImportResumeLoad, RefusedBackupFilesLeaveTheDialogAsItWas)
{
    const std::wstring current = kez::utils::FromUtf8(kez::shell::GetProgramVersion().ToString(false));
    const std::wstring name = GetApplicationName();
    const auto versionBox = [&](const wchar_t* kind, const wchar_t* file, const wchar_t* application) {
        return L"Sorry,\nthe selected backup file was created with a " + std::wstring(kind) + L" version of the " +
               name + L" (" + file + L").\nIts format cannot be read by the actual version (" + application +
               L").\nIt therefore cannot be used!";
    };
    struct Case
    {
        const char* name;
        // The application's version; empty: the build's.
        const char* application;
        // The keys for the data folder and the target folder are added in the loop unless the case
        // sets them itself.
        std::map<std::wstring, std::wstring> values;
        int result;
        // The status bar text can differ from the box: a version that is too old gives a short
        // status and a long message.
        const wchar_t* status;
        std::wstring box;
    } cases[] = {
        {"previous version",
         "4.1.0.0",
         {{L"Version", L"4.0.3.0"}},
         eImportResultCrashed,
         L"Invalid version of backup file!",
         versionBox(L"previous", L"4.0.3.0", L"4.1.0.0")},
        {"newer version",
         "4.1.0.0",
         {{L"Version", L"4.1.0.1 (debug)"}},
         eImportResultCrashed,
         L"Invalid version of backup file!",
         versionBox(L"newer", L"4.1.0.1", L"4.1.0.0")},
        // A build numbered below the oldest readable version reads only its own backups.
        {"previous version of a low-numbered build",
         "0.1.0.0",
         {{L"Version", L"0.0.9.0"}},
         eImportResultCrashed,
         L"Invalid version of backup file!",
         versionBox(L"previous", L"0.0.9.0", L"0.1.0.0")},
        {"no version",
         "",
         {},
         eImportResultCrashed,
         L"Invalid version of backup file!",
         L"Sorry,\nthe version of the selected backup file could not be determined.\nIt therefore cannot be used."},
        {"unreadable version",
         "",
         {{L"Version", L"four"}},
         eImportResultCrashed,
         L"Invalid version of backup file!",
         L"Sorry,\nthe version of the selected backup file could not be determined.\nIt therefore cannot be used."},
        {"finished with nothing left",
         "",
         {{L"Version", current}, {L"ToAnalyzeAll", L"0"}, {L"ToImportAll", L"0"}},
         eImportResultFinishedWithoutErrors,
         L"Backup file contains nothing to import!",
         L"There is nothing left to import!\nAll files have been imported during the last import!"},
        {"list missing",
         "",
         {{L"Version", current}, {L"ToAnalyzeAll", L"947114711"}, {L"FilesToImport", L"/nonexistent/x.bak"}},
         eImportResultCrashed,
         L"Error on opening the import backup file!",
         L"Error on opening the import backup file!"},
        {"list is a folder",
         "",
         {{L"Version", current}, {L"ToAnalyzeAll", L"947114711"}, {L"FilesToAnalyze", L"/tmp"}},
         eImportResultCrashed,
         L"Error on opening the analyze backup file!",
         L"Error on opening the analyze backup file!"},
        {"archive list missing",
         "",
         {{L"Version", current}, {L"IsArchives", L"true"}, {L"ArchivesToAnalyze", L"/nonexistent/a.bak"}},
         eImportResultCrashed,
         L"Error on opening the archive backup file!",
         L"Error on opening the archive backup file!"},
        {"no target folder",
         "",
         {{L"Version", current}, {L"ImportFolder", L""}},
         eImportResultCrashed,
         L"Invalid backup file!",
         L"Sorry,\nthe selected backup file names no data folder or no target folder.\nIt therefore cannot be used."},
    };
    // One dialog serves the whole table, so a case would also notice what the refusal before it
    // left behind.
    CDlgImport& dialog = OpenDialog();
    CVersionShell shell;
    int n = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the load, which compares the version in the file with the one this
        // shell reports.
        shell.version = DBVERSION(c.application);
        const fs::path folder = m_folder / ("case" + std::to_string(n++));
        // The three lists exist and hold a readable line in each case, so a refusal comes from the
        // values of the case and not from a list the test forgot.
        for (const char* list : {"FilesToAnalyze.bak", "FilesToImport.bak", "ArchivesToAnalyze.bak"})
            WriteFile(folder / list, "image/a.vorn|20|0|.\r\n");
        // try_emplace keeps what the case has set. The empty ImportFolder of "no target folder"
        // thus survives the next line, and WriteBackup then leaves the key out.
        c.values.try_emplace(L"DataDirectory", (m_folder / "data").wstring());
        c.values.try_emplace(L"ImportFolder", L"/data/imported");
        const fs::path backup = WriteBackup(folder, c.values, c.result);
        boxes.Clear();
        AnswerFileDialog(backup);
        EXPECT_FALSE(dialog.LoadBackupFile());
        // The file the user picked is remembered even when it is refused; the resumed file stays
        // empty until a load succeeds.
        EXPECT_EQ(dialog.m_strSelectedBackupFile, backup.wstring());
        EXPECT_TRUE(dialog.m_strResumedBackupFile.empty());
        EXPECT_EQ(dialog.GetSourceKind(), eImportSourceNone);
        EXPECT_FALSE(dialog.HasWaitCursor());
        EXPECT_EQ(StatusText(), c.status);
        // Has to stop the test on a mismatch, since front() on an empty list is undefined.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text, c.box);
        // The value -1 stands for a list that is not open. A refusal must not leave a descriptor
        // behind, whichever list it was about.
        EXPECT_EQ(dialog.m_iFileFilesToAnalyzeBackedUp, -1);
        EXPECT_EQ(dialog.m_iFileArchivesToAnalyzeBackedUp, -1);
        EXPECT_EQ(dialog.m_iFileFilesToImportBackedUp, -1);
        EXPECT_EQ(dialog.GetTree().GetCount(), 0u);
    }
}

TEST_F(ImportResumeLoad, CancelledFileDialogChangesNothing)
{
    CDlgImport& dialog = OpenDialog();
    // Rejects the dialog instead of typing a name, so LoadBackupFile has to return without a path,
    // a box or a remembered file.
    kez::ui::test::WhenModalShown<QFileDialog>(
        [](QFileDialog& fileDialog) { QMetaObject::invokeMethod(&fileDialog, "reject"); });
    EXPECT_FALSE(dialog.LoadBackupFile());
    EXPECT_TRUE(dialog.m_strSelectedBackupFile.empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ImportResumeLoad, SettingsCountsAndTreeAreRestored)
{
    const std::wstring current = kez::utils::FromUtf8(kez::shell::GetProgramVersion().ToString(false));
    const fs::path data = m_folder / "data";
    WriteFile(data / "image/a.vorn", "a");
    WriteFile(data / "image/b.vorn", "b");
    struct Case
    {
        const char* name;
        // Version, data folder and target folder are written over these values in the loop, so a
        // case cannot set them.
        std::map<std::wstring, std::wstring> values;
        int result;
        std::uint32_t kind;
        bool overwrite;
        // The totals of images and of all to analyse and to import; nullopt: not shown.
        std::optional<std::wstring> analyzeImages, analyzeAll, importImages, importAll;
    } cases[] = {
        {"crashed run",
         {{L"ToAnalyzeAll", L"947114711"}, {L"ToImportAll", L"947114711"}, {L"DoOverwriteExistingFiles", L"true"}},
         eImportResultCrashed,
         eImportSourceResumeFolder,
         true,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        // Capitals make no archive source (and no archive list is needed).
        {"cancelled run",
         {{L"ToAnalyzeAll", L"2"},
          {L"ToAnalyzeImages", L"2"},
          {L"ToImportAll", L"3"},
          {L"ToImportImages", L"1"},
          {L"IsArchives", L"TRUE"},
          {L"ArchivesToAnalyze", L"/nonexistent/a.bak"},
          {L"DoOverwriteExistingFiles", L"false"}},
         eImportResultCanceledWithErrors,
         eImportSourceResumeFolder,
         false,
         L"2",
         L"2",
         L"1",
         L"3"},
    };
    int n = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, because a successful load changes its source, its fields and
        // its tree.
        CDlgImport& dialog = OpenDialog();
        const fs::path folder = m_folder / ("ok" + std::to_string(n++));
        // One line is pending and one is done. The tree must show the folder of the pending file
        // and leave out scene, whose file is marked and does not even exist on disk.
        WriteFile(folder / "FilesToAnalyze.bak", "image/b.vorn|1|0|.\r\nscene/a.vorn|1|4|*\r\n");
        // The empty import list is opened but draws no message here, because the import itself is
        // not started.
        WriteFile(folder / "FilesToImport.bak", "");
        c.values[L"Version"] = current;
        c.values[L"DataDirectory"] = data.wstring();
        c.values[L"ImportFolder"] = L"/data/elsewhere";
        const fs::path backup = WriteBackup(folder, c.values, c.result);
        boxes.Clear();
        AnswerFileDialog(backup);
        ASSERT_TRUE(dialog.LoadBackupFile());
        EXPECT_EQ(dialog.m_strResumedBackupFile, backup.wstring());
        EXPECT_EQ(dialog.GetSourceKind(), c.kind);
        EXPECT_EQ(dialog.GetDataFolder(), data.wstring());
        EXPECT_EQ(dialog.m_strTargetFolder, L"/data/elsewhere");
        // The expected value differs between the cases, so the check box has to follow the file
        // and not a default.
        EXPECT_EQ(dialog.m_chkOverwrite.GetCheck() == BST_CHECKED, c.overwrite);
        EXPECT_EQ(dialog.GetItemText(ids::IDC_PB_IMPORT), L"Resume Import");
        // A total without an expected value must read "0", as after a crashed run, whose stored
        // totals are not shown.
        const auto shown = [&](int id, const std::optional<std::wstring>& expected) {
            EXPECT_EQ(dialog.GetItemText(id), expected.value_or(L"0")) << id;
        };
        shown(ids::kAnalyzeRows[0].total, c.analyzeImages);
        shown(ids::kAnalyzeRows[ids::kAnalyzeTotalRow].total, c.analyzeAll);
        shown(ids::kImportRows[0].total, c.importImages);
        shown(ids::kImportRows[ids::kImportTotalRow].total, c.importAll);

        // The tree comes from the files still to analyse, checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetLongActionCode() == eLongActionNone; }, 30000));
        EXPECT_EQ(StatusText(), L"Ready to resume import from backup file.");
        CVTreeCtrlEx& tree = dialog.GetTree();
        const HTREEITEM root = tree.GetRootItem();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(tree.GetItemText(root), data.wstring());
        std::wstring names;
        // Walks the direct children of the root and joins their names, which checks both their
        // number and their order in one comparison.
        for (HTREEITEM item = tree.GetChildItem(root); item; item = tree.GetNextSiblingItem(item))
            names += tree.GetItemText(item) + L";";
        EXPECT_EQ(names, L"image;");
        EXPECT_TRUE(boxes.Boxes().empty());
        // The import list stays open after loading, ready for the run. The archive list was not
        // opened, even where the backup names one that does not exist, since "TRUE" does not make
        // the source an archive.
        EXPECT_GE(dialog.m_iFileFilesToImportBackedUp, 0);
        EXPECT_EQ(dialog.m_iFileArchivesToAnalyzeBackedUp, -1);
        // The next load closes the lists of this one.
        dialog.CloseBackupFilesBackedUp();
        // Closing must also reset the descriptors to -1, so that a later close does not hit a
        // number the system has given to another file.
        EXPECT_EQ(dialog.m_iFileFilesToImportBackedUp, -1);
        EXPECT_EQ(dialog.m_iFileFilesToAnalyzeBackedUp, -1);
    }
}

} // namespace
} // namespace kez::import::test

namespace kez::import::test {
namespace {

// Skips LoadBackupFile and sets the source kind, the data folder and the open archive list
// directly, so that the archive map can be tested without a complete backup.
class ImportResumeArchives : public ImportResumeFixture
{
protected:
    // The dialog as a loaded archive backup leaves it, with the archive list given.
    CDlgImport& Loaded(const std::string& archiveList)
    {
        CDlgImport& dialog = OpenDialog();
        const std::filesystem::path list = m_folder / "ArchivesToAnalyze.bak";
        WriteFile(list, archiveList);
        dialog.m_uiSourceKind = eImportSourceResumeArchives;
        dialog.m_strDataFolder = L"/d";
        // The dialog takes over the descriptor, and the tests give it back through
        // CloseBackupFilesBackedUp. O_CLOEXEC keeps it out of programs started in the meantime.
        dialog.m_iFileArchivesToAnalyzeBackedUp = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this method
        // returns a reference.
        EXPECT_GE(dialog.m_iFileArchivesToAnalyzeBackedUp, 0);
        return dialog;
    }
};

TEST_F(ImportResumeArchives, ArchiveListFillsTheMapOrIsTold)
{
    struct Case
    {
        const char* name;
        std::string list;
        bool ok;
        // The expected keys in the order in which the map is walked. A key is the data folder
        // joined with the path of the line: sub/ab.obx becomes /d/sub/ab.obx.
        std::vector<std::wstring> archives;
        const wchar_t* box;
    } cases[] = {
        {"archives", "a.obx|0|5|.\r\nsub/ab.obx|0|5|.\r\n", true, {L"/d/a.obx", L"/d/sub/ab.obx"}, nullptr},
        {"a line outside the data folder",
         "../a.obx|0|5|.\r\nb.obx|0|5|.\r\n",
         true,
         {L"/d/b.obx"},
         L"1 line(s) of the file 'ArchivesToAnalyze' could not be read and were skipped!"},
        {"empty", "", false, {}, L"Error: The file 'ArchivesToAnalyze' is empty!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgImport& dialog = Loaded(c.list);
        boxes.Clear();
        // A refused line does not fail the call as long as another is taken: ../a.obx would leave
        // /d and is skipped, b.obx is kept, and the result is true. The empty list gives false.
        EXPECT_EQ(dialog.PrepareTemporaryMapOfArchiveFilesToArchives(), c.ok);
        std::vector<std::wstring> archives;
        for (const auto& entry : dialog.m_mapArchives)
            archives.push_back(entry.first);
        EXPECT_EQ(archives, c.archives);
        // Also proves that the good list draws no box at all.
        ASSERT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Boxes().front().text, c.box);
        }
        dialog.CloseBackupFilesBackedUp();
        dialog.m_mapArchives.clear();
    }
}

TEST_F(ImportResumeArchives, FilesFindTheirArchiveFromSeveralThreads)
{
    // One archive name is the beginning of the other, so a lookup by plain prefix would put files
    // of ab.obx into a.obx.
    CDlgImport& dialog = Loaded("a.obx|0|5|.\r\nab.obx|0|5|.\r\n");
    ASSERT_TRUE(dialog.PrepareTemporaryMapOfArchiveFilesToArchives());
    // The loader's worker adds while others may read the map: each name lands in its archive.
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    // Threads 0 and 2 add to a.obx, threads 1 and 3 to ab.obx. The thread number is captured by
    // value because the loop goes on counting while the threads start.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&dialog, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Thread and counter make the name unique, so an entry lost to a race would show
                // in the sizes below.
                const std::wstring name = L"image/t" + std::to_wstring(t) + L"-" + std::to_wstring(i);
                EXPECT_TRUE(dialog.AddArchiveFileToTemporaryMapOfArchiveFilesToArchives((t % 2 ? L"/d/ab/" : L"/d/a/") +
                                                                                        name + L".vorn"));
            }
        });
    // The map is read directly below, without the dialog's methods, so the threads must have ended
    // first.
    for (std::thread& thread : threads)
        thread.join();
    // Two threads with 200 names make 400 entries for each archive.
    EXPECT_EQ(dialog.m_mapArchives[L"/d/a.obx"].size(), 2u * kPerThread);
    EXPECT_EQ(dialog.m_mapArchives[L"/d/ab.obx"].size(), 2u * kPerThread);
    // The entry is kept relative to the archive's folder and without its ending:
    // /d/a/image/t0-7.vorn becomes image/t0-7.
    EXPECT_TRUE(dialog.m_mapArchives[L"/d/a.obx"].contains(L"image/t0-7"));
    // A file of no archive of the map is refused, not an error of the program.
    EXPECT_FALSE(dialog.AddArchiveFileToTemporaryMapOfArchiveFilesToArchives(L"/d/abc/image/x.vorn"));
    // Here the folder is named like an archive of the map but lies outside the data folder, so the
    // whole path has to match.
    EXPECT_FALSE(dialog.AddArchiveFileToTemporaryMapOfArchiveFilesToArchives(L"/elsewhere/a/image/x.vorn"));
    dialog.CloseBackupFilesBackedUp();
}

} // namespace
} // namespace kez::import::test
