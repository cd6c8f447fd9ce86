/*
 * Checks the archive tree from its single texts and settings up to a complete fill. The earlier
 * tests hand made-up file records straight to the view or to the settings and compare texts,
 * order, images, overlays and registry keys. The later ones write real files, set the watched
 * folders and let FillTree decide what appears. Tests that need the view call Create themselves,
 * and the folder-state test does so once for each of its cases.
 */
#include "ArchivesViewFilterFixture.h"

#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezarchive/KzaFile.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <sys/stat.h>

#include <unistd.h>

#include <set>

using namespace NVArchivesViewFilterTreeItems;

namespace kez::test {
namespace {

// What a folder-state case keeps open while the tree is filled.
std::shared_ptr<void> s_holder;

// Expected texts use the size texter itself, so the cases check where the size stands in an item's
// text and not how a number is formatted.
std::wstring SizeText(unsigned long bytes)
{
    std::wstring text;
    ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(text, bytes);
    return text;
}

TEST_F(ArchivesViewFilterTest, ItemTextsFollowTheAppendixBits)
{
    Create();
    // Bit 2 alone gives the written time as " (M: time)". The cases below cut off the five leading
    // characters and the closing bracket to get the bare time, hence substr(5, size - 6).
    const std::wstring written = CVArchivesViewFilter::BuildAppendix(File(L"x.kza", 2048), 2);
    // Bit 1 adds the size and bit 2 the written time, so 3 shows both, joined by a semicolon. Bit
    // 16 lies outside the four known ones and adds nothing. Only the last extension is removed:
    // "Shots.2024.kza" becomes "Shots.2024".
    const struct
    {
        const wchar_t* name;
        std::uint8_t appendix;
        std::wstring expected;
    } cases[] = {
        {L"Base.kza", 0, L"Base"},
        {L"Base.kza", 1, L"Base (" + SizeText(2048) + L")"},
        {L"Base.kza", 3, L"Base (" + SizeText(2048) + L"; M: " + written.substr(5, written.size() - 6) + L")"},
        {L"Base.kza", 16, L"Base"},
        {L"Shots.2024.kza", 0, L"Shots.2024"},
        {L"NoDot", 0, L"NoDot"},
        {L"", 0, L""},
    };
    EXPECT_NE(SizeText(2048).find(L" KB"), std::wstring::npos);
    // Guards the cut made for the expected text: with a prefix of another length, substr would
    // take the wrong part.
    EXPECT_EQ(written.substr(0, 5), L" (M: ");
    for (const auto& c : cases) {
        const CItemDataArchive data(File(c.name, 2048));
        EXPECT_EQ(view->BuildArchiveItemText(data, c.appendix), c.expected) << c.name << " " << int(c.appendix);
    }
    // The appendix of all four values keeps their order.
    const std::wstring all = CVArchivesViewFilter::BuildAppendix(File(L"x.kza", 2048), 15);
    // 15 is 1 + 2 + 4 + 8. The size comes first, so each of the other three is preceded by a
    // semicolon.
    const std::size_t m = all.find(L"; M: ");
    const std::size_t a = all.find(L"; A: ");
    const std::size_t c = all.find(L"; C: ");
    EXPECT_TRUE(m != std::wstring::npos && m < a && a < c) << all;
}

TEST_F(ArchivesViewFilterTest, SettingsOutOfRangeReadAsDefaults)
{
    // Orders 1 to 5 and appendix values 0 to 15 are accepted. Orders 0 and 6 fall back to 1,
    // appendix values 16 and -1 to 0, and a word that is not understood reads as false. Each value
    // is judged alone: order 3 survives next to the rejected appendix -1.
    const struct
    {
        int order;
        int appendix;
        const wchar_t* descending;
        std::uint32_t expectedOrder;
        std::uint8_t expectedAppendix;
        bool expectedDescending;
    } cases[] = {
        {0, 16, L"yes", 1, 0, true},
        {6, 15, L"false", 1, 15, false},
        {3, -1, L"maybe", 3, 0, false},
        {5, 4, L"1", 5, 4, true},
    };
    for (const auto& c : cases) {
        CRegistryUtilityCU key(SArchivesViewSettings::GetKey());
        // Each row overwrites all three values and loads them into new settings, so nothing
        // carries over from the row before.
        ASSERT_TRUE(key.WriteInt(L"SortOrder", c.order, false, false));
        ASSERT_TRUE(key.WriteInt(L"DisplayAppendix", c.appendix, false, false));
        ASSERT_TRUE(key.WriteString(L"SortDescending", c.descending, false, false));
        SArchivesViewSettings settings;
        settings.Load();
        EXPECT_EQ(settings.m_uiSortOrder, c.expectedOrder) << c.order;
        EXPECT_EQ(settings.m_ucDisplayAppendix, c.expectedAppendix) << c.appendix;
        EXPECT_EQ(settings.m_bSortDescending, c.expectedDescending) << c.descending;
    }
}

TEST_F(ArchivesViewFilterTest, ArchivesSortByTheChosenKeyWithNamesBreakingTies)
{
    // b is larger and newer; a and c are of equal size and time.
    const CFileFound a = File(L"a.kza", 100, 10);
    // The capital B shows that names compare without regard to case: by character code B (66)
    // would come before a (97), but it is expected between a and c.
    const CFileFound b = File(L"B.kza", 200, 20);
    const CFileFound c = File(L"c.kza", 100, 10);
    // Order 1 is by name and 2 by size, while 3 to 5 use the times. Descending turns the chosen
    // key round but not the tie-break: by size descending, B (200) leads and the equal a and c
    // still follow as a, c. Only when the name is the key itself do the names run backwards.
    const struct
    {
        std::uint32_t order;
        bool descending;
        std::vector<std::wstring> expected;
    } cases[] = {
        {1, false, {L"a.kza", L"B.kza", L"c.kza"}}, {1, true, {L"c.kza", L"B.kza", L"a.kza"}},
        {2, false, {L"a.kza", L"c.kza", L"B.kza"}}, {2, true, {L"B.kza", L"a.kza", L"c.kza"}},
        {3, true, {L"B.kza", L"a.kza", L"c.kza"}},  {4, false, {L"a.kza", L"c.kza", L"B.kza"}},
        {5, true, {L"B.kza", L"a.kza", L"c.kza"}},
    };
    for (const auto& k : cases) {
        SArchivesViewSettings settings;
        settings.m_uiSortOrder = k.order;
        settings.m_bSortDescending = k.descending;
        std::vector<CFileFound> files{c, b, a};
        // std::sort does not keep equal elements in their given order, so the result is definite
        // only because Compare settles ties by name.
        std::sort(files.begin(), files.end(),
                  [&settings](const CFileFound& x, const CFileFound& y) { return settings.Compare(x, y) < 0; });
        std::vector<std::wstring> names;
        for (const CFileFound& file : files)
            names.push_back(file.m_strName);
        EXPECT_EQ(names, k.expected) << k.order << (k.descending ? " descending" : "");
    }
}

TEST_F(ArchivesViewFilterTest, InsertedAndResortedItemsKeepTheSortOrder)
{
    Create();
    HTREEITEM folder = view->InsertFolderItem(L"/data", false, false);
    ASSERT_NE(folder, nullptr);
    // Inserted in neither name nor size order. By size they must become k (50), b (100), a and x
    // (both 200, so by name), m (300).
    for (const auto& [name, size] : std::vector<std::pair<std::wstring, int>>{
             {L"m.kza", 300}, {L"b.kza", 100}, {L"x.kza", 200}, {L"a.kza", 200}, {L"k.kza", 50}})
        ASSERT_NE(view->InsertOrUpdateArchiveItem(folder, File(name, size), L"/data", true, false), nullptr);
    EXPECT_EQ(ChildTexts(folder), (std::vector<std::wstring>{L"a", L"b", L"k", L"m", L"x"}));

    ASSERT_TRUE(view->ChangeSortOrder(2));
    // Choosing the size order also switches the size appendix on, so item texts now end in a size.
    EXPECT_EQ(view->GetSettings().m_ucDisplayAppendix, 1);
    std::vector<std::wstring> bySize;
    for (const std::wstring& text : ChildTexts(folder))
        bySize.push_back(text.substr(0, 1));
    EXPECT_EQ(bySize, (std::vector<std::wstring>{L"k", L"b", L"a", L"x", L"m"}));
    // The current order cannot be chosen again.
    EXPECT_FALSE(view->ChangeSortOrder(2));
    // A new item goes to its place in the new order.
    view->InsertOrUpdateArchiveItem(folder, File(L"c.kza", 150), L"/data", true, false);
    // 150 falls between b (100) and a (200), so the new item lands at index 2.
    EXPECT_EQ(ChildTexts(folder)[2].substr(0, 1), L"c");
}

TEST_F(ArchivesViewFilterTest, SortBySizeReplacesTheAppendixAndNameKeepsIt)
{
    Create();
    // The argument is a single bit, and toggling 2 and then 4 from nothing gives 6.
    ASSERT_TRUE(view->ToggleDisplayAppendix(2));
    ASSERT_TRUE(view->ToggleDisplayAppendix(4));
    EXPECT_EQ(view->GetSettings().m_ucDisplayAppendix, 6);
    // The appendix is replaced and not added to: 6 becomes 1, not 7. Going back to the name order
    // then leaves that 1 alone.
    ASSERT_TRUE(view->ChangeSortOrder(2));
    EXPECT_EQ(view->GetSettings().m_ucDisplayAppendix, 1);
    ASSERT_TRUE(view->ChangeSortOrder(1));
    EXPECT_EQ(view->GetSettings().m_ucDisplayAppendix, 1);
    // What the commands changed is read back by the next view.
    SArchivesViewSettings settings;
    settings.Load();
    EXPECT_EQ(settings.m_uiSortOrder, 1u);
    EXPECT_EQ(settings.m_ucDisplayAppendix, 1);
}

TEST_F(ArchivesViewFilterTest, DisplayedArchivesAndCollapsedFoldersPersistAsKeys)
{
    Create();
    // True means the path was newly added; the second call finds it already there and returns
    // false.
    EXPECT_TRUE(view->RememberDisplayedArchive(L"/media/Base.kza"));
    EXPECT_FALSE(view->RememberDisplayedArchive(L"/media/Base.kza"));
    EXPECT_TRUE(view->RememberDisplayedArchive(L"/other/Shots.kza"));
    EXPECT_TRUE(CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + L"/media/Base.kza").ExistsKey());

