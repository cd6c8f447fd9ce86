/*
 * Runs the archive tree in a real window against archives on disk and checks its menus, its
 * reaction to job results, watched folders, passwords and moved files. Most tests write archives,
 * set the watched folders, create the window, remember the archives to display and then fill the
 * tree, in that order, because the fill works from those settings. Header, folder and file work
 * runs in the background, so the tests either run the message loop until a result shows or hand a
 * message straight to HandleArchiveMessage. Remembered archives live in the registry layer, which
 * the tests read back to see what survives a later fill.
 */
#include "ArchivesViewFilterFixture.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveFinished.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTypeMap.h"
#include "base/abstractdata/VJobMessageArchiveGotHeader.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveOnNotify.h"
#include "base/archives/VThreadFileOperation.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/platform/ui/Menu.h"
#include "support/MessageBoxResponder.h"
#include "support/PopupTestSupport.h"

#include <QLineEdit>
#include <QTreeView>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace NVArchivesViewFilterTreeItems;
using kez::ui::test::RunLoopUntil;

namespace kez::test {
namespace {

using Filter = CVArchivesViewFilter;

struct SEntry
{
    std::wstring text;
    bool grayed = false;
    bool checked = false;
};

// The menu's command entries by id, the popups' entries included.
void CollectEntries(CMenu& menu, std::map<UINT, SEntry>& entries)
{
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos) {
        // An item that opens a popup carries no command of its own; its entries are gathered into
        // the same map.
        if (CMenu* sub = menu.GetSubMenu(pos)) {
            CollectEntries(*sub, entries);
            continue;
        }
        const UINT id = menu.GetMenuItemID(pos);
        // Separators have the id 0 and are left out.
        if (id == 0)
            continue;
        SEntry entry;
        menu.GetMenuString(static_cast<UINT>(pos), entry.text, MF_BYPOSITION);
        const UINT state = menu.GetMenuState(static_cast<UINT>(pos), MF_BYPOSITION);
        // Either flag makes an entry unavailable, so both count as grayed.
        entry.grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
        entry.checked = (state & MF_CHECKED) != 0;
        // Should an id occur twice, the later entry replaces the earlier one.
        entries[id] = entry;
    }
}

class ArchivesViewFilterWindowTest : public ArchivesViewFilterTest
{
protected:
    // Builds the context menu as the window would for the given item and returns a copy of its
    // entries, so the menu can be destroyed here. A null item stands for a click on empty space.
    std::map<UINT, SEntry> MenuFor(HTREEITEM item)
    {
        view->SetContextItem(item);
        CMenu menu;
        EXPECT_TRUE(view->BuildContextMenu(menu));
        std::map<UINT, SEntry> entries;
        if (CMenu* popup = menu.GetSubMenu(0))
            CollectEntries(*popup, entries);
        menu.DestroyMenu();
        return entries;
    }

    // A watched folder with one archive and a folder of one displayed archive, shown.
    void ShowTwoFolders()
    {
        watched = Folder("watched");
        media = Folder("media");
        WriteArchive(watched / "InWatched.kza");
        WriteArchive(media / "Alone.kza");
        // Only the first folder is watched. It has to be set before the window is created and the
        // tree filled.
        SetWatchedFolders({watched.wstring()}, false, false);
        Create();
        // The media folder is not watched, so its archive gets into the tree only by being
        // remembered before the fill.
        ASSERT_TRUE(view->RememberDisplayedArchive((media / "Alone.kza").wstring()));
        view->FillTree();
        watchedItem = view->FindFolderItem(watched.wstring());
        mediaItem = view->FindFolderItem(media.wstring());
        // A failure here leaves this helper but not the test that called it; a caller that must
        // stop wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(watchedItem && mediaItem);
    }

    // Gives null while the archive is not in the tree, which is what the waiting loops below test
    // for.
    HTREEITEM Archive(const std::filesystem::path& path)
    {
        return view->FindArchiveItem(SFilePathParts(path.parent_path().wstring(), path.filename().wstring(), true));
    }

    // The view item of the kind below the archive, its views inserted when missing.
    HTREEITEM ViewItem(HTREEITEM archive, std::uint32_t kind)
    {
        // The view items are inserted only when the archive has no children yet, so repeated calls
        // find the same items. An archive without a view of that kind gives null.
        if (!Tree().GetChildItem(archive))
            view->InsertArchiveViewItems(archive, false);
        for (HTREEITEM child = Tree().GetChildItem(archive); child; child = Tree().GetNextSiblingItem(child))
            if (view->GetItemData(child)->m_uiKind == kind)
                return child;
        return nullptr;
    }

    // Reads the archive's header again; the archive's jobs run in order, so the jobs queued
    // before have ended when it arrives.
    bool ReadHeader(HTREEITEM archive)
    {
        auto* data = static_cast<CItemDataArchive*>(view->GetItemData(archive));
        // The old properties go first; otherwise the wait would end at once on what an earlier
        // read had left.
        data->m_pProperties.reset();
        // Called directly rather than through the tree's selection, so it also works for an
        // archive that is selected already.
        view->OnSelectItem(archive, false);
        return RunLoopUntil([data] { return data->m_pProperties != nullptr; }, 30000);
    }

