// The archive tree with a watched folder, a displayed archive, a missing folder and an
// opened archive. It checks that the tree shows and paints; with KEZ_SCREENSHOT=<file> it
// also saves the tree's picture there (run under Xvfb for the real look).

#include "ArchivesViewFilterFixture.h"

#include "base/abstractdata/RowFiles.h"

#include <QPixmap>

#include <cstdlib>

using namespace NVArchivesViewFilterTreeItems;

namespace kez::test {
namespace {

TEST_F(ArchivesViewFilterTest, TreeShowsAndPaints)
{
    const std::filesystem::path watched = Folder("Watched archives");
    const std::filesystem::path media = Folder("Media");
    WriteArchive(watched / "Episode 1.kza");
    WriteArchive(watched / "Episode 2.kza");
    WriteArchive(media / "Backup.kza");
    SetWatchedFolders({watched.wstring(), (dir / "Unplugged").wstring()}, false, true);
    Create();
    ASSERT_TRUE(view->RememberDisplayedArchive((media / "Backup.kza").wstring()));
    view->ChangeSortOrder(2);
    view->ClearTree();
    view->FillTree();

    HTREEITEM archive = view->FindArchiveItem(SFilePathParts(watched.wstring(), L"Episode 1.kza", true));
    ASSERT_NE(archive, nullptr);
    Tree().Expand(archive, TVE_EXPAND);
    HTREEITEM folderView = Tree().GetNextSiblingItem(Tree().GetNextSiblingItem(Tree().GetChildItem(archive)));
    ASSERT_NE(folderView, nullptr);
    view->InsertArchiveFolderItem(folderView, CRowFiles(0, CUUID(7), L"Scenes", CRowFiles::kTypeFolder, 0, false),
                                  false);
    view->InsertArchiveFolderItem(folderView, CRowFiles(0, CUUID(8), L"Finals", CRowFiles::kTypeProject, 0, false),
                                  false);
    Tree().Expand(folderView, TVE_EXPAND);
    view->SetArchiveState(view->FindArchiveItem(SFilePathParts(watched.wstring(), L"Episode 2.kza", true)), true, false,
                          false, false);

    QWidget* widget = view->GetWidget();
    ASSERT_NE(widget, nullptr);
    widget->resize(420, 360);
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    if (const char* file = std::getenv("KEZ_SCREENSHOT"); file && *file) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(file), "PNG")) << file;
    }
}

} // namespace
} // namespace kez::test
