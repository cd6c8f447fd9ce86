#include "ImportLogsFixture.h"

#include "base/servers/KezDbServer.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;

class ImportBackupFiles : public ImportLogsFixture
{
protected:
    std::wstring BackupValue(const std::wstring& key)
    {
        std::wstring value;
        GetKezDbManagerApp()->GetStringFromIniFile(value, (RunFile("Backup") / "Backup.bak").wstring(), L"BackupInfos",
                                                   key, L"<none>", std::wstring());
        return value;
    }
    std::size_t Marks(char mark)
    {
        std::size_t count = 0;
        for (const std::string& line : Lines(RunFile("Backup") / "FilesToAnalyze.bak"))
            count += !line.empty() && line.back() == mark ? 1 : 0;
        return count;
    }
};

TEST_F(ImportBackupFiles, ListToAnalyzeIsSortedByPathWithEachFileOnce)
{
    CDlgImport& dialog = OpenRun(eImportSourceDataFolder, L"C:/Data");
    dialog.AddFileToAnalyze(eImportFileTypeScene, FileInfo{L"C:/Data/scene/a.vorn", 100});
    dialog.AddFileToAnalyze(eImportFileTypeImage, FileInfo{L"C:/Data/image/b.vorn", 20});
    dialog.AddFileToAnalyze(eImportFileTypeMaterial, FileInfo{L"C:/Data/image/b.vorn", 20});
    dialog.AddFileToAnalyze(eImportFileTypeFont, FileInfo{L"C:/Data/font/\u00E4.vorn", 5});
    ASSERT_TRUE(dialog.WriteAllToFilesToAnalyze());

    const fs::path list = RunFile("Backup") / "FilesToAnalyze.bak";
    EXPECT_EQ((std::vector<std::string>{"font/\xC3\xA4.vorn|5|2|.", "image/b.vorn|20|0|.", "scene/a.vorn|100|4|."}),
              Lines(list));
    const std::string bytes = ReadBytes(list);
    ASSERT_EQ(3u, dialog.m_mapMarkOffsets.size());
    for (const auto& [path, offset] : dialog.m_mapMarkOffsets) {
        ASSERT_LT(static_cast<std::size_t>(offset) + 2, bytes.size());
        EXPECT_EQ(".\r\n", bytes.substr(static_cast<std::size_t>(offset), 3)) << kez::utils::ToUtf8(path);
    }
    EXPECT_FALSE(fs::exists(RunFile("Backup") / "ArchivesToAnalyze.bak"));
}

TEST_F(ImportBackupFiles, MarksAreWrittenInBatchesOfTenAndOnClosing)
{
    CDlgImport& dialog = OpenRun(eImportSourceDataFolder, L"/d");
    std::vector<std::wstring> paths;
    for (int i = 0; i < 13; ++i) {
        paths.push_back(L"/d/image/" + std::to_wstring(100 + i) + L".vorn");
        dialog.AddFileToAnalyze(eImportFileTypeImage, FileInfo{paths.back(), 1});
    }
    ASSERT_TRUE(dialog.WriteAllToFilesToAnalyze());

    const struct
    {
        std::size_t marked;
        std::size_t done;
    } steps[] = {{9, 0}, {10, 10}, {13, 10}};
    std::size_t next = 0;
    for (const auto& step : steps) {
        for (; next < step.marked; ++next)
            EXPECT_TRUE(dialog.MarkAsAnalyzedInFilesToAnalyze(paths[next]));
        EXPECT_EQ(step.done, Marks('*')) << step.marked << " marked";
        EXPECT_EQ(13 - step.done, Marks('.')) << step.marked << " marked";
    }
    dialog.CloseBackupFiles();
    EXPECT_EQ(13u, Marks('*'));
    EXPECT_EQ(-1, dialog.m_iFileFilesToAnalyze);
    EXPECT_TRUE(dialog.m_vecPendingMarks.empty());
}

