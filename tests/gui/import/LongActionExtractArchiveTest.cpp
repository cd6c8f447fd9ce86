#include "DlgImportFixture.h"
#include "base/import2x/ObFile.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"
#include "gui/import/TreeFillerBase.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;
using kez::test::MakeVornObject;

// The import dialog as the extraction's parent, keeping the result messages for the test
// instead of going on with the import.
class CExtractionParent : public CDlgImport
{
public:
    using CDlgImport::CDlgImport;
    struct SPosted
    {
        bool canceled = false;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    std::vector<SPosted> posted;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == GetLongActionOkMessage() || message == GetLongActionCanceledMessage()) {
            posted.push_back({message == GetLongActionCanceledMessage(), wParam, lParam});
            return 0;
        }
        return CDlgImport::WindowProc(message, wParam, lParam);
    }
};

// The ".vorn" files below root, relative to it.
std::vector<std::string> ObjectsBelow(const fs::path& root)
{
    std::vector<std::string> files;
    if (!fs::is_directory(root))
        return files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".vorn")
            files.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class LongActionExtractArchiveTest : public DlgImportTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DlgImportTest::SetUp());
        m_root = kez::test::TestEnvironment::MakeTempDir("longaction-extract");
        m_source = m_root / "archives";
        m_temp = m_root / "temp";
        fs::create_directories(m_temp);
        // A scene that refers to a material, beside an image.
        kez::test::CObxWriter writer;
        writer.AddObject("scene*a", MakeVornObject(obFile::kKindScene, {"material*m1"}, 20));
        writer.AddObject("material*m1", MakeVornObject(obFile::kKindMaterial, {}, 10));
        writer.AddObject("image*b", MakeVornObject(obFile::kKindImage, {}, 30));
        for (const fs::path& archive : {m_source / "sub" / "a.obx", m_source / "sub" / "c.obx", m_source / "d.obx"}) {
            fs::create_directories(archive.parent_path());
            ASSERT_TRUE(kez::test::WriteBytes(archive, writer.Build()));
        }
        m_dialog = new CExtractionParent(AfxGetMainWnd(), eImportSourceNone);
        m_dialog->m_strTempFolder = m_temp.wstring();
    }

    void TearDown() override
    {
        m_extraction.reset();
        if (m_dialog)
            TearDownTree();
        DlgImportTest::TearDown();
    }

    // The records are freed here, whether or not the dialog frees them as items go.
    void TearDownTree()
    {
        HTREEITEM item = nullptr;
        while (CVTreeCtrlEx::GetNextItemInSubtree(Tree(), TVI_ROOT, item, true)) {
            delete reinterpret_cast<STreeItemData*>(Tree().GetItemData(item));
            Tree().SetItemData(item, 0);
        }
        Tree().DeleteAllItems();
    }
    std::wstring Source(const std::string& relative) const { return (m_source / relative).generic_wstring(); }
    CVTreeCtrlEx& Tree() { return m_dialog->GetTree(); }
    // An item as the fillers make it, in a check state (1 clear, 2 checked, 3 partly).
    HTREEITEM Add(HTREEITEM parent, const std::wstring& path, std::uint8_t type, unsigned check)
    {
        const HTREEITEM item = CTreeFillerBase::InsertItem(Tree(), parent, path, path, type, 0, false, false);
        Tree().SetItemState(item, INDEXTOSTATEIMAGEMASK(check), TVIS_STATEIMAGEMASK);
        return item;
    }
    // The top folder with the archives sub/a.obx (in the state given, with its listed entries
    // scene/a and image/b when checks are given), sub/c.obx and d.obx (unchecked).
    HTREEITEM AddArchives(unsigned archiveCheck, unsigned sceneCheck, unsigned imageCheck, unsigned cCheck = 1)
    {
        const HTREEITEM top = Add(TVI_ROOT, m_source.generic_wstring(), eImportFileTypeFolder, 3);
        const HTREEITEM sub = Add(top, Source("sub"), eImportFileTypeFolder, 3);
        const HTREEITEM a = Add(sub, Source("sub/a.obx"), eImportFileTypeArchive, archiveCheck);
        if (sceneCheck != 0) {
            Add(Add(a, Source("sub/a/scene"), eImportFileTypeFolder, sceneCheck), Source("sub/a/scene/a"),
                eImportFileTypeScene, sceneCheck);
            Add(Add(a, Source("sub/a/image"), eImportFileTypeFolder, imageCheck), Source("sub/a/image/b"),
                eImportFileTypeImage, imageCheck);
        } else {
            Tree().InsertItem(L"Dummy", a);
        }
        Add(sub, Source("sub/c.obx"), eImportFileTypeArchive, cCheck);
        Add(top, Source("d.obx"), eImportFileTypeArchive, 1);
        return top;
    }
    bool Extract(bool resume)
    {
        SExtractFilesFromArchiveRequest request;
        request.pTree = &Tree();
        request.bResume = resume;
        request.strSourceFolder = m_source.generic_wstring();
        m_extraction =
            std::make_unique<CDlgExtractFilesFromArchive>(m_dialog, eLongActionExtractFilesToAnalyze, request);
        return QTest::qWaitFor([this] { return !m_dialog->posted.empty(); }, 30000);
    }
    // The files to analyse, as paths below the temporary folder, over all types.
    std::vector<std::string> ToAnalyze() const
    {
        std::vector<std::string> files;
        for (const std::vector<FileInfo>& list : m_dialog->m_avecFilesToAnalyze)
            for (const FileInfo& file : list) {
                files.push_back(fs::relative(fs::path(file.path), m_temp).generic_string());
                EXPECT_EQ(file.size, fs::file_size(file.path));
            }
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path m_root;
    fs::path m_source;
    fs::path m_temp;
    CExtractionParent* m_dialog = nullptr;
    std::unique_ptr<CDlgExtractFilesFromArchive> m_extraction;
};