    // Each subkey's name is a whole path, so the slashes inside it do not make nested keys.
    std::vector<std::wstring> names;
    ASSERT_TRUE(CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey()).GetSubKeys(names, false, false));
    EXPECT_EQ(std::set<std::wstring>(names.begin(), names.end()),
              (std::set<std::wstring>{L"/media/Base.kza", L"/other/Shots.kza"}));

    std::set<SFilePathParts, SFilePathPartsOrder> inMedia;
    view->GetDisplayedArchivesIn(L"/media", inMedia);
    // Stops the test here when the set is empty, since begin() is dereferenced next.
    ASSERT_EQ(inMedia.size(), 1u);
    EXPECT_EQ(inMedia.begin()->m_Name, L"Base");
    view->GetDisplayedArchivesIn(L"", inMedia);
    EXPECT_EQ(inMedia.size(), 2u);

    // True only if the path was remembered; the registry key goes with the entry.
    EXPECT_TRUE(view->ForgetDisplayedArchive(L"/media/Base.kza"));
    EXPECT_FALSE(view->ForgetDisplayedArchive(L"/media/Base.kza"));
    EXPECT_FALSE(CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + L"/media/Base.kza").ExistsKey());

    // A backslash separates levels in a registry path, so it cannot stay inside a key's name and
    // is turned into a slash.
    EXPECT_EQ(CVArchivesViewFilter::PathToKeyName(L"a\\b/c"), L"a/b/c");
    EXPECT_EQ(CVArchivesViewFilter::KeyNameToPath(L"/a/b"), L"/a/b");

    EXPECT_TRUE(view->MarkFolderCollapsed(L"/media"));
    EXPECT_TRUE(view->MarkFolderCollapsed(L"/gone"));
    EXPECT_TRUE(view->IsFolderCollapsed(L"/media"));
    // Marks of folders missing from the given list are removed. The comparison ignores case, so
    // "/MEDIA" keeps the mark of "/media" while "/gone" loses its own.
    view->RemoveStaleCollapsedMarks({L"/MEDIA"});
    EXPECT_TRUE(view->IsFolderCollapsed(L"/media"));
    EXPECT_FALSE(view->IsFolderCollapsed(L"/gone"));
    EXPECT_TRUE(view->UnmarkFolderCollapsed(L"/media"));
    EXPECT_FALSE(view->IsFolderCollapsed(L"/media"));
}