TEST_F(ImportBackupFiles, BackupFileOfFolderAndArchiveRuns)
{
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        bool archives;
    };
    const std::vector<Case> cases = {
        {"folder run", eImportSourceDataFolder, false},
        {"archive run", eImportSourceFolderWithArchives, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgImport& dialog = Open();
        m_pDialog = &dialog;
        dialog.m_uiSourceKind = c.kind;
        dialog.m_strDataFolder = L"/d";
        dialog.m_strTempFolder = L"/tmp/kezimport1";
        dialog.m_strTargetFolder = L"/Imports";
        dialog.m_uiDoConvertToLowercase = 0;
        dialog.m_chkOverwrite.SetCheck(BST_CHECKED);

        // Archives: a checked one in a partly checked folder, an unchecked one, one below an
        // unchecked folder, and one at the top.
        CVTreeCtrlEx& tree = dialog.GetTree();
        const auto add = [&tree](HTREEITEM parent, const wchar_t* path, std::uint8_t type, unsigned state) {
            const HTREEITEM item = tree.InsertItem(path, parent);
            tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(new STreeItemData{path, 0, type, true}));
            tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(state), TVIS_STATEIMAGEMASK);
            return item;
        };
        const HTREEITEM folder = add(TVI_ROOT, L"/d/arch", eImportFileTypeFolder, 3);
        add(folder, L"/d/arch/a.obx", eImportFileTypeArchive, 2);
        add(folder, L"/d/arch/b.obx", eImportFileTypeArchive, 1);
        const HTREEITEM sub = add(folder, L"/d/arch/sub", eImportFileTypeFolder, 1);
        add(sub, L"/d/arch/sub/c.obx", eImportFileTypeArchive, 2);
        add(TVI_ROOT, L"/d/z.obx", eImportFileTypeArchive, 2);
        dialog.AddFileToAnalyze(eImportFileTypeImage, FileInfo{L"/tmp/kezimport1/a/image/x.vorn", 3});

        ASSERT_TRUE(dialog.OpenLogFiles());
        ASSERT_TRUE(dialog.WriteAllToFilesToAnalyze());
        const fs::path backup = RunFile("Backup");
        EXPECT_EQ("\xFF\xFE", ReadBytes(backup / "Backup.bak").substr(0, 2));
        EXPECT_EQ(L"/d", BackupValue(L"DataDirectory"));
        EXPECT_EQ(L"/Imports", BackupValue(L"ImportFolder"));
        EXPECT_EQ((backup / "FilesToAnalyze.bak").wstring(), BackupValue(L"FilesToAnalyze"));
        EXPECT_EQ((backup / "FilesToImport.bak").wstring(), BackupValue(L"FilesToImport"));
        EXPECT_EQ(L"true", BackupValue(L"DoOverwriteExistingFiles"));
        EXPECT_EQ(L"false", BackupValue(L"DoConvertToLowercase"));
        EXPECT_EQ(L"true", BackupValue(L"DoTryToImportExternalReferences"));
        EXPECT_EQ(L"947114711", BackupValue(L"ToAnalyzeAll"));
        EXPECT_EQ(L"947114711", BackupValue(L"ToImportAll"));
        EXPECT_EQ(L"<none>", BackupValue(L"ToAnalyzeImages"));
        EXPECT_FALSE(BackupValue(L"Version").empty());
        EXPECT_EQ(c.archives ? L"true" : L"<none>", BackupValue(L"IsArchives"));
        EXPECT_EQ(c.archives ? (backup / "ArchivesToAnalyze.bak").wstring() : L"<none>",
                  BackupValue(L"ArchivesToAnalyze"));
        const CKezDbServer* server = dialog.GetTargetServer();
        std::wstring result;
        GetKezDbManagerApp()->GetStringFromIniFile(result, (backup / "Backup.bak").wstring(), server->GetHost(),
                                                   L"LRU-ImportResult_", L"", server->GetServerName());
        EXPECT_EQ(L"Crashed", result);

        EXPECT_EQ(c.archives, fs::exists(backup / "ArchivesToAnalyze.bak"));
        if (c.archives) {
            EXPECT_EQ((std::vector<std::string>{"arch/a.obx|0|5|.", "z.obx|0|5|."}),
                      Lines(backup / "ArchivesToAnalyze.bak"));
            EXPECT_EQ((std::vector<std::string>{"a/image/x.vorn|3|0|."}), Lines(backup / "FilesToAnalyze.bak"));
        }
        dialog.CloseLogAndBackupFiles();
        for (HTREEITEM item = nullptr; CVTreeCtrlEx::GetNextItemInSubtree(tree, TVI_ROOT, item, true);) {
            delete reinterpret_cast<STreeItemData*>(tree.GetItemData(item));
            tree.SetItemData(item, 0);
        }
        tree.DeleteAllItems();
        CDlgImport::FreeDlg();
        m_pDialog = nullptr;
    }
}