    // Whether the archive file is protected and opens with the password.
    static bool Opens(const std::filesystem::path& path, const char* password)
    {
        CVDBArchive archive;
        archive.SetFileName(path.string());
        // The order matters: the content is loaded, then the archive is asked whether it needs a
        // password, and only then is one tried. An unprotected archive gives false whatever the
        // password.
        const bool opens =
            archive.Load(nullptr, CVDBArchive::eModeContent) && archive.NeedPassword() && archive.Approve(password);
        archive.Close(true);
        return opens;
    }

    std::filesystem::path watched;
    std::filesystem::path media;
    HTREEITEM watchedItem = nullptr;
    HTREEITEM mediaItem = nullptr;
};

TEST_F(ArchivesViewFilterWindowTest, ContextMenuFollowsTheItem)
{
    ShowTwoFolders();
    const std::wstring watchedText = watched.wstring();
    const std::wstring mediaText = media.wstring();
    // For each item, the ids that must not be in its menu and the exact texts of those that depend
    // on it. The texts include the ampersand of the access key and the shortcut behind the tab.
    const struct
    {
        const char* name;
        HTREEITEM item;
        std::set<UINT> absent;
        std::map<UINT, std::wstring> texts;
    } cases[] = {
        {"watched folder",
         watchedItem,
         {Filter::ID_REMOVE_FROM_VIEW, Filter::ID_CUT, Filter::ID_COPY, Filter::ID_RENAME, Filter::ID_DELETE,
          Filter::ID_PROPERTIES, Filter::ID_OPEN, Filter::ID_RESET_PASSWORD},
         {{Filter::ID_TOGGLE_WATCHED, L"Remove '" + watchedText + L"' from &watched folders\tCtrl+W"},
          {Filter::ID_SEARCH_IN, L"&Search in archives in folder '" + watchedText + L"'\tCtrl+S / F3"}}},
        {"folder of a displayed archive",
         mediaItem,
         {Filter::ID_CUT, Filter::ID_RENAME},
         {{Filter::ID_REMOVE_FROM_VIEW, L"R&emove '" + mediaText + L"' and all its archives from view\tCtrl+E"},
          {Filter::ID_TOGGLE_WATCHED, L"Add '" + mediaText + L"' to &watched folders\tCtrl+W"}}},
        {"archive in a watched folder",
         Archive(watched / "InWatched.kza"),
         {Filter::ID_REMOVE_FROM_VIEW, Filter::ID_TOGGLE_WATCHED},
         {{Filter::ID_SEARCH_IN, L"&Search in archive 'InWatched.kza'\tCtrl+S / F3"}}},
        {"displayed archive",
         Archive(media / "Alone.kza"),
         {Filter::ID_TOGGLE_WATCHED},
         {{Filter::ID_REMOVE_FROM_VIEW, L"R&emove archive from this view\tCtrl+E"}}},
        {"empty space",
         nullptr,
         {Filter::ID_SEARCH_IN, Filter::ID_CUT, Filter::ID_COPY, Filter::ID_DELETE, Filter::ID_RENAME,
          Filter::ID_PROPERTIES, Filter::ID_OPEN_FOLDER, Filter::ID_TOGGLE_WATCHED, Filter::ID_REMOVE_FROM_VIEW},
         {}},
    };
    for (const auto& c : cases) {
        const std::map<UINT, SEntry> entries = MenuFor(c.item);
        // A command that does not fit the item has to be missing altogether; a grayed entry would
        // fail here.
        for (UINT id : c.absent)
            EXPECT_EQ(entries.count(id), 0u) << c.name << " has " << id;
        for (const auto& [id, text] : c.texts) {
            // Asserted, because at() below would throw for an id that is not there.
            ASSERT_EQ(entries.count(id), 1u) << c.name << " lacks " << id;
            EXPECT_EQ(entries.at(id).text, text) << c.name;
        }
        // Always there; the current sort order is checked and grayed.
        for (UINT id : {Filter::ID_NEW_ARCHIVE, Filter::ID_ADD_ARCHIVE, Filter::ID_SEARCH_ALL,
                        Filter::ID_APPLY_PASSWORD, Filter::ID_ADD_WATCHED_FOLDER, Filter::ID_PREFERENCES})
            EXPECT_EQ(entries.count(id), 1u) << c.name << " lacks " << id;
        EXPECT_TRUE(entries.at(Filter::ID_SORT_NAME).checked && entries.at(Filter::ID_SORT_NAME).grayed) << c.name;
        // The sort order with the next id is not the current one, so it can be chosen.
        EXPECT_FALSE(entries.at(Filter::ID_SORT_NAME + 1).grayed) << c.name;
        // The searches and the property sheets are offered wherever they are shown.
        for (UINT id : {Filter::ID_SEARCH_ALL, Filter::ID_SEARCH_IN, Filter::ID_PROPERTIES})
            if (entries.count(id) != 0) {
                EXPECT_FALSE(entries.at(id).grayed) << c.name << " grays " << id;
            }
    }
}

TEST_F(ArchivesViewFilterWindowTest, RepeatedProgressTextsGrowDots)
{
    // The first two calls give the plain text, the next three add one, two and three dots, and the
    // sixth starts over without any.
    const std::vector<std::wstring> expected{L"T", L"T", L"T.", L"T..", L"T...", L"T"};
    // The function is static and remembers the last text between calls, so a different text first
    // makes the sequence independent of earlier tests.
    CVArchivesViewFilter::BuildProgressText(L"other");
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(CVArchivesViewFilter::BuildProgressText(L"T"), expected[i]) << i;
    // A new text starts without dots, wherever the previous one had got to.
    EXPECT_EQ(CVArchivesViewFilter::BuildProgressText(L"U"), L"U");
}

TEST_F(ArchivesViewFilterWindowTest, SelectingAnArchiveReadsItsHeaderAndItsFolders)
{
    ShowTwoFolders();
    HTREEITEM archive = Archive(media / "Alone.kza");
    Tree().SelectItem(archive);
    EXPECT_EQ(view->GetCurrentArchiveItem(), archive);
    auto* data = static_cast<CItemDataArchive*>(view->GetItemData(archive));
    // Selecting only starts the read; the properties arrive with a later message.
    ASSERT_TRUE(RunLoopUntil([data] { return data->m_pProperties != nullptr; }, 20000));
    EXPECT_FALSE(data->m_pProperties->m_bNeedsPassword);
    // The selection is remembered for the next fill.
    EXPECT_EQ(
        CRegistryUtilityCU(SArchivesViewSettings::GetKey()).GetString(L"LastSelectedArchive", L"", false, false, false),
        (media / "Alone.kza").wstring());

    // Expanding the folder view lists the archive's folders in the tree only.
    HTREEITEM folderView = ViewItem(archive, eKindFolderView);
    ASSERT_NE(folderView, nullptr);
    // The archive is opened first, so that its folder view is visible when it is expanded in turn.
    Tree().Expand(archive, TVE_EXPAND);
    Tree().Expand(folderView, TVE_EXPAND);
    // Expanding is not selecting: no view of the archive may have become the current one.
    EXPECT_EQ(view->GetCurrentViewItem(), nullptr);
    // The flag tells that the folders have been read, which the child items alone would not show
    // for an archive without folders.
    ASSERT_TRUE(RunLoopUntil(
        [&] { return static_cast<CItemDataBase2*>(view->GetItemData(folderView))->m_bChildrenRead; }, 20000));
    EXPECT_EQ(ChildTexts(folderView), (std::vector<std::wstring>{L"Scenes"}));
    EXPECT_EQ(Image(archive), CVArchivesViewFilter::kImageArchiveLoaded);
}

TEST_F(ArchivesViewFilterWindowTest, LoadResultsShowTheArchiveState)
{
    ShowTwoFolders();
    HTREEITEM archive = Archive(media / "Alone.kza");
    const SFilePathParts path(media.wstring(), L"Alone.kza", true);
    // A damaged archive loses its children and its expand button. One that is not found or denied
    // loses the children and is collapsed but keeps the button, so it can be expanded again. A
    // stopped or finished load leaves both in place.
    const struct
    {
        const char* name;
        std::uint32_t result;
        UINT overlay;
        bool button;
        bool children;
    } cases[] = {
        {"damaged", 1, CVArchivesViewFilter::kOverlayDamaged, false, false},
        {"not found", 4, CVArchivesViewFilter::kOverlayReadOnly, true, false},
        {"denied", 3, CVArchivesViewFilter::kOverlayReadOnly, true, false},
        {"stopped", 2, 0, true, true},
        {"loaded", 0, 0, true, true},
    };
    for (const auto& c : cases) {
        // The case before may have taken away the button, the children and the expansion, so all
        // three are restored before the next result arrives.
        view->SetItemChildrenButton(archive, true);
        ViewItem(archive, eKindFolderView);
        Tree().Expand(archive, TVE_EXPAND);
        view->HandleArchiveMessage(new CVJobMessageArchiveLoadAllFinished(3, path, nullptr, c.result));
        EXPECT_EQ(view->GetItemOverlay(archive), c.overlay) << c.name;
        EXPECT_EQ(Tree().ItemHasChildren(archive) != FALSE, c.button) << c.name;
        EXPECT_EQ(Tree().GetChildItem(archive) != nullptr, c.children) << c.name;
        if (c.result == 3 || c.result == 4) {
            EXPECT_FALSE(Tree().GetItemState(archive, TVIS_EXPANDED) & TVIS_EXPANDED) << c.name;
        }
    }
    // This holds because the loaded result comes last in the table; the order of the cases matters
    // here.
    EXPECT_EQ(Image(archive), CVArchivesViewFilter::kImageArchiveLoaded);

    // A header of a protected archive shows the password image and is kept.
    Tree().SelectItem(archive);
    auto* header = new CVJobMessageArchiveGotHeader(3, path, nullptr);
    header->m_Properties.m_bNeedsPassword = true;
    view->HandleArchiveMessage(header);
    // The image changes from the plain loaded one to the one with a password, though no file was
    // read for it.
    EXPECT_EQ(Image(archive), CVArchivesViewFilter::kImageArchiveLoadedPwd);
    ASSERT_NE(view->GetArchivePropertiesOf(archive), nullptr);
    EXPECT_TRUE(view->GetArchivePropertiesOf(archive)->m_bNeedsPassword);
    // A header of another archive changes nothing here.
    auto* other =
        new CVJobMessageArchiveGotHeader(3, SFilePathParts(watched.wstring(), L"InWatched.kza", true), nullptr);
    view->HandleArchiveMessage(other);
    // That archive is in the tree but is not the selected one, so its header is not even kept with
    // its own item.
    EXPECT_EQ(view->GetArchivePropertiesOf(Archive(watched / "InWatched.kza")), nullptr);
}

TEST_F(ArchivesViewFilterWindowTest, ArchivesAppearAndGoInAWatchedFolderWhileShown)
{
    ShowTwoFolders();
    const std::filesystem::path added = watched / "Added.kza";
    WriteArchive(added);
    // Nothing refills the tree in between; the watched folder's change has to reach it by itself
    // through the message loop.
    ASSERT_TRUE(RunLoopUntil([&] { return Archive(added) != nullptr; }, 10000));
    // The items show the names without the extension, in alphabetical order.
    EXPECT_EQ(ChildTexts(watchedItem), (std::vector<std::wstring>{L"Added", L"InWatched"}));

    std::filesystem::remove(added);
    ASSERT_TRUE(RunLoopUntil([&] { return Archive(added) == nullptr; }, 10000));
    EXPECT_EQ(ChildTexts(watchedItem), (std::vector<std::wstring>{L"InWatched"}));

    // A file of a folder that is not watched comes back only when it was displayed.
    const std::filesystem::path stranger = media / "Stranger.kza";
    WriteArchive(stranger);
    // The media folder is not watched, so the test reports the change itself. The new archive was
    // never remembered and stays out.
    view->OnFoundArchiveChanged(media.wstring());
    EXPECT_EQ(Archive(stranger), nullptr);
    std::filesystem::remove(media / "Alone.kza");
    view->OnFoundArchiveChanged(media.wstring());
    // Its last archive is gone, so the folder item goes with it, and the remembered entry below as
    // well.
    EXPECT_EQ(view->FindFolderItem(media.wstring()), nullptr);
    EXPECT_FALSE(
        CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + (media / "Alone.kza").wstring()).ExistsKey());
}