TEST_F(ArchivesViewFilterTest, FolderItemsAreInsertedOnceAndSelectedWhenPending)
{
    Create();
    // Inserted before "/a" on purpose: the root items must come out sorted and not in order of
    // insertion.
    HTREEITEM missing = view->InsertFolderItem(L"/b", true, true);
    HTREEITEM present = view->InsertFolderItem(L"/a", false, false);
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(present, nullptr);
    // A folder that already has an item yields null and not the existing item, which
    // FindFolderItem returns.
    EXPECT_EQ(view->InsertFolderItem(L"/a", false, false), nullptr);
    EXPECT_EQ(RootTexts(), (std::vector<std::wstring>{L"/a", L"/b"}));
    EXPECT_EQ(Image(missing), CVArchivesViewFilter::kImageFolderMissing);
    EXPECT_EQ(Image(present), CVArchivesViewFilter::kImageFolder);
    EXPECT_EQ(view->GetItemOverlay(missing), CVArchivesViewFilter::kOverlayWatched);
    EXPECT_EQ(view->GetItemOverlay(present), 0u);
    EXPECT_EQ(view->FindFolderItem(L"/a"), present);
    // Folder lookup is exact about case, unlike the cleaning up of collapsed marks.
    EXPECT_EQ(view->FindFolderItem(L"/A"), nullptr);
    EXPECT_TRUE(view->IsInWatchedFolder(L"/b"));
    EXPECT_FALSE(view->IsInWatchedFolder(L"/a"));
}

