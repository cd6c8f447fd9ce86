/*
 * Tests the two steps behind the import's selection tree: loading its top level from a folder or
 * from picked archives, and filling the checked items below. Some tests call DoFill directly on a
 * dialog whose own run is over, with a filler that records its calls; the others start the real
 * dialogs and wait for the message posted to the owner window. Items carry a record with a filled
 * flag, and unfilled folders and archives hold a "Dummy" child until they are filled. DoFill runs
 * off the GUI thread, while the recording filler changes the tree on it. TearDown compares the
 * number of error reports with the expected one.
 */
#include "LongActionFixture.h"
#include "base/import2x/ObFile.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/import/DlgCancelLongAction.h"
#include "gui/platform/ui/UiThread.h"
#include "support/TestEnvironment.h"
#include "support/Vorn2xWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kez::import::test {
namespace {

namespace fs = std::filesystem;

// Records each fill and inserts one checked item "new" below the item filled.
class CRecordingFiller : public CTreeFillerBase
{
public:
    // The arguments of one Fill call. withCancelAndInfo is true only if both the cancel flag and
    // the info object were passed.
    struct SCall
    {
        std::wstring folder;
        HTREEITEM item = nullptr;
        bool checked = false;
        bool recurse = false;
        bool withCancelAndInfo = false;
    };
    bool Fill(CVTreeCtrlEx& tree, const std::wstring& folder, const HTREEITEM* parent, bool checked, bool recurse,
              volatile std::uint8_t* cancel, CTreeFillerInfoBase* info) override
    {
        // The parent pointer is dereferenced, so a caller has to pass the address of a valid item,
        // even for the root.
        calls.push_back({folder, *parent, checked, recurse, cancel != nullptr && info != nullptr});
        kez::ui::RunOnUiThread([&] {
            InsertItem(tree, *parent, folder + L"/new", L"new", eImportFileTypeImage, 1, checked, false);
            // As a list's recursive fill does: an archive with its placeholder.
            if (withArchive && folder.find(L"/z") == std::wstring::npos)
                InsertItem(tree, *parent, folder + L"/z.obx", L"z", eImportFileTypeArchive, 1, checked, true);
        });
        return true;
    }
    // Makes Fill add an archive z.obx too. That archive is filled under the path /d/A/z, where the
    // search for "/z" succeeds and no further archive is added, so the nesting ends after one
    // level.
    bool withArchive = false;
    // Keeps the order of the calls, so comparing the list also checks the order in which the tree
    // is walked.
    std::vector<std::wstring> Folders() const
    {
        std::vector<std::wstring> folders;
        for (const SCall& call : calls)
            folders.push_back(call.folder);
        return folders;
    }
    std::vector<SCall> calls;
};

class LongActionFillTest : public ::testing::Test
{
protected:
    // One test calls this directly between its rounds to bring the report count back to zero.
    void SetUp() override
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }
    void TearDown() override { EXPECT_EQ(ReportCount(), expectedReports); }
    static std::size_t ReportCount() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }

    // A fill dialog that has run on an empty item and ended, for calling DoFill directly.
    std::unique_ptr<CDlgFillTree> EndedFillDialog(int listFile = -1)
    {
        // The item is marked as filled and has no children, so the dialog's own run finds nothing
        // to do and ends without changing the tree.
        const HTREEITEM empty = owner.AddItem(TVI_ROOT, L"/empty", eImportFileTypeFolder, 1, true);
        SFillTreeRequest request;
        request.pTree = &owner.tree;
        request.hRoot = empty;
        request.strPath = L"/d";
        // A descriptor of -1 means no list: source 0 is the disk, source 1 the list file.
        request.uiSource = listFile >= 0 ? 1 : 0;
        request.iListFile = listFile;
        auto dialog = std::make_unique<CDlgFillTree>(&owner, eLongActionLoadSelectedFiles, request);
        EXPECT_TRUE(owner.WaitForResult());
        // The message and the helper item of the dialog's own run go, so the test starts with no
        // recorded result and no extra tree item.
        owner.posted.clear();
        owner.tree.DeleteItem(empty);
        return dialog;
    }
    std::wstring Tree() const
    {
        std::wstring text;
        DescribeTree(owner.tree, TVI_ROOT, text);
        return text;
    }

    CLongActionOwner owner;
    std::size_t expectedReports = 0;
};