// A fully checked archive whole; a partly checked one, or any with the resume flag, only
// the entries checked below it, with what they refer to, which is not analysed itself.
TEST_F(LongActionExtractArchiveTest, ExtractsCheckedArchivesIntoTheirFolders)
{
    const struct
    {
        const char* name;
        unsigned archiveCheck;
        unsigned sceneCheck;
        unsigned imageCheck;
        bool resume;
        std::vector<std::string> written;
        std::vector<std::string> analysed;
    } cases[] = {
        {"whole",
         2,
         0,
         0,
         false,
         {"image/b.vorn", "material/m1.vorn", "scene/a.vorn"},
         {"sub/a/image/b.vorn", "sub/a/material/m1.vorn", "sub/a/scene/a.vorn"}},
        {"partly checked", 3, 2, 1, false, {"material/m1.vorn", "scene/a.vorn"}, {"sub/a/scene/a.vorn"}},
        {"resume",
         2,
         2,
         2,
         true,
         {"image/b.vorn", "material/m1.vorn", "scene/a.vorn"},
         {"sub/a/image/b.vorn", "sub/a/scene/a.vorn"}},
        {"resume, one entry shown checked",
         2,
         2,
         1,
         true,
         {"material/m1.vorn", "scene/a.vorn"},
         {"sub/a/scene/a.vorn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_temp);
        fs::create_directories(m_temp);
        for (std::vector<FileInfo>& list : m_dialog->m_avecFilesToAnalyze)
            list.clear();
        m_dialog->posted.clear();
        AddArchives(c.archiveCheck, c.sceneCheck, c.imageCheck);

        ASSERT_TRUE(Extract(c.resume));
        ASSERT_EQ(m_dialog->posted.size(), 1u);
        EXPECT_FALSE(m_dialog->posted[0].canceled);
        EXPECT_EQ(m_dialog->posted[0].wParam, static_cast<WPARAM>(eLongActionExtractFilesToAnalyze));
        EXPECT_EQ(m_dialog->posted[0].lParam, 0);
        // sub/a.obx of the source folder goes to sub/a of the temporary folder, nothing else.
        EXPECT_EQ(ObjectsBelow(m_temp / "sub" / "a"), c.written);
        EXPECT_EQ(ObjectsBelow(m_temp).size(), c.written.size());
        EXPECT_EQ(ToAnalyze(), c.analysed);
        m_extraction.reset();
        TearDownTree();
    }
}

// The folder of the first archive cannot be made: one box, then the step ends as cancelled
// and the second archive is not extracted.
TEST_F(LongActionExtractArchiveTest, TemporaryFolderThatCannotBeMadeCancelsOnce)
{
    std::ofstream(m_temp / "sub") << "a file where the folder should be";
    AddArchives(2, 0, 0, 2);
    ASSERT_TRUE(Extract(false));
    ASSERT_EQ(m_dialog->posted.size(), 1u);
    EXPECT_TRUE(m_dialog->posted[0].canceled);
    EXPECT_EQ(m_dialog->posted[0].wParam, static_cast<WPARAM>(eLongActionExtractFilesToAnalyze));
    ASSERT_EQ(boxes.Count(), 1u);
    const std::wstring destination = (m_temp / "sub" / "a").generic_wstring();
    EXPECT_EQ(boxes.Last().text, L"The temporary path\n'" + destination +
                                     L"'\ncould not be created!\nExtracting files will now be canceled automatically!");
    EXPECT_NE(boxes.Last().type & MB_TOPMOST, 0u);
    EXPECT_TRUE(ObjectsBelow(m_temp).empty());
    EXPECT_TRUE(ToAnalyze().empty());
}

} // namespace
} // namespace kez::import::test