TEST_F(ArchivesViewFilterTest, ArchiveItemsCarryTheirViewsAndLookups)
{
    Create();
    HTREEITEM folder = view->InsertFolderItem(L"/media", false, false);
    CFileFound readOnly = File(L"Locked.kza");
    // No file exists on disk here; the overlay follows from the attribute in the record alone.
    readOnly.m_uiAttributes = CFileFound::kAttributeReadOnly;
    HTREEITEM full = view->InsertOrUpdateArchiveItem(folder, readOnly, L"/media", true, false);
    HTREEITEM empty =
        view->InsertOrUpdateArchiveItem(folder, File(L"Empty.kza", kEmptyArchiveSize), L"/media", true, false);
    ASSERT_TRUE(full && empty);
    EXPECT_EQ(Image(full), CVArchivesViewFilter::kImageArchive);
    EXPECT_EQ(view->GetItemOverlay(full), CVArchivesViewFilter::kOverlayReadOnly);
    EXPECT_TRUE(Tree().ItemHasChildren(folder));

    HTREEITEM folderView = nullptr;
    // The last argument receives the folder view's item, which the lookups below start from. With
    // true as the second argument none of the three views gets an expand button.
    ASSERT_TRUE(view->InsertArchiveViewItems(empty, true, &folderView));
    EXPECT_EQ(ChildTexts(empty), (std::vector<std::wstring>{L"Content view", L"Entry point view", L"Folder view"}));
    for (HTREEITEM child = Tree().GetChildItem(empty); child; child = Tree().GetNextSiblingItem(child))
        EXPECT_FALSE(Tree().ItemHasChildren(child)) << Tree().GetItemText(child);
    // The output pointer may be null. With false as the second argument the second child, the
    // entry point view, does get a button.
    ASSERT_TRUE(view->InsertArchiveViewItems(full, false, nullptr));
    EXPECT_TRUE(Tree().ItemHasChildren(Tree().GetNextSiblingItem(Tree().GetChildItem(full))));

    SFilePathParts path;
    std::wstring fileName;
    // Any item at or below an archive leads to that archive's path. The folder above it belongs to
    // no single archive, so the call for it returns false.
    ASSERT_TRUE(view->GetArchivePathOf(folderView, &path, &fileName));
    EXPECT_EQ(path.GetFullPath(), L"/media/Empty.kza");
    EXPECT_EQ(fileName, L"Empty.kza");
    EXPECT_FALSE(view->GetArchivePathOf(folder, &path, nullptr));
    // From the folder view one step up is the archive and two steps up is the root folder.
    EXPECT_EQ(view->GetArchiveItemOf(folderView), empty);
    EXPECT_EQ(view->GetRootItemOf(folderView), folder);
    EXPECT_EQ(view->FindArchiveItem(SFilePathParts(L"/media", L"Empty.kza", true)), empty);
    EXPECT_TRUE(view->IsArchiveDisplayed(SFilePathParts(L"/media", L"Locked.kza", true)));
    // Archive names are matched with case, so "locked.kza" is not "Locked.kza".
    EXPECT_FALSE(view->IsArchiveDisplayed(SFilePathParts(L"/media", L"locked.kza", true)));
    EXPECT_EQ(view->GetArchivePropertiesOf(full), nullptr);
    // Starts out filled, so that the empty password afterwards shows the failed lookup cleared it
    // and did not just leave it alone.
    CVPWD password("x");
    EXPECT_FALSE(view->GetArchivePasswordOf(full, password));
    EXPECT_TRUE(password.IsEmpty());

    // Zeta goes in first, yet Alpha must be listed first, so these items are sorted by name as
    // well.
    CRowFiles second(0, CUUID(2), L"Zeta", CRowFiles::kTypeFolder, 0, false);
    CRowFiles first(0, CUUID(1), L"Alpha", CRowFiles::kTypeProject, 0, false);
    HTREEITEM zeta = view->InsertArchiveFolderItem(folderView, second, true);
    HTREEITEM alpha = view->InsertArchiveFolderItem(folderView, first, false);
    EXPECT_EQ(ChildTexts(folderView), (std::vector<std::wstring>{L"Alpha", L"Zeta"}));
    EXPECT_EQ(Image(zeta), CVArchivesViewFilter::kImageArchiveFolder);
    EXPECT_EQ(Image(alpha), CVArchivesViewFilter::kImageArchiveProject);
    // Selection goes by id. An id without an item, such as 3, returns false.
    EXPECT_TRUE(view->SelectFolderByUUID(folderView, CUUID(2)));
    EXPECT_EQ(Tree().GetSelectedItem(), zeta);
    EXPECT_FALSE(view->SelectFolderByUUID(folderView, CUUID(3)));
}