TEST_F(ArchivesViewFilterWindowTest, ALoadsProgressLineEndsWithItsJob)
{
    // The flag is static and shared by the whole test run. It is set just around the creation of
    // the window and reset at once, so later windows come without bars.
    CTestArchivesBars::s_withBars = true;
    ShowTwoFolders();
    CTestArchivesBars::s_withBars = false;
    HTREEITEM archive = Archive(media / "Alone.kza");
    ASSERT_TRUE(ReadHeader(archive));
    CFMFCStatusBar* bar = frame->GetContentStatusBar();
    ASSERT_NE(bar, nullptr);
    // The header's own load may still post its progress after the header is read.
    ASSERT_TRUE(RunLoopUntil([bar] { return std::wstring(bar->GetPaneText(0)).find(L"Loading") == std::wstring::npos; },
                             30000));
    const SFilePathParts path(media.wstring(), L"Alone.kza", true);
    const SFilePathParts other(watched.wstring(), L"InWatched.kza", true);
    // The text shown before the progress line is kept, because the finished job has to bring
    // exactly this text back.
    const std::wstring count(bar->GetPaneText(0));
    EXPECT_EQ(count, L"0 objects");
    // A load to the header's level posts progress but no load result.
    view->HandleArchiveMessage(new CVJobMessageArchiveOnNotify(3, path, nullptr, "Progressing", 0));
    EXPECT_EQ(std::wstring(bar->GetPaneText(0)), L" - Object: Progressing");
    // Posted as the jobs post it, through its finished-message side.
    const auto finished = [](const SFilePathParts& archive) -> CVJobMessage* {
        // The pointer is converted to the finished side first and from there to the common base.
        // The handler gets it by that route and still has to recognize whose archive it belongs
        // to.
        CVJobMessageFinished* message = new CVJobMessageArchiveFinished(3, archive, nullptr);
        return message;
    };
    // A job of another archive has ended, so the progress line of this one must stay.
    view->HandleArchiveMessage(finished(other));
    EXPECT_EQ(std::wstring(bar->GetPaneText(0)), L" - Object: Progressing");
    view->HandleArchiveMessage(finished(path));
    EXPECT_EQ(std::wstring(bar->GetPaneText(0)), count);
}

