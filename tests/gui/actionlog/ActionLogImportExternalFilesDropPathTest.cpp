/*
 * Simulates a desktop drop on a folder of the explore tree and follows it through the drop target
 * and the explore operations to the import worker. Recording dialogs take the place of the import
 * dialog: they note the worker's items, target folder and server, then post the closing message.
 * The fixture builds a real tree in a parent window, attaches the test server and swaps in the
 * operations and dialogs, which TearDown puts back. The test judges the drop by that record alone.
 */
#include "gui/actionlog/ActionLogExploreOperations.h"
#include "gui/actionlog/ActionLogWorkerImportExternalFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/explore/DropTestSupport.h"
#include "gui/explore/drops/DropTargetTcServersAndFolders.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "support/UiTestSupport.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

namespace kez::actionlog::test {
namespace {

using namespace kez::test::drops;
using CImportWorker = CActionLogWorkerImportExternalFiles;

// Records the items the import dialog would get and ends it without entries.
class CRecordingImportDialogs : public CNoPreparationDialogs
{
public:
    bool IsAvailable() const override { return true; }
    bool CreateImportExternalFiles(CWnd* parent, const UINT* message, CImportWorker* worker,
                                   const std::uint16_t&) override
    {
        // The record keeps the paths as strings rather than pointers to the items, so it can be
        // read after the drop whatever has become of the worker.
        std::vector<std::wstring> paths;
        for (const CRowExternalFile* item : worker->GetItemsInPreparation())
            paths.push_back(item->GetFullPath());
        opened.push_back({paths, worker->GetTargetFolder(), worker->GetSourceServerId()});
        ::PostMessageW(parent->GetSafeHwnd(), *message, 0, 0);
        // The message above is posted, not sent, so the parent handles it only after this call has
        // returned.
        return true;
    }

    struct SOpened
    {
        std::vector<std::wstring> items;
        CUUID target;
        std::uint16_t serverId;
    };
    std::vector<SOpened> opened;
};

// The explore tree of Studio with its drop target, the action-log operations installed.
class ImportDropPathTest : public DropServersTest
{
protected:
    void SetUp() override
    {
        DropServersTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before the server is used.
        if (HasFatalFailure())
            return;
        previousOperations = InstallActionLogExploreOperations();
        previousDialogs = SetPreparationDialogs(&dialogs);
        // The folder exists before the server is attached, and the last assertion makes sure the
        // tree has an item for it to drop on.
        alpha = studio.AddFolder(CUUID(), "Alpha");
        ASSERT_FALSE(alpha.IsNull());
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, L"Parent", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 300, 500), nullptr, 0));
        tree = new CVExploreViewServersAndFolders;
        ASSERT_TRUE(tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 500), &parent, 1));
        tree->SendInitialUpdate();
        // The drop point is computed from item rectangles, so the control needs a real size.
        tree->GetTreeCtrl().MoveWindow(0, 0, 300, 500);
        ASSERT_TRUE(tree->AttachServer(Studio(), true));
        ASSERT_NE(tree->GetItemOfServerAndUUID(Studio(), alpha), nullptr);
    }
    void TearDown() override
    {
        // The condition is never true, so the loop runs for its full limit and handles messages
        // still waiting before the windows are destroyed.
        kez::ui::test::RunLoopUntil([] { return false; }, 50);
        std::vector<CDlgActionLog*> windows;
        CDlgActionLog::FindByWorkerType("CActionLogWorkerImportExternalFiles", windows);
        for (CDlgActionLog* window : windows)
            window->DestroyWindow();
        // TearDown also runs after a SetUp that stopped early, so the tree may still be null. As a
        // child window it goes before its parent.
        if (tree)
            tree->DestroyWindow();
        parent.DestroyWindow();
        SetPreparationDialogs(previousDialogs);
        if (previousOperations)
            kez::explore::SetExploreOperations(previousOperations);
        DropServersTest::TearDown();
    }

    // Plays the three steps of a drag: enter, over and drop. The effect chosen in OnDragOver is
    // handed to OnDropEx as the default, with copy, move and link all permitted.
    DROPEFFECT DropOn(QMimeData& offered, HTREEITEM item)
    {
        RECT rect{};
        // TRUE asks for the rectangle of the label only, so the centre lies on the item's text and
        // not in the empty space beside it.
        tree->GetTreeCtrl().GetItemRect(item, &rect, TRUE);
        const CPoint point((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        COleDataObject object(&offered);
        target.OnDragEnter(&tree->GetTreeCtrl(), &object, 0, point);
        const DROPEFFECT effect = target.OnDragOver(&tree->GetTreeCtrl(), &object, 0, point);
        return target.OnDropEx(&tree->GetTreeCtrl(), &object, effect,
                               DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, point);
    }

    CRecordingImportDialogs dialogs;
    IPreparationDialogs* previousDialogs = nullptr;
    kez::explore::IExploreOperations* previousOperations = nullptr;
    CWnd parent;
    CVExploreViewServersAndFolders* tree = nullptr;
    CVDropTargetTcServersAndFolders target;
    CUUID alpha;
};

// Four addresses are offered: a file, a missing file, a web address and a folder. Only the
// existing file and the folder may reach the import, in the order in which they were offered.
TEST_F(ImportDropPathTest, ADesktopDropOnAFolderHandsItsExistingFilesAndFoldersToTheImport)
{
    const std::string file = MakeFile("import-path.png");
    const std::string folder = ::testing::TempDir() + "import-path-folder";
    std::filesystem::create_directories(folder);
    const std::string missing = ::testing::TempDir() + "import-path-missing.png";
    // An earlier run could have left a file of this name, which would then count as existing.
    std::filesystem::remove(missing);
    auto offered = std::make_unique<QMimeData>();
    offered->setUrls({QUrl::fromLocalFile(QString::fromStdString(file)),
                      QUrl::fromLocalFile(QString::fromStdString(missing)), QUrl("https://example.com/remote.png"),
                      QUrl::fromLocalFile(QString::fromStdString(folder))});
    EXPECT_TRUE(kez::explore::GetExploreOperations().IsAvailable(EExploreOperation::eImportExternalFiles));
    DropOn(*offered, tree->GetItemOfServerAndUUID(Studio(), alpha));
    // Fatal on failure, because the checks below index the first record; one drop must open the
    // import exactly once.
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].items, (std::vector<std::wstring>{Wide(file.c_str()), Wide(folder.c_str())}));
    EXPECT_EQ(dialogs.opened[0].target, alpha);
    EXPECT_EQ(dialogs.opened[0].serverId, Studio());
}

} // namespace
} // namespace kez::actionlog::test