TEST_F(ArchivesViewFilterTest, ArchiveStatesSetOverlaysAndDropSubItems)
{
    Create();
    HTREEITEM folder = view->InsertFolderItem(L"/media", false, false);
    CFileFound readOnly = File(L"R.kza");
    readOnly.m_uiAttributes = CFileFound::kAttributeReadOnly;
    HTREEITEM plain = view->InsertOrUpdateArchiveItem(folder, File(L"P.kza"), L"/media", true, false);
    HTREEITEM locked = view->InsertOrUpdateArchiveItem(folder, readOnly, L"/media", true, false);
    // The first four rows reuse one item, so the fourth also shows that earlier overlays are taken
    // off again. Failed and inaccessible both drop the sub-items, but only failed removes the
    // button. With no state set, the read-only file falls back to the overlay of its attribute.
    const struct
    {
        const char* name;
        HTREEITEM item;
        bool loading, failed, inaccessible;
        UINT overlay;
        bool button;
    } cases[] = {
        {"loading", plain, true, false, false, CVArchivesViewFilter::kOverlayLoading, true},
        {"damaged", plain, false, true, false, CVArchivesViewFilter::kOverlayDamaged, false},
        {"inaccessible", plain, false, false, true, CVArchivesViewFilter::kOverlayReadOnly, true},
        {"plain", plain, false, false, false, 0, true},
        {"read-only", locked, false, false, false, CVArchivesViewFilter::kOverlayReadOnly, true},
    };
    for (const auto& c : cases) {
        // Restores what the row before may have removed, so there is a button and there are
        // sub-items to lose.
        view->SetItemChildrenButton(c.item, true);
        view->InsertArchiveViewItems(c.item, false);
        view->SetArchiveState(c.item, c.loading, c.failed, c.inaccessible, true);
        EXPECT_EQ(view->GetItemOverlay(c.item), c.overlay) << c.name;
        EXPECT_EQ(Tree().ItemHasChildren(c.item) != FALSE, c.button) << c.name;
        const bool dropped = c.failed || c.inaccessible;
        EXPECT_EQ(Tree().GetChildItem(c.item) == nullptr, dropped) << c.name;
        // Leaves the item empty, so the next row does not insert its views beside old ones.
        view->DeleteChildItems(c.item);
    }
}