TEST_F(ArchivesViewFilterWindowTest, TheArchivesTypesFillTheTypeComboOncePerSelection)
{
    CTestArchivesBars::s_withBars = true;
    ShowTwoFolders();
    CTestArchivesBars::s_withBars = false;
    CVArchivesToolBarObjectTypesAndViewType* toolBar = frame->GetObjectTypeToolBar();
    ASSERT_NE(toolBar, nullptr);
    CVToolBarComboBoxButtonObjectTypes* combo = toolBar->GetObjectTypeComboButton();
    ASSERT_NE(combo, nullptr);
    // The combo's texts in the order shown, read anew on each call.
    const auto entries = [combo] {
        std::vector<std::wstring> texts;
        for (int i = 0; i < static_cast<int>(combo->GetCount()); ++i)
            texts.emplace_back(combo->GetItem(i));
        return texts;
    };
    const SFilePathParts path(media.wstring(), L"Alone.kza", true);
    // Delivers a type map as if a job of the displayed archive had read it. It is handled on the
    // spot, so the combo can be checked right after without waiting.
    const auto typeMap = [&](std::map<std::uint16_t, std::string> types) {
        auto* message = new CVJobMessageArchiveGotFileTypeMap(3, path, nullptr);
        message->m_mapFileTypes = std::move(types);
        view->HandleArchiveMessage(message);
    };
    HTREEITEM archive = Archive(media / "Alone.kza");
    view->OnSelectItem(archive, false);
    // Selecting empties the combo; no types have been delivered yet.
    EXPECT_TRUE(entries().empty());
    typeMap({{3, "Scene"}, {5, "Audio"}});
    // ALL comes first and the rest follows by name: Audio with the number 5 stands before Scene
    // with 3.
    EXPECT_EQ(entries(), (std::vector<std::wstring>{L"ALL", L"Audio", L"Scene"}));
    // The same archive's types again change nothing.
    typeMap({{7, "Video"}});
    EXPECT_EQ(entries(), (std::vector<std::wstring>{L"ALL", L"Audio", L"Scene"}));
    // Selecting the archive again empties the combo until its types are read.
    view->OnSelectItem(archive, false);
    EXPECT_TRUE(entries().empty());
    typeMap({{7, "Video"}});
    EXPECT_EQ(entries(), (std::vector<std::wstring>{L"ALL", L"Video"}));
}