// Only checked folders and archives that are not filled yet are filled, whole and checked;
// filled ones are walked into; an archive's content is not on disk, so from disk it keeps
// its placeholder.
TEST_F(LongActionFillTest, FillsCheckedUnfilledFoldersAndArchives)
{
    const struct
    {
        bool archiveDiskMode;
        bool cancel;
        std::vector<std::wstring> folders;
        const wchar_t* tree;
    } cases[] = {
        {false,
         false,
         {L"/d/A", L"/d/D", L"/d/E/F", L"/d/H/I"},
         L"d\n  A\n    new\n  B\n    Dummy\n  c.vorn\n  D.obx\n    new\n  E\n    F\n      new\n    g.vorn\n  H\n    "
         L"I\n      new\n"},
        {true,
         false,
         {L"/d/A", L"/d/D", L"/d/E/F", L"/d/H/I"},
         L"d\n  A\n    new\n  B\n    Dummy\n  c.vorn\n  D.obx\n    Dummy\n    new\n  E\n    F\n      new\n    g.vorn\n "
         L" H\n    I\n      new\n"},
        {false,
         true,
         {},
         L"d\n  A\n    Dummy\n  B\n    Dummy\n  c.vorn\n  D.obx\n    Dummy\n  E\n    F\n      Dummy\n    g.vorn\n  H\n "
         L"   I\n      Dummy\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        // With a dialog for each round, a cancel requested in one case cannot carry over into
        // another.
        std::unique_ptr<CDlgFillTree> dialog = EndedFillDialog();
        const HTREEITEM d = owner.AddItem(TVI_ROOT, L"/d", eImportFileTypeFolder, 2, true);
        owner.AddPlaceholder(owner.AddItem(d, L"/d/A", eImportFileTypeFolder, 2));
        owner.AddPlaceholder(owner.AddItem(d, L"/d/B", eImportFileTypeFolder, 1));
        owner.AddItem(d, L"/d/c.vorn", eImportFileTypeGeometry, 2);
        owner.AddPlaceholder(owner.AddItem(d, L"/d/D.obx", eImportFileTypeArchive, 2));
        const HTREEITEM e = owner.AddItem(d, L"/d/E", eImportFileTypeFolder, 3);
        owner.AddPlaceholder(owner.AddItem(e, L"/d/E/F", eImportFileTypeFolder, 2));
        owner.AddItem(e, L"/d/E/g.vorn", eImportFileTypeGeometry, 2);
        const HTREEITEM h = owner.AddItem(d, L"/d/H", eImportFileTypeFolder, 2, true);
        owner.AddPlaceholder(owner.AddItem(h, L"/d/H/I", eImportFileTypeFolder, 2));
        if (c.cancel)
            dialog->DoCancelStuff();

        CRecordingFiller filler;
        // The filler hands its insertions to the GUI thread, so DoFill is run from another one, as
        // in the real step.
        kez::ui::RunAwayFromUiThread([&] { dialog->DoFill(filler, owner.tree, TVI_ROOT, c.archiveDiskMode); });
        EXPECT_EQ(filler.Folders(), c.folders);
        for (const CRecordingFiller::SCall& call : filler.calls) {
            EXPECT_TRUE(call.checked);
            EXPECT_TRUE(call.recurse);
            EXPECT_TRUE(call.withCancelAndInfo);
        }
        EXPECT_EQ(Tree(), c.tree);
        owner.tree.DeleteAllItems();
    }
}

// A list's recursive fill leaves archives with placeholders; their entries come from the
// same list, so they are filled as well. From disk they are not.
TEST_F(LongActionFillTest, FillsTheArchivesAListFillLeavesBehind)
{
    // The recording filler does not read the list, so its content is irrelevant; what counts is a
    // valid descriptor, which puts the dialog into list mode.
    const fs::path list = kez::test::TestEnvironment::MakeTempDir("longaction-list") / "FilesToAnalyze.bak";
    std::ofstream(list) << "";
    const int listFile = ::open(list.c_str(), O_RDONLY);
    ASSERT_GE(listFile, 0);
    // From the list, filling A leaves z.obx with a placeholder, and a further call fills it as
    // /d/A/z. From disk the calls end after A.
    const struct
    {
        bool fromList;
        std::vector<std::wstring> folders;
    } cases[] = {
        {false, {L"/d/A"}},
        {true, {L"/d/A", L"/d/A/z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromList);
        std::unique_ptr<CDlgFillTree> dialog = EndedFillDialog(c.fromList ? listFile : -1);
        const HTREEITEM d = owner.AddItem(TVI_ROOT, L"/d", eImportFileTypeFolder, 2, true);
        owner.AddPlaceholder(owner.AddItem(d, L"/d/A", eImportFileTypeFolder, 2));
        CRecordingFiller filler;
        filler.withArchive = true;
        kez::ui::RunAwayFromUiThread([&] { dialog->DoFill(filler, owner.tree, TVI_ROOT, false); });
        EXPECT_EQ(filler.Folders(), c.folders);
        owner.tree.DeleteAllItems();
    }
    ::close(listFile);
}

// A checked item without record, and an unfilled folder without placeholder.
TEST_F(LongActionFillTest, ItemsTheFillersNeverLeaveAreInternalErrors)
{
    std::unique_ptr<CDlgFillTree> dialog = EndedFillDialog();
    // Without record, the item is checked but has no data attached. With record, it is an unfilled
    // folder that lacks the "Dummy" child. Both give one report and no call of the filler.
    for (const bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord);
        // Resets the count, so that each round expects exactly one report.
        SetUp();
        const HTREEITEM d = owner.AddItem(TVI_ROOT, L"/d", eImportFileTypeFolder, 2, true);
        if (withRecord)
            owner.AddItem(d, L"/d/empty", eImportFileTypeFolder, 2);
        else
            owner.tree.SetCheck(owner.tree.InsertItem(L"no record", d));
        CRecordingFiller filler;
        kez::ui::RunAwayFromUiThread([&] { dialog->DoFill(filler, owner.tree, TVI_ROOT, false); });
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_TRUE(filler.calls.empty());
        owner.tree.DeleteAllItems();
    }
    // The last round's report is still counted when TearDown runs.
    expectedReports = 1;
}

// The real step on a data folder: the top of the tree first (one level, nothing checked),
// then, everything checked, the whole folder with a progress bar or without one.
TEST_F(LongActionFillTest, LoadsTheTopAndThenFillsTheCheckedFolders)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("longaction-fill");
    // Four files below four top folders: image, material, geom and scene. Both the placeholder
    // count and the progress steps checked below are therefore 4.
    kez::test::MakeDataFolder(root, {{"image/i1", {}}, {"material/m1", {}}, {"geom/cars/g1", {}}, {"scene/s1", {}}});
    for (const std::uint32_t progressMax : {0u, 250u}) {
        SCOPED_TRACE(progressMax);
        SLoadFolderFileStructureRequest load;
        load.pTree = &owner.tree;
        load.strFolder = root.wstring();
        auto loader = std::make_unique<CDlgLoadFolderFileStructure>(&owner, eLongActionCreateTree, load);
        ASSERT_TRUE(owner.WaitForResult());
        EXPECT_FALSE(owner.posted[0].canceled);
        EXPECT_EQ(owner.posted[0].wParam, static_cast<WPARAM>(eLongActionCreateTree));
        owner.posted.clear();
        const HTREEITEM top = owner.tree.GetRootItem();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(owner.tree.GetItemText(top), root.wstring());
        std::size_t placeholders = 0;
        // At this point each top folder holds just its placeholder, since the load step goes one
        // level deep.
        for (HTREEITEM child = owner.tree.GetChildItem(top); child; child = owner.tree.GetNextSiblingItem(child)) {
            placeholders += owner.tree.GetItemText(owner.tree.GetChildItem(child)) == L"Dummy" ? 1 : 0;
            EXPECT_FALSE(owner.tree.GetCheck(child));
        }
        EXPECT_EQ(placeholders, 4u);
        // Filling skips clear items, and the load left everything clear, so without this the
        // second step would have nothing to fill.
        CVTreeCtrlEx::SetCheckSubtree(owner.tree, TVI_ROOT, true, true);

        SFillTreeRequest fill;
        fill.pTree = &owner.tree;
        fill.hRoot = TVI_ROOT;
        fill.strPath = root.wstring();
        fill.uiProgressMax = progressMax;
        auto filling = std::make_unique<CDlgFillTree>(&owner, eLongActionLoadSelectedFiles, fill);
        // Tested before any event runs: the constructor itself creates the bar, and only if a
        // maximum was given.
        EXPECT_EQ(filling->m_pStatusBar != nullptr, progressMax != 0);
        ASSERT_TRUE(owner.WaitForResult());
        EXPECT_FALSE(owner.posted[0].canceled);
        EXPECT_EQ(owner.posted[0].wParam, static_cast<WPARAM>(eLongActionLoadSelectedFiles));
        owner.posted.clear();
        if (progressMax != 0) {
            int lower = -1;
            int upper = -1;
            // The range comes from the request and not from the number of files, so the bar ends
            // at 4 of 250.
            filling->m_progress.GetRange(lower, upper);
            EXPECT_EQ(upper, 250);
            // One step per file item inserted.
            EXPECT_EQ(filling->m_progress.GetPos(), 4);
        }
        // Filled down to geom/cars/g1, no placeholder left.
        std::wstring text;
        DescribeTree(owner.tree, TVI_ROOT, text);
        EXPECT_EQ(text.find(L"Dummy"), std::wstring::npos) << text;
        // The root is at depth 0, geom at 1, cars at 2 and g1 at 3, which gives six spaces of
        // indent.
        EXPECT_NE(text.find(L"      g1\n"), std::wstring::npos) << text;
        owner.tree.DeleteAllItems();
    }
}

// Picked archives: only the named ones, checked, each with its placeholder.
TEST_F(LongActionFillTest, LoadsPickedArchivesOnly)
{
    const fs::path root = kez::test::TestEnvironment::MakeTempDir("longaction-archives");
    kez::test::CObxWriter writer;
    writer.AddObject("image*a", kez::test::MakeVornObject(obFile::kKindImage, {}));
    for (const char* name : {"a.obx", "b.obx"})
        ASSERT_TRUE(kez::test::WriteBytes(root / name, writer.Build()));
    SLoadFolderFileStructureRequest load;
    load.pTree = &owner.tree;
    load.strFolder = root.wstring();
    load.bArchiveMode = true;
    load.bChecked = true;
    // a.obx lies in the same folder but is not named, so it must not show up in the tree.
    load.setNames = {L"b.obx"};
    auto loader = std::make_unique<CDlgLoadFolderFileStructure>(&owner, eLongActionCreateTree, load);
    ASSERT_TRUE(owner.WaitForResult());
    EXPECT_FALSE(owner.posted[0].canceled);
    std::wstring text;
    DescribeTree(owner.tree, owner.tree.GetRootItem(), text);
    // The description starts below the root item, so the archive is at depth 0; its text has no
    // extension.
    EXPECT_EQ(text, L"b\n  Dummy\n");
    EXPECT_TRUE(owner.tree.GetCheck(owner.tree.GetChildItem(owner.tree.GetRootItem())));
}

} // namespace
} // namespace kez::import::test