TEST_F(ArchivesViewFilterTest, ChangedFilesRebuildTextsAndSubItems)
{
    Create();
    HTREEITEM folder = view->InsertFolderItem(L"/media", false, false);
    HTREEITEM item = view->InsertOrUpdateArchiveItem(folder, File(L"Base.kza", 1000, 10), L"/media", true, false);
    ASSERT_TRUE(view->InsertArchiveViewItems(item, false));
    // The third child, after the content view and the entry point view.
    HTREEITEM folderView = Tree().GetNextSiblingItem(Tree().GetNextSiblingItem(Tree().GetChildItem(item)));
    view->InsertArchiveFolderItem(folderView, CRowFiles(0, CUUID(5), L"Scenes", 1, 0, false), false);
    // This pointer is used again after each update below, which works because an update changes
    // the item's data in place and does not replace the object.
    auto* data = static_cast<CItemDataArchive*>(view->GetItemData(item));
    // Filled in by hand, so whether it is still there after an update tells if that update
    // discarded what had been read.
    data->m_pProperties = std::make_unique<SArchiveProperties>();

    // The same data changes nothing; a read-only bit only the overlay.
    EXPECT_EQ(view->InsertOrUpdateArchiveItem(folder, File(L"Base.kza", 1000, 10), L"/media", true, false), item);
    EXPECT_NE(data->m_pProperties, nullptr);
    CFileFound readOnly = File(L"Base.kza", 1000, 10);
    readOnly.m_uiAttributes = CFileFound::kAttributeReadOnly;
    view->InsertOrUpdateArchiveItem(folder, readOnly, L"/media", true, false);
    EXPECT_EQ(view->GetItemOverlay(item), CVArchivesViewFilter::kOverlayReadOnly);
    EXPECT_NE(data->m_pProperties, nullptr);
    // The sub-items survive as well, since size and times are unchanged.
    EXPECT_NE(Tree().GetChildItem(folderView), nullptr);

    // New content drops the header and the folders read from it.
    view->InsertOrUpdateArchiveItem(folder, File(L"Base.kza", kEmptyArchiveSize, 20), L"/media", true, false);
    EXPECT_EQ(data->m_pProperties, nullptr);
    EXPECT_EQ(data->m_i64Size, kEmptyArchiveSize);
    EXPECT_EQ(Tree().GetChildItem(folderView), nullptr);
    // The new size is that of an empty archive, so the folder view has nothing left to expand.
    EXPECT_FALSE(Tree().ItemHasChildren(folderView));
    EXPECT_EQ(Image(item), CVArchivesViewFilter::kImageArchive);
    // Still one item: the same name in the same folder is updated, not added a second time.
    EXPECT_EQ(ChildTexts(folder), (std::vector<std::wstring>{L"Base"}));
}

// What a watched folder may hold: only the regular archive files inside it are shown, and
// nothing stalls on a pipe or leaves the folder through a link.
TEST_F(ArchivesViewFilterTest, WatchedFolderStatesShowOnlyItsOwnArchives)
{
    // A genuine archive, so the link's row can only pass if the link is not followed, not because
    // its target was refused.
    const std::filesystem::path outside = WriteArchive(Folder("outside") / "Elsewhere.kza");
    const struct
    {
        const char* name;
        // Fills the folder before the window exists. In the pipe's row nobody writes to the pipe,
        // so a blocking open for reading would hang the test instead of failing it.
        std::function<void(const std::filesystem::path&)> make;
        std::vector<std::wstring> shown;
        // False wherever no archive is shown, because the option for displaying empty watched
        // folders is off.
        bool folderShown;
    } cases[] = {
        {"empty", [](const std::filesystem::path&) {}, {}, false},
        {"one archive", [](const std::filesystem::path& f) { WriteArchive(f / "Base.kza"); }, {L"Base"}, true},
        {"not an archive", [](const std::filesystem::path& f) { WriteText(f / "Fake.kza", "no archive"); }, {}, false},
        {"link out of the folder",
         [&outside](const std::filesystem::path& f) { std::filesystem::create_symlink(outside, f / "Link.kza"); },
         {},
         false},
        {"pipe",
         [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo((f / "Pipe.kza").c_str(), 0600), 0); },
         {},
         false},
        {"folder named like an archive",
         [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "Dir.kza"); },
         {},
         false},
        {"unreadable",
         [](const std::filesystem::path& f) {
             // Mode 0 does not keep root out. The expected values therefore depend on whether
             // /root is writable, which tells a run as root: then the archive is shown, otherwise
             // it is not.
             WriteArchive(f / "Closed.kza");
             ::chmod((f / "Closed.kza").c_str(), 0);
         },
         ::access("/root", W_OK) == 0 ? std::vector<std::wstring>{L"Closed"} : std::vector<std::wstring>{},
         ::access("/root", W_OK) == 0},
        {"locked by a writer",
         [](const std::filesystem::path& f) {
             WriteArchive(f / "Locked.kza");
             // Handed to s_holder because the file would otherwise be closed when this lambda
             // returns, before the tree is filled. The shared pointer to void still destroys it as
             // a KzaFile.
             auto file = std::make_shared<kez::kza::KzaFile>();
             ASSERT_TRUE(file->Open((f / "Locked.kza").string(), kez::kza::KzaFile::Access::Write));
             s_holder = file;
         },
         {L"Locked"},
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder of its own for every row, so files left by earlier rows cannot show up.
        const std::filesystem::path folder = Folder("watched" + std::to_string(n++));
        c.make(folder);
        SetWatchedFolders({folder.wstring()}, false, false);
        Create();
        view->FillTree();
        HTREEITEM item = view->FindFolderItem(folder.wstring());
        EXPECT_EQ(item != nullptr, c.folderShown) << c.name;
        // Rows without a folder item have no children to compare.
        if (item) {
            EXPECT_EQ(ChildTexts(item), c.shown) << c.name;
        }
        // The folder the link points to must not turn up as a root item either.
        EXPECT_EQ(view->FindFolderItem((dir / "outside").wstring()), nullptr) << c.name;
        // The next row's Create overwrites the pointer, so the window is destroyed here. Setting
        // it to null keeps TearDown from destroying the last one again.
        frame->DestroyWindow();
        frame = nullptr;
        // Closes the locked archive only after the tree has been checked; in the other rows it
        // holds nothing.
        s_holder.reset();
    }
}