TEST_F(ArchivesViewFilterWindowTest, RenamingEditsTheNameWithoutItsAppendix)
{
    // Items show their size.
    ASSERT_TRUE(SArchivesViewSettings::WriteDisplayAppendix(1));
    ShowTwoFolders();
    HTREEITEM archive = Archive(media / "Alone.kza");
    const std::wstring full = Tree().GetItemText(archive);
    // Without an appendix in the text the checks below would hold for any implementation, so its
    // presence is made sure of first.
    ASSERT_NE(full, L"Alone");
    ASSERT_TRUE(Tree().EditLabel(archive));
    // The label editor is a line edit that exists as a child of the tree only while a label is
    // being edited.
    auto* editor = Tree().GetView()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Alone"));
    // TRUE cancels the edit, as in the Win32 tree control, so the old text with its appendix has
    // to return.
    ASSERT_TRUE(Tree().EndEditLabelNow(TRUE));
    EXPECT_FALSE(Tree().IsEditing());
    EXPECT_EQ(Tree().GetItemText(archive), full);
}

TEST_F(ArchivesViewFilterWindowTest, ApplyPasswordAsksTheCurrentOneOfProtectedArchives)
{
    ShowTwoFolders();
    HTREEITEM archive = Archive(media / "Alone.kza");
    CVArchivesView* content = frame->GetContentView();
    ASSERT_NE(content, nullptr);
    const std::wstring path = (media / "Alone.kza").wstring();

    // The test view answers the password prompt from static members, which outlive a single test.
    // The list notes for each prompt whether it asked for the current password too.
    CTestFilterView::s_asked.clear();
    CTestFilterView::s_cancel = true;
    view->ApplyPassword(archive);
    // A cancelled prompt must store nothing.
    EXPECT_FALSE(content->HasArchivePassword(path));

    CTestFilterView::s_cancel = false;
    CTestFilterView::s_new = L"secret";
    view->ApplyPassword(archive);
    CVPWD stored;
    ASSERT_TRUE(content->GetArchivePassword(path, stored));
    EXPECT_EQ(stored.Unscrambled(), "secret");
    // The password job protects the file: the header read after it says so.
    auto* data = static_cast<CItemDataArchive*>(view->GetItemData(archive));
    // The stored password says nothing about the file. Jobs of an archive run in order, so a
    // header read now comes from after the change.
    ASSERT_TRUE(ReadHeader(archive));
    EXPECT_TRUE(data->m_pProperties->m_bNeedsPassword);

    // Protected now: the next change asks for the current password.
    CTestFilterView::s_current = L"secret";
    CTestFilterView::s_new = L"other";
    // This time the item is a view below the archive; the password still has to go to the archive
    // above it.
    view->ApplyPassword(ViewItem(archive, eKindContentView));
    // One entry per prompt: the cancelled one and the first password ask for no current one, the
    // third does, since the header read in between reported the protection.
    EXPECT_EQ(CTestFilterView::s_asked, (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(content->GetArchivePassword(path, stored));
    EXPECT_EQ(stored.Unscrambled(), "other");
    // The job approved the current password and changed it.
    ASSERT_TRUE(ReadHeader(archive));
    // The archive jobs are ended before the file is opened directly, past the interface.
    CVArchivesInterface::GetInstance()->Shutdown();
    EXPECT_TRUE(Opens(media / "Alone.kza", "other"));
    EXPECT_FALSE(Opens(media / "Alone.kza", "secret"));
    // Nothing for an item outside an archive.
    view->ApplyPassword(mediaItem);
    // Still three prompts: a folder item does not even lead to a question.
    EXPECT_EQ(CTestFilterView::s_asked.size(), 3u);
}

TEST_F(ArchivesViewFilterWindowTest, SelectInArchiveOpensTheObjectsFolder)
{
    const std::filesystem::path folder = Folder("deep");
    ArchiveContent content;
    // Top lies at the root, Middle and Other lie in Top, and object 9 lies in Middle. Reaching it
    // takes two folder levels.
    content.model.paths.push_back(FolderRecord(CUUID(1), 1, "Top", CUUID()));
    content.model.paths.push_back(FolderRecord(CUUID(2), 1, "Middle", CUUID(1)));
    content.model.paths.push_back(FolderRecord(CUUID(3), 1, "Other", CUUID(1)));
    content.model.files.push_back(FileRecord(CUUID(9), 49, "shot.png", 10, CUUID(2)));
    ASSERT_TRUE(content.Write((folder / "Deep.kza").string()));
    Create();
    ASSERT_TRUE(view->RememberDisplayedArchive((folder / "Deep.kza").wstring()));
    view->FillTree();
    HTREEITEM archive = Archive(folder / "Deep.kza");
    ASSERT_NE(archive, nullptr);

    // Nothing of the archive has been read or expanded at this point, so the folders above the
    // object have to be read before one can be selected.
    view->SelectInArchive((folder / "Deep.kza").wstring(), CUUID(9), CUUID(2));
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            HTREEITEM selected = Tree().GetSelectedItem();
            return selected && Tree().GetItemText(selected) == L"Middle";
        },
        20000));
    HTREEITEM folderView = ViewItem(archive, eKindFolderView);
    EXPECT_EQ(ChildTexts(folderView), (std::vector<std::wstring>{L"Top"}));
    // The sibling Other is listed too: the way down reads whole levels, not just the folders on
    // the path.
    EXPECT_EQ(ChildTexts(Tree().GetChildItem(folderView)), (std::vector<std::wstring>{L"Middle", L"Other"}));

    // The object is selected in the list once its folder is listed.
    CVArchivesView* list = frame->GetContentView();
    ASSERT_NE(list, nullptr);
    // Gives an empty UUID while nothing is selected or the row is of another type, so the waiting
    // loops simply go on.
    const auto selectedUuid = [list] {
        const int index = list->GetList().GetNextItem(-1, LVNI_SELECTED);
        const auto* row =
            index < 0 ? nullptr
                      : dynamic_cast<const CRowFiles*>(list->GetList().GetRowAt(static_cast<std::uint64_t>(index)));
        return row ? row->GetUUID() : CUUID();
    };
    ASSERT_TRUE(RunLoopUntil([&] { return selectedUuid() == CUUID(9); }, 20000));
    // Asked again while the folder is listed, the list keeps its rows and selects the object.
    list->GetList().DeselectAllRows();
    ASSERT_FALSE(list->GetStoredRows().empty());
    // The address of the first row serves as proof. A list filled anew would hold newly made rows,
    // so the same pointer afterwards shows that the rows were kept.
    const CRowFiles* firstRow = list->GetStoredRows().front();
    view->SelectInArchive((folder / "Deep.kza").wstring(), CUUID(9), CUUID(2));
    ASSERT_TRUE(RunLoopUntil([&] { return selectedUuid() == CUUID(9); }, 20000));
    ASSERT_FALSE(list->GetStoredRows().empty());
    EXPECT_EQ(list->GetStoredRows().front(), firstRow);
}