TEST_F(ImportBackupFiles, ALineThatCannotBeWrittenStopsTheRunWithItsError)
{
    struct Case
    {
        const char* name;
        std::uint32_t kind;
        const char* list;
    };
    const std::vector<Case> cases = {
        {"files to analyse", eImportSourceDataFolder, "FilesToAnalyze.bak"},
        {"archives to analyse", eImportSourceFolderWithArchives, "ArchivesToAnalyze.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgImport& dialog = OpenRun(c.kind, L"/d");
        const bool archives = c.kind == eImportSourceFolderWithArchives;
        int& fd = archives ? dialog.m_iFileArchivesToAnalyze : dialog.m_iFileFilesToAnalyze;
        ASSERT_GE(fd, 0);
        // The list takes a first line, then refuses every write.
        const fs::path list = RunFile("Backup") / c.list;
        ASSERT_EQ(9, ::write(fd, "x|1|0|.\r\n", 9));
        const int readOnly = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(readOnly, 0);
        ASSERT_EQ(9, ::lseek(readOnly, 0, SEEK_END));
        ASSERT_EQ(fd, ::dup2(readOnly, fd));
        ::close(readOnly);

        CVTreeCtrlEx& tree = dialog.GetTree();
        if (archives) {
            const HTREEITEM item = tree.InsertItem(L"/d/z.obx", TVI_ROOT);
            tree.SetItemData(
                item, reinterpret_cast<DWORD_PTR>(new STreeItemData{L"/d/z.obx", 0, eImportFileTypeArchive, true}));
            tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
        } else {
            dialog.AddFileToAnalyze(eImportFileTypeImage, FileInfo{L"/d/image/a.vorn", 1});
            dialog.AddFileToAnalyze(eImportFileTypeImage, FileInfo{L"/d/image/b.vorn", 1});
        }
        const std::size_t before = boxes.Count();
        boxes.QueueAnswer(IDOK);
        EXPECT_FALSE(dialog.WriteAllToFilesToAnalyze());
        ASSERT_EQ(before + 1, boxes.Count());
        const std::wstring text = boxes.Last().text;
        EXPECT_NE(text.find(kez::utils::FromUtf8(c.list)), std::wstring::npos) << kez::utils::ToUtf8(text);
        EXPECT_NE(text.find(L"Bad file descriptor"), std::wstring::npos) << kez::utils::ToUtf8(text);
        EXPECT_EQ((std::vector<std::string>{"x|1|0|."}), Lines(list));

        dialog.CloseLogAndBackupFiles();
        for (HTREEITEM item = nullptr; CVTreeCtrlEx::GetNextItemInSubtree(tree, TVI_ROOT, item, true);) {
            delete reinterpret_cast<STreeItemData*>(tree.GetItemData(item));
            tree.SetItemData(item, 0);
        }
        tree.DeleteAllItems();
        CDlgImport::FreeDlg();
        m_pDialog = nullptr;
    }
}

} // namespace
} // namespace kez::import::test