TEST_F(ArchivesViewFilterTest, AFolderOfTenThousandFilesShowsItsArchives)
{
    const std::filesystem::path folder = Folder("many");
    // Even numbers get the archive extension, odd ones .txt. So 5000 files have the right name but
    // the wrong content and must be turned away by what they hold.
    for (int i = 0; i < 10000; ++i)
        WriteText(folder / ("file" + std::to_string(i) + (i % 2 ? ".txt" : ".kza")), "x");
    // Counting from 100 keeps all numbers at three digits, so sorting by name gives the numeric
    // order, Archive100 to Archive119.
    for (int i = 0; i < 20; ++i)
        WriteArchive(folder / ("Archive" + std::to_string(100 + i) + ".kza"));
    SetWatchedFolders({folder.wstring()}, false, false);
    Create();
    view->FillTree();
    HTREEITEM item = view->FindFolderItem(folder.wstring());
    ASSERT_NE(item, nullptr);
    const std::vector<std::wstring> shown = ChildTexts(item);
    // front() and back() need a filled vector, so a wrong count ends the test here.
    ASSERT_EQ(shown.size(), 20u);
    EXPECT_EQ(shown.front(), L"Archive100");
    EXPECT_EQ(shown.back(), L"Archive119");
}

TEST_F(ArchivesViewFilterTest, FillShowsDisplayedArchivesAndWatchedFolders)
{
    const std::filesystem::path media = Folder("media");
    const std::filesystem::path watched = Folder("watched");
    WriteArchive(media / "Base.kza");
    WriteArchive(watched / "Moved.kza");
    WriteArchive(watched / "Other.kza");
    const std::wstring missing = (dir / "missing").wstring();
    Create();
    // Remembered: one shown alone, one whose folder is watched now, one gone, one no archive.
    WriteText(media / "Fake.kza", "text");
    for (const std::filesystem::path& path :
         {media / "Base.kza", watched / "Moved.kza", media / "Gone.kza", media / "Fake.kza"})
        ASSERT_TRUE(view->RememberDisplayedArchive(path.wstring()));
    SetWatchedFolders({watched.wstring(), missing}, false, true);
    // Written straight to the registry, as if an earlier session had left it; the fill must then
    // select that archive.
    CRegistryUtilityCU(SArchivesViewSettings::GetKey())
        .WriteString(L"LastSelectedArchive", (watched / "Other.kza").wstring(), false, false);
    // Emptied first, so the fill works from the registry and options set above and not from items
    // already there.
    view->ClearTree();
    view->FillTree();

    EXPECT_EQ(RootTexts(), (std::vector<std::wstring>{media.wstring(), missing, watched.wstring()}));
    EXPECT_EQ(ChildTexts(view->FindFolderItem(media.wstring())), (std::vector<std::wstring>{L"Base"}));
    // Moved.kza is both remembered and inside a watched folder, yet it is listed once.
    EXPECT_EQ(ChildTexts(view->FindFolderItem(watched.wstring())), (std::vector<std::wstring>{L"Moved", L"Other"}));
    HTREEITEM missingItem = view->FindFolderItem(missing);
    ASSERT_NE(missingItem, nullptr);
    EXPECT_EQ(Image(missingItem), CVArchivesViewFilter::kImageFolderMissing);
    EXPECT_EQ(view->GetMissingFolders(), (std::vector<std::wstring>{missing}));
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), L"Other");

    // Of the four remembered paths two remain. Moved.kza is dropped because its watched folder
    // shows it anyway, and Gone.kza because there is no such file.
    const auto& displayed = view->GetDisplayedSet();
    std::set<std::wstring> kept;
    for (const SFilePathParts& entry : displayed)
        kept.insert(entry.GetFullPath());
    // The file the library refuses stays remembered without being shown.
    EXPECT_EQ(kept, (std::set<std::wstring>{(media / "Base.kza").wstring(), (media / "Fake.kza").wstring()}));
    // The dropped entry loses its registry key too, not just its place in the set.
    EXPECT_FALSE(
        CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + (watched / "Moved.kza").wstring()).ExistsKey());

    // Filling again shows each folder once; emptying keeps the registry.
    view->FillTree();
    EXPECT_EQ(RootTexts().size(), 3u);
    view->ClearTree();
    EXPECT_TRUE(RootTexts().empty());
    EXPECT_EQ(view->FindFolderItem(media.wstring()), nullptr);
    EXPECT_TRUE(view->GetMissingFolders().empty());
    EXPECT_TRUE(
        CRegistryUtilityCU(CVArchivesViewFilter::GetDisplayedKey() + (media / "Base.kza").wstring()).ExistsKey());
    // Base.kza comes back from its registry key alone, as its folder is not watched.
    view->FillTree();
    EXPECT_EQ(ChildTexts(view->FindFolderItem(media.wstring())), (std::vector<std::wstring>{L"Base"}));
}