TEST_F(ArchivesViewFilterWindowTest, ContextMenuOfAnUnreadArchiveWaitsForItsHeader)
{
    ShowTwoFolders();
    HTREEITEM archive = Archive(media / "Alone.kza");
    RECT rect{};
    ASSERT_TRUE(Tree().GetItemRect(archive, &rect, TRUE));
    // Two pixels inside the item's text, turned into screen coordinates because WM_CONTEXTMENU
    // carries those.
    POINT at{rect.left + 2, rect.top + 2};
    Tree().ClientToScreen(&at);

    std::map<std::wstring, bool> shown;
    bool opened = false;
    // Set up before the message is sent. It notes the entries as soon as the popup shows and
    // closes it, since nobody is there to do so.
    kez::ui::test::WhenPopupShows([&](QMenu* popup) {
        shown = kez::ui::test::PopupEntryStates(*popup);
        opened = true;
        popup->close();
    });
    ::SendMessageW(view->GetSafeHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Tree().GetSafeHwnd()),
                   MAKELPARAM(at.x, at.y));
    // No menu before the header is known.
    EXPECT_TRUE(view->IsMenuPending());
    EXPECT_FALSE(opened);
    // The header's arrival in the message loop is what opens the menu.
    ASSERT_TRUE(RunLoopUntil([&] { return opened; }, 20000));
    EXPECT_FALSE(view->IsMenuPending());
    EXPECT_NE(view->GetArchivePropertiesOf(archive), nullptr);
    // The text may come with or without its shortcut part, so either form counts, but the entry
    // has to be there exactly once.
    EXPECT_EQ(shown.count(L"R&emove archive from this view\tCtrl+E") + shown.count(L"R&emove archive from this view"),
              1u);
}