TEST_F(ArchivesViewFilterTest, MissingWatchedFolderIsHiddenWithoutTheOption)
{
    // The last argument is the option for showing missing folders. When it is off, the folder gets
    // no item and is not listed among the missing ones either.
    SetWatchedFolders({(dir / "missing").wstring()}, false, false);
    Create();
    view->FillTree();
    EXPECT_TRUE(RootTexts().empty());
    EXPECT_TRUE(view->GetMissingFolders().empty());
}

TEST_F(ArchivesViewFilterTest, CollapsedFoldersStayCollapsedWhenArchivesArrive)
{
    const std::filesystem::path open = Folder("open");
    const std::filesystem::path closed = Folder("closed");
    WriteArchive(open / "A.kza");
    WriteArchive(closed / "B.kza");
    SetWatchedFolders({open.wstring(), closed.wstring()}, false, false);
    Create();
    // Both marks are set before the fill, which has to respect the first and remove the second, as
    // no folder named stale is in the tree.
    view->MarkFolderCollapsed(closed.wstring());
    view->MarkFolderCollapsed((dir / "stale").wstring());
    view->FillTree();
    EXPECT_TRUE(Tree().GetItemState(view->FindFolderItem(open.wstring()), TVIS_EXPANDED) & TVIS_EXPANDED);
    // The folder did receive an archive, so it stays closed because of its mark and not for lack
    // of children.
    EXPECT_FALSE(Tree().GetItemState(view->FindFolderItem(closed.wstring()), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(view->IsFolderCollapsed(closed.wstring()));
    EXPECT_FALSE(view->IsFolderCollapsed((dir / "stale").wstring()));
    // Expanding and collapsing by the user change the marks.
    Tree().Expand(view->FindFolderItem(closed.wstring()), TVE_EXPAND);
    EXPECT_FALSE(view->IsFolderCollapsed(closed.wstring()));
    // Only the tree's own Expand is called here, so the mark has to follow from the change in the
    // tree.
    Tree().Expand(view->FindFolderItem(open.wstring()), TVE_COLLAPSE);
    EXPECT_TRUE(view->IsFolderCollapsed(open.wstring()));
}

} // namespace
} // namespace kez::test