TEST_F(ArchivesViewFilterWindowTest, CreatedArchiveIsShownAndSelected)
{
    ShowTwoFolders();
    const struct
    {
        const char* name;
        std::filesystem::path path;
        bool remembered;
    } cases[] = {
        {"beside a displayed archive", media / "Created.kza", true},
        {"in a watched folder", watched / "InWatched.kza", false},
    };
    for (const auto& c : cases) {
        // The archive in the watched folder exists already, so just the other one is written.
        if (!std::filesystem::exists(c.path))
            WriteArchive(c.path);
        // The path travels as a pointer in the message. The message is sent, not posted, so it has
        // been handled when the next line looks for the item.
        auto* payload = new SFilePathParts(c.path.parent_path().wstring(), c.path.filename().wstring(), true);
        ::SendMessageW(view->GetSafeHwnd(), CVArchivesViewFilter::m_stcuiNewArchiveMessage,
                       reinterpret_cast<WPARAM>(payload), 0);
        HTREEITEM item = Archive(c.path);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(Tree().GetSelectedItem(), item) << c.name;
        // Beside a displayed archive the new one has to be remembered, or the next fill would miss
        // it. In a watched folder the folder itself brings it back.
        EXPECT_EQ(CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + c.path.wstring()).ExistsKey(),
                  c.remembered)
            << c.name;
    }
}

TEST_F(ArchivesViewFilterWindowTest, WatchedFolderRemovedWhileShown)
{
    // Runs once with missing folders kept in the tree and once with them dropped, each time with a
    // window of its own.
    for (const bool keepMissing : {true, false}) {
        const std::filesystem::path folder = Folder(keepMissing ? "kept" : "dropped");
        WriteArchive(folder / "Base.kza");
        SetWatchedFolders({folder.wstring()}, false, keepMissing);
        Create();
        view->FillTree();
        ASSERT_NE(view->FindFolderItem(folder.wstring()), nullptr);

        std::filesystem::remove_all(folder);
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                // Looked up again on each pass, because the item may be deleted while the loop
                // waits.
                HTREEITEM item = view->FindFolderItem(folder.wstring());
                return keepMissing ? item && Image(item) == CVArchivesViewFilter::kImageFolderMissing : !item;
            },
            10000))
            << keepMissing;
        // A kept folder is listed as missing, which is what lets it be noticed when it returns; a
        // dropped one is not watched for any more.
        EXPECT_EQ(view->GetMissingFolders().size(), keepMissing ? 1u : 0u);
        if (keepMissing) {
            EXPECT_TRUE(ChildTexts(view->FindFolderItem(folder.wstring())).empty());
            // Back again, it is found by the missing-folder timer.
            std::filesystem::create_directories(folder);
            WriteArchive(folder / "Again.kza");
            ASSERT_TRUE(RunLoopUntil([&] { return Archive(folder / "Again.kza") != nullptr; }, 10000));
        }
        // The window goes before the next round creates another, and the pointer is cleared so
        // that it does not outlive it.
        frame->DestroyWindow();
        frame = nullptr;
    }
}

TEST_F(ArchivesViewFilterWindowTest, MissingWatchedFolderIsShownOnceItExists)
{
    // Just a path so far; the folder is created only after the tree has shown it as missing.
    const std::filesystem::path later = dir / "later";
    SetWatchedFolders({later.wstring()}, false, true);
    Create();
    view->FillTree();
    HTREEITEM item = view->FindFolderItem(later.wstring());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Image(item), CVArchivesViewFilter::kImageFolderMissing);

    std::filesystem::create_directories(later);
    WriteArchive(later / "Found.kza");
    ASSERT_TRUE(RunLoopUntil([&] { return view->GetMissingFolders().empty(); }, 10000));
    // The item found earlier may have been replaced when the folder turned up, so it is looked up
    // afresh.
    item = view->FindFolderItem(later.wstring());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ChildTexts(item), (std::vector<std::wstring>{L"Found"}));
    EXPECT_EQ(view->GetItemOverlay(item), CVArchivesViewFilter::kOverlayWatched);
}

TEST_F(ArchivesViewFilterWindowTest, MovedArchiveLeavesItsFolderWithItsCompanion)
{
    ShowTwoFolders();
    const std::filesystem::path target = Folder("target");
    WriteArchive(target / "Keep.kza");
    ASSERT_TRUE(view->RememberDisplayedArchive((target / "Keep.kza").wstring()));
    // The tree was filled before the target's archive was remembered, so it is filled again to
    // have both folders in it.
    view->ClearTree();
    view->FillTree();
    // The companion carries the archive's full name, extension included, followed by its own
    // extension.
    WriteText(media / "Alone.kza.info", "notes");

    // The thread is given the view's window, so the tree learns of the move by message, and the
    // test has to run the loop for that.
    auto* thread = new CVThreadFileOperation(view->GetSafeHwnd(), SFilePathParts(media.wstring(), L"Alone.kza", true),
                                             SFilePathParts(target.wstring(), L"Alone.kza", true), false, true, nullptr,
                                             false, nullptr, false);
    ASSERT_TRUE(thread->Start(nullptr));
    ASSERT_TRUE(RunLoopUntil([&] { return Archive(target / "Alone.kza") != nullptr; }, 20000));
    // The moved archive was the only one in the folder, so its item disappears as well.
    EXPECT_EQ(view->FindFolderItem(media.wstring()), nullptr);
    EXPECT_TRUE(std::filesystem::exists(target / "Alone.kza.info"));
    EXPECT_FALSE(std::filesystem::exists(media / "Alone.kza.info"));
    // The remembered entry moves along with the file: it exists for the new path and no longer for
    // the old one.
    EXPECT_TRUE(
        CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + (target / "Alone.kza").wstring()).ExistsKey());
    EXPECT_FALSE(
        CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + (media / "Alone.kza").wstring()).ExistsKey());
}

} // namespace
} // namespace kez::test

namespace kez::test {
namespace {

// "Open in Windows explorer" starts the desktop's folder opener on the folder of the item,
// found on the path; a stand-in opener on a path of the test's own notes what it was given.
class ArchivesOpenFolderTest : public ArchivesViewFilterWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the folders below are made in the directory it
        // provides.
        ArchivesViewFilterWindowTest::SetUp();
        savedPath = qgetenv("PATH");
        bin = Folder("bin");
        opened = dir / "opened.txt";
    }
    void TearDown() override
    {
        // The path is an environment setting of the whole process, so it has to be put back for
        // the tests that follow.
        qputenv("PATH", savedPath);
        ArchivesViewFilterWindowTest::TearDown();
    }
    // Not part of SetUp, because one of the tests needs the folder without an opener in it.
    void InstallOpener()
    {
        const std::filesystem::path opener = bin / "xdg-open";
        // Each start appends one line with its arguments, so the file keeps the full sequence of
        // calls. The script gets by with what the shell has built in, since the path it runs with
        // leads to no other programs.
        WriteText(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + opened.string() + "'\n");
        // A script without execute permission could not be started.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    }
    std::string Opened() const
    {
        // While the opener has not run there is no file, and the result is an empty string.
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    QByteArray savedPath;
    std::filesystem::path bin;
    std::filesystem::path opened;
};

TEST_F(ArchivesOpenFolderTest, TheFileManagerShowsTheFolderOfTheItem)
{
    ASSERT_NO_FATAL_FAILURE(ShowTwoFolders());
    InstallOpener();
    // Replaces the path instead of extending it, so the desktop's own opener cannot be found and
    // started.
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    const struct
    {
        const char* what;
        HTREEITEM item;
        std::filesystem::path folder;
    } cases[] = {
        {"a watched folder", watchedItem, watched},
        {"an archive in it", Archive(watched / "InWatched.kza"), watched},
        {"the folder of a displayed archive", mediaItem, media},
        {"the displayed archive", Archive(media / "Alone.kza"), media},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.item, nullptr);
        // The expected text grows by one line per case, as the file does. After the second case it
        // holds the watched folder twice, once for the folder and once for the archive in it.
        expected += c.folder.string() + "\n";
        view->ExecuteCommand(Filter::ID_OPEN_FOLDER, c.item, false);
        // The opener is a process of its own and writes after the command has returned, hence the
        // wait.
        EXPECT_TRUE(RunLoopUntil([&] { return Opened() == expected; }, 10000)) << Opened();
    }
}

TEST_F(ArchivesOpenFolderTest, AnOpenerThatCannotStartIsNamed)
{
    ASSERT_NO_FATAL_FAILURE(ShowTwoFolders());
    // Answers the message boxes, which would otherwise wait for a user, and keeps their texts.
    MessageBoxResponder boxes;
    // No opener was installed, so this path leads to an empty folder and the start has to fail.
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    for (HTREEITEM item : {watchedItem, Archive(media / "Alone.kza")}) {
        const std::size_t before = boxes.Count();
        view->ExecuteCommand(Filter::ID_OPEN_FOLDER, item, false);
        // Exactly one more box per attempt, and at once: the failure is reported before the
        // command returns.
        ASSERT_EQ(boxes.Count(), before + 1);
        EXPECT_NE(boxes.Last().text.find(L"xdg-open"), std::wstring::npos) << boxes.Last().text;
    }
    // The last attempt was for the archive, and the message names its folder, which is what was to
    // be opened.
    EXPECT_NE(boxes.Last().text.find(media.wstring()), std::wstring::npos) << boxes.Last().text;
}

} // namespace
} // namespace kez::test
