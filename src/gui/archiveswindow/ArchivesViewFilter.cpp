/*
 * Keeps a tree of folders, their archives and the views and folders inside each archive. FillTree
 * puts in the remembered archives and the watched folders; a found file is checked, then inserted
 * or updated, and changes are passed on to the search view's mirror of the tree. Each item carries
 * a heap object in its lParam, and two maps lead from folder and archive name to the item, so
 * items, maps and mirror have to change together. The remembered archives and collapsed folders
 * live as registry keys. ClearTree first stops whatever could still report to the tree and then
 * empties it.
 */
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/archiveswindow/search/ArchivesViewSearch.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveGotHierarchy.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VDirectoryWatcher.h"
#include "base/archives/VJobArchiveUnload.h"
#include "base/archives/VThreadFileOperation.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewDetails.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Resources.h"
#include "gui/shell/panes/DockablePaneBase.h"

#include <algorithm>

using namespace NVArchivesViewFilterTreeItems;

namespace {

// The reply of CVDBArchive::IsArchive on which AddCheckedArchive leaves an already shown archive
// as it is, if a folder change reported the file.
constexpr int kReplyLocked = 13;

// The icons of the images 0 to 10, then the overlays 1 to 7.
constexpr UINT kImageIcons[] = {740, 741, 742, 743, 749, 750, 744, 745, 746, 747, 748};
// FillImageList adds these after the eleven normal images, so they take the image places 11 to 17
// and the overlay numbers 1 to 7 in this order. Moving an entry changes which icon an overlay
// number shows.
constexpr UINT kOverlayIcons[] = {761, 762, 763, 764, 765, 766, 767};

// "/a" and "b" give "/a/b", and "/" and "b" give "/b" without a doubled separator. An empty folder
// gives the bare file name.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& fileName)
{
    if (folder.empty())
        return fileName;
    return folder.back() == L'/' ? folder + fileName : folder + L"/" + fileName;
}

// The result is both the start of an archive's item text and its key in m_mapArchives, so a name
// has to be cut in this way before it is looked up there.
std::wstring NameWithoutExtension(const std::wstring& fileName)
{
    std::wstring name;
    std::wstring extension;
    SFilePathParts::SplitAtLastDot(fileName, name, extension);
    return name;
}

// The texter is built on the first call and then shared by all calls, so its settings are set up
// once and not for each item text.
const KezAD::ADTexterBase& FilterDateTimeTexter()
{
    static const ADTexter<CTimeVQZA, ADTexterDataLocaleDateTime> texter(
        ADTexterDataLocaleDateTime(true, true, false, L" ", L"", L"N/A", true, true, true));
    return texter;
}

std::wstring TimeText(std::int64_t seconds)
{
    std::wstring text;
    const AD<CTimeVQZA> value{CTimeVQZA(seconds)};
    FilterDateTimeTexter().GetText(text, &value);
    return text;
}

// Compares instead of subtracting, because the difference of two 64-bit sizes or times may not fit
// into the int result. Order(5, 7) gives -1, Order(7, 5) gives 1 and equal values give 0.
template <class T> int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sort callback of the tree. lParamSort is the address of the settings that SortArchiveItems
// passes, and the other two are the items' data pointers. An item that is not an archive is placed
// before the archives, and the casts below are valid because both kinds have been tested by then.
int CompareArchiveItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* first = reinterpret_cast<CItemDataBase*>(lParam1);
    auto* second = reinterpret_cast<CItemDataBase*>(lParam2);
    auto* settings = reinterpret_cast<const SArchivesViewSettings*>(lParamSort);
    if (!first || first->m_uiKind != eKindArchive)
        return -1;
    if (!second || second->m_uiKind != eKindArchive || !settings)
        return 1;
    return settings->Compare(*static_cast<CItemDataArchive*>(first), *static_cast<CItemDataArchive*>(second));
}

// Null while there is no options object, so callers have to test the result before they read the
// watched folders.
COptionsArchivesGeneral* ArchivesOptions()
{
    CKezDbManagerOptions* options = CKezDbManagerOptions::GetInstance();
    return options ? options->GetOptionsArchivesGeneral() : nullptr;
}

} // namespace

// ---- Display settings ----

std::wstring SArchivesViewSettings::GetKey()
{
    return GetRegistryRootKeyPath() + L"\\settings\\archives\\general";
}

// Stored values are checked before use, as they may be out of range: a sort order of 9 becomes 1,
// and a display appendix of 16 becomes 0 because just four bits have a meaning.
void SArchivesViewSettings::Load()
{
    CRegistryUtilityCU registry(GetKey());
    const int order = registry.GetInt(L"SortOrder", 1, false, false);
    m_uiSortOrder = order >= 1 && order <= 5 ? static_cast<std::uint32_t>(order) : 1;
    m_bSortDescending = registry.GetBool(L"SortDescending", false, false, false);
    const int appendix = registry.GetInt(L"DisplayAppendix", 0, false, false);
    m_ucDisplayAppendix = appendix >= 0 && appendix < 16 ? static_cast<std::uint8_t>(appendix) : 0;
}

void SArchivesViewSettings::Save() const
{
    WriteSortOrder(m_uiSortOrder);
    WriteSortDescending(m_bSortDescending);
    WriteDisplayAppendix(m_ucDisplayAppendix);
}

bool SArchivesViewSettings::WriteSortOrder(std::uint32_t order)
{
    return CRegistryUtilityCU(GetKey()).WriteInt(L"SortOrder", static_cast<int>(order), false, false);
}

bool SArchivesViewSettings::WriteSortDescending(bool descending)
{
    return CRegistryUtilityCU(GetKey()).WriteBool(L"SortDescending", descending, false, false);
}

bool SArchivesViewSettings::WriteDisplayAppendix(std::uint8_t appendix)
{
    return CRegistryUtilityCU(GetKey()).WriteInt(L"DisplayAppendix", appendix, false, false);
}

// Sort orders 2 to 5 compare size, write, access and create time; any other order compares names
// without regard to case. In descending order sizes 10 and 20 give -1 from Order and 1 as the
// result. The insert position and the sort callback both rely on this method, so they agree on the
// order.
int SArchivesViewSettings::Compare(const CFileFound& a, const CFileFound& b) const
{
    const int byName = kez::utils::CompareNoCase(a.m_strName, b.m_strName);
    int key = 0;
    switch (m_uiSortOrder) {
    case 2:
        // Compared as unsigned numbers, so a size with its top bit set counts as very large and
        // not as negative.
        key = Order(static_cast<std::uint64_t>(a.m_i64Size), static_cast<std::uint64_t>(b.m_i64Size));
        break;
    case 3:
        key = Order(a.m_i64TimeWrite, b.m_i64TimeWrite);
        break;
    case 4:
        key = Order(a.m_i64TimeAccess, b.m_i64TimeAccess);
        break;
    case 5:
        key = Order(a.m_i64TimeCreate, b.m_i64TimeCreate);
        break;
    // The name is the key itself here, so there is no further key to break a tie.
    default:
        return m_bSortDescending ? -byName : byName;
    }
    if (key != 0)
        return m_bSortDescending ? -key : key;
    // Equal keys keep the ascending name order, also when descending.
    return byName;
}

// ---- The view ----

IMPLEMENT_DYNCREATE(CVArchivesViewFilter, "CVArchivesViewFilter", CView)

CVArchivesViewFilter::CVArchivesViewFilter()
    : CVViewWithNoScrollbarsWithMasterFrameBase<CVArchivesFrame, CVArchivesView>(kTemplateId)
{
    // The sort order and the display appendix must be known before the first item is inserted,
    // since its place and its text depend on them.
    m_settings.Load();
}

CVArchivesViewFilter::~CVArchivesViewFilter() = default;

// TVI_ROOT is a marker and not an item with data, so it gives null like a null handle. The object
// still belongs to the tree item, and callers must not delete it.
CVArchivesViewFilter::CItemDataBase* CVArchivesViewFilter::GetItemData(CTreeCtrl& tree, HTREEITEM item)
{
    if (!item || item == TVI_ROOT)
        return nullptr;
    return reinterpret_cast<CItemDataBase*>(tree.GetItemData(item));
}

CVArchivesViewFilter::CItemDataBase* CVArchivesViewFilter::GetItemData(HTREEITEM item)
{
    return GetItemData(m_tree, item);
}

// ---- Registry persistence ----

std::wstring CVArchivesViewFilter::GetDisplayedKey()
{
    // Ends with a separator because callers append the key name directly.
    return GetRegistryRootKeyPath() + L"\\settings\\archives\\displayed\\";
}

std::wstring CVArchivesViewFilter::GetCollapsedKey()
{
    return GetRegistryRootKeyPath() + L"\\settings\\archives\\directories collapsed\\";
}

// A backslash separates keys in the registry, so a path holding one would become a chain of nested
// keys. "a\b" turns into "a/b" and stays one key name.
std::wstring CVArchivesViewFilter::PathToKeyName(const std::wstring& path)
{
    std::wstring name = path;
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

std::wstring CVArchivesViewFilter::KeyNameToPath(const std::wstring& name)
{
    // The folder separator of this system is the '/' the key name holds.
    return name;
}

// Keeps the set in memory and the registry in step: if the key cannot be created, the entry is
// taken out of the set again. The result is true just for an archive that was not in the set
// before.
bool CVArchivesViewFilter::RememberDisplayedArchive(const std::wstring& archivePath)
{
    // With an empty path the key name below would be the parent key of all remembered archives.
    if (archivePath.empty())
        return false;
    SFilePathParts parts;
    parts.SetFullPath(archivePath, true, nullptr);
    const bool inserted = m_setDisplayed.insert(parts).second;
    CRegistryUtilityCU key(GetDisplayedKey() + PathToKeyName(archivePath));
    if (!key.CreateKey(false, true)) {
        // Shown, but not remembered.
        m_setDisplayed.erase(parts);
        return false;
    }
    return inserted;
}

// Clears both places and reports true if either of them held the archive, because one may exist
// without the other.
bool CVArchivesViewFilter::ForgetDisplayedArchive(const std::wstring& archivePath)
{
    if (archivePath.empty())
        return false;
    SFilePathParts parts;
    parts.SetFullPath(archivePath, true, nullptr);
    const bool erased = m_setDisplayed.erase(parts) != 0;
    CRegistryUtilityCU key(GetDisplayedKey() + PathToKeyName(archivePath));
    // The key is tested first, so an archive without a key is not treated as a failed deletion.
    const bool deleted = key.ExistsKey() && key.DeleteSubKey(false, false);
    return erased || deleted;
}

// Adds to the set without emptying it, and inserts nothing into the tree; FillTree does that from
// the set. Without the parent key there is nothing to load.
void CVArchivesViewFilter::LoadDisplayedArchives()
{
    std::vector<std::wstring> names;
    CRegistryUtilityCU key(GetDisplayedKey());
    if (!key.GetSubKeys(names, false, false))
        return;
    for (const std::wstring& name : names) {
        SFilePathParts parts;
        parts.SetFullPath(KeyNameToPath(name), true, nullptr);
        m_setDisplayed.insert(parts);
    }
}

// The mere existence of the key is the mark, and no value is stored in it.
// InsertOrUpdateArchiveItem reads the mark before it expands a folder.
bool CVArchivesViewFilter::MarkFolderCollapsed(const std::wstring& folder)
{
    return !folder.empty() && CRegistryUtilityCU(GetCollapsedKey() + PathToKeyName(folder)).CreateKey(false, true);
}

bool CVArchivesViewFilter::UnmarkFolderCollapsed(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    CRegistryUtilityCU key(GetCollapsedKey() + PathToKeyName(folder));
    return key.ExistsKey() && key.DeleteSubKey(false, false);
}

bool CVArchivesViewFilter::IsFolderCollapsed(const std::wstring& folder)
{
    return !folder.empty() && CRegistryUtilityCU(GetCollapsedKey() + PathToKeyName(folder)).ExistsKey();
}

void CVArchivesViewFilter::RemoveStaleCollapsedMarks(const std::set<std::wstring>& shownFolders)
{
    // The names are collected before any key is deleted, so the deletions below cannot disturb the
    // enumeration.
    std::vector<std::wstring> names;
    if (!CRegistryUtilityCU(GetCollapsedKey()).GetSubKeys(names, false, false))
        return;
    for (const std::wstring& name : names) {
        const std::wstring folder = KeyNameToPath(name);
        const bool shown = std::any_of(shownFolders.begin(), shownFolders.end(), [&folder](const std::wstring& f) {
            return kez::utils::EqualsNoCase(f, folder);
        });
        // Deletes by the name as it was read from the registry, so the key is met exactly even if
        // its case differs from that of the folder.
        if (!shown)
            CRegistryUtilityCU(GetCollapsedKey() + name).DeleteSubKey(false, false);
    }
}

// ---- Lookups ----

HTREEITEM CVArchivesViewFilter::FindFolderItem(const std::wstring& folder) const
{
    // The search uses find and not the index operator, which would add an empty entry for an
    // unknown folder.
    const auto found = m_mapFolders.find(folder);
    return found != m_mapFolders.end() ? found->second : nullptr;
}

// m_mapArchives has two levels, from the folder item to the name without extension and from there
// to the archive item. A null folder item gives null, so the result of a failed folder search can
// be passed in directly.
HTREEITEM CVArchivesViewFilter::FindArchiveItem(HTREEITEM folderItem, const std::wstring& nameWithoutExtension) const
{
    const auto folder = m_mapArchives.find(folderItem);
    if (!folderItem || folder == m_mapArchives.end())
        return nullptr;
    const auto found = folder->second.find(nameWithoutExtension);
    return found != folder->second.end() ? found->second : nullptr;
}

HTREEITEM CVArchivesViewFilter::FindArchiveItem(const SFilePathParts& archive) const
{
    return FindArchiveItem(FindFolderItem(archive.m_Folder), archive.m_Name);
}

// Climbs until an item has no parent. In this tree that is the folder item, whose text is the
// folder's path.
HTREEITEM CVArchivesViewFilter::GetRootItemOf(HTREEITEM item)
{
    if (!item || item == TVI_ROOT)
        return nullptr;
    for (HTREEITEM parent = m_tree.GetParentItem(item); parent; parent = m_tree.GetParentItem(item))
        item = parent;
    return item;
}

// Returns the item itself if it is an archive, and the enclosing archive for a view or folder
// inside one. A directory item lies above the archives, so it ends the climb with null.
HTREEITEM CVArchivesViewFilter::GetArchiveItemOf(HTREEITEM item)
{
    for (; item && item != TVI_ROOT; item = m_tree.GetParentItem(item)) {
        CItemDataBase* data = GetItemData(item);
        if (!data || data->m_uiKind == eKindDirectory)
            return nullptr;
        if (data->m_uiKind == eKindArchive)
            return item;
    }
    return nullptr;
}

// The outputs are written just on success and each may be null. GetRootItemOf accepts the null of
// a failed search, so both handles can be tested in one go.
bool CVArchivesViewFilter::GetArchivePathOf(HTREEITEM item, SFilePathParts* archive, std::wstring* fileName)
{
    HTREEITEM archiveItem = GetArchiveItemOf(item);
    HTREEITEM root = GetRootItemOf(archiveItem);
    if (!archiveItem || !root)
        return false;
    auto* data = static_cast<CItemDataArchive*>(GetItemData(archiveItem));
    if (fileName)
        *fileName = data->m_strName;
    // The folder is the root item's text, but the file name has to come from the item data,
    // because the archive item's text lacks the extension and may carry an appendix of size and
    // times.
    if (archive)
        *archive = SFilePathParts(m_tree.GetItemText(root), data->m_strName, true);
    return true;
}

// Null also for an archive whose header is not held at present. The pointer belongs to the item
// data and becomes invalid when UpdateArchiveItem drops the properties, so it should not be kept.
SArchiveProperties* CVArchivesViewFilter::GetArchivePropertiesOf(HTREEITEM item)
{
    HTREEITEM archiveItem = GetArchiveItemOf(item);
    return archiveItem ? static_cast<CItemDataArchive*>(GetItemData(archiveItem))->m_pProperties.get() : nullptr;
}

bool CVArchivesViewFilter::GetArchivePasswordOf(HTREEITEM /*item*/, CVPWD& password)
{
    password.Clear();
    return false;
}

bool CVArchivesViewFilter::IsArchiveDisplayed(const SFilePathParts& archive) const
{
    return FindArchiveItem(archive) != nullptr;
}

bool CVArchivesViewFilter::IsInWatchedFolder(const std::wstring& folder, bool* watchedInOptionsOnly,
                                             HTREEITEM* folderItem)
{
    if (watchedInOptionsOnly)
        *watchedInOptionsOnly = false;
    HTREEITEM item = FindFolderItem(folder);
    if (folderItem)
        *folderItem = item;
    // For a folder that is in the tree the item's overlay decides, and the options are not asked.
    if (item)
        return GetItemOverlay(item) == kOverlayWatched;
    COptionsArchivesGeneral* options = ArchivesOptions();
    if (!options || options->m_setWatchedFolders.count(folder) == 0)
        return false;
    // Reached for a folder that the options list as watched but that has no item in the tree.
    if (watchedInOptionsOnly)
        *watchedInOptionsOnly = true;
    return true;
}

void CVArchivesViewFilter::GetDisplayedArchivesIn(const std::wstring& folder,
                                                  std::set<SFilePathParts, SFilePathPartsOrder>& archives) const
{
    // Emptied first, so the result holds no entries from an earlier call. An empty folder name
    // selects the entries of all folders.
    archives.clear();
    for (const SFilePathParts& entry : m_setDisplayed)
        if (folder.empty() || entry.m_Folder == folder)
            archives.insert(entry);
}

// ---- Item texts, images and overlays ----

std::wstring CVArchivesViewFilter::BuildAppendix(const CFileFound& file, std::uint8_t displayAppendix)
{
    // The low four bits choose the parts: 1 size, 2 write, 4 access and 8 create time. The value 3
    // gives " (<size>; M: <time>)". Without this return, a value with none of these bits would
    // yield empty brackets.
    if ((displayAppendix & 0x0F) == 0)
        return {};
    std::vector<std::wstring> parts;
    if (displayAppendix & 0x1) {
        std::wstring size;
        ADTexterDataFileSizeInKBOrMBFromSizeInBytes().GetText(size, static_cast<unsigned long>(file.m_i64Size));
        parts.push_back(size);
    }
    if (displayAppendix & 0x2)
        parts.push_back(L"M: " + TimeText(file.m_i64TimeWrite));
    if (displayAppendix & 0x4)
        parts.push_back(L"A: " + TimeText(file.m_i64TimeAccess));
    if (displayAppendix & 0x8)
        parts.push_back(L"C: " + TimeText(file.m_i64TimeCreate));
    std::wstring text = L" (";
    // The separator goes in front of each part but the first, so none is left over at the end.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? L"; " : L"") + parts[i];
    return text + L")";
}

std::wstring CVArchivesViewFilter::BuildArchiveItemText(const CItemDataArchive& data,
                                                        std::uint8_t displayAppendix) const
{
    return NameWithoutExtension(data.m_strName) + BuildAppendix(data, displayAppendix);
}

// Turns the state bits back into the number given to SetItemOverlay: INDEXTOOVERLAYMASK shifts it
// left by 8, so overlay 3 is stored as 0x300 and comes back as 3. The result 0 means no overlay.
UINT CVArchivesViewFilter::GetItemOverlay(HTREEITEM item) const
{
    UINT overlay = (m_tree.GetItemState(item, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) >> 8;
    if (overlay > 31)
        overlay -= 32;
    if (overlay > 15)
        overlay -= 16;
    return overlay;
}

// The mask limits the change to the overlay bits, so an expanded or selected state is kept.
void CVArchivesViewFilter::SetItemOverlay(HTREEITEM item, UINT overlay)
{
    m_tree.SetItemState(item, INDEXTOOVERLAYMASK(overlay), TVIS_OVERLAYMASK);
}

// Sets the expand button by hand, so that an item can offer to be expanded before its children
// have been read and inserted.
void CVArchivesViewFilter::SetItemChildrenButton(HTREEITEM item, bool children)
{
    TVITEMW tvItem;
    tvItem.mask = TVIF_HANDLE | TVIF_CHILDREN;
    tvItem.hItem = item;
    tvItem.cChildren = children ? 1 : 0;
    m_tree.SetItem(&tvItem);
}

// Asks for the first child anew in each round, because the deleted handle can no longer lead to
// its sibling. The break keeps a failed deletion from looping forever.
void CVArchivesViewFilter::DeleteChildItems(HTREEITEM item)
{
    while (HTREEITEM child = m_tree.GetChildItem(item))
        if (!m_tree.DeleteItem(child))
            break;
}

// Chooses among four images by whether the archive is loaded and whether its header asks for a
// password. The result is true when the image was changed. With firstCheck an archive already
// shown in the wanted loaded state is left alone, and a change is passed on to the search view's
// mirror.
bool CVArchivesViewFilter::SetArchiveImage(HTREEITEM archiveItem, bool loaded, bool firstCheck)
{
    CItemDataBase* data = GetItemData(archiveItem);
    if (!data || data->m_uiKind != eKindArchive)
        return false;
    int image = 0;
    int selected = 0;
    m_tree.GetItemImage(archiveItem, image, selected);
    if (firstCheck && IsLoadedImage(image) == loaded)
        return false;
    const auto* archive = static_cast<CItemDataArchive*>(data);
    const bool password = archive->m_pProperties && archive->m_pProperties->m_bNeedsPassword;
    const int next = loaded ? (password ? int{kImageArchiveLoadedPwd} : int{kImageArchiveLoaded})
                            : (password ? int{kImageArchivePwd} : int{kImageArchive});
    if (next == image)
        return false;
    m_tree.SetItemImage(archiveItem, next, next);
    // Any image but the plain one also resets the overlay to read-only or none, which replaces a
    // loading mark. For the plain image the overlay is left to the caller; UpdateArchiveItem sets
    // it with SetArchiveState.
    if (next != kImageArchive)
        SetItemOverlay(archiveItem, archive->IsReadOnly() ? UINT{kOverlayReadOnly} : 0u);
    if (firstCheck)
        if (CVArchivesViewSearch* search = GetSearchView())
            search->SetMirrorImage(archiveItem, next);
    return true;
}

void CVArchivesViewFilter::SetArchiveState(HTREEITEM archiveItem, bool loading, bool failed, bool inaccessible,
                                           bool mirror)
{
    CItemDataBase* data = GetItemData(archiveItem);
    if (!data || data->m_uiKind != eKindArchive)
        return;
    // The flags are tested in this order, so loading outranks failed, and failed outranks
    // inaccessible. With none of them set the overlay falls back to the file's read-only
    // attribute.
    if (loading) {
        SetItemOverlay(archiveItem, kOverlayLoading);
    } else if (failed) {
        SetItemOverlay(archiveItem, kOverlayDamaged);
        DeleteChildItems(archiveItem);
        // A damaged archive loses its expand button with its children, while the inaccessible case
        // below does not touch the button.
        SetItemChildrenButton(archiveItem, false);
    } else if (inaccessible) {
        SetItemOverlay(archiveItem, kOverlayReadOnly);
        m_tree.Expand(archiveItem, TVE_COLLAPSE);
        DeleteChildItems(archiveItem);
    } else {
        SetItemOverlay(archiveItem, static_cast<CItemDataArchive*>(data)->IsReadOnly() ? UINT{kOverlayReadOnly} : 0u);
    }
    // With mirror false the search view is not told about the change.
    if (mirror)
        if (CVArchivesViewSearch* search = GetSearchView())
            search->MirrorArchiveState(archiveItem, loading, failed, inaccessible);
}

// Writes all texts of a folder anew from the item data and the current display appendix, and
// copies each to the search view. The order of the items is left as it is.
void CVArchivesViewFilter::RefreshArchiveTexts(HTREEITEM folderItem)
{
    for (HTREEITEM child = m_tree.GetChildItem(folderItem); child; child = m_tree.GetNextSiblingItem(child)) {
        CItemDataBase* data = GetItemData(child);
        if (data && data->m_uiKind == eKindArchive)
            m_tree.SetItemText(
                child,
                BuildArchiveItemText(*static_cast<CItemDataArchive*>(data), m_settings.m_ucDisplayAppendix).c_str());
        else
            m_tree.SetItemText(child, L"Unknown!");
        if (CVArchivesViewSearch* search = GetSearchView())
            search->SetMirrorText(child, m_tree.GetItemText(child));
    }
}

// ---- Order ----

HTREEITEM CVArchivesViewFilter::FindArchiveInsertPosition(HTREEITEM parent, const CFileFound& file)
{
    CItemDataBase* parentData = GetItemData(parent);
    // The binary search below works on archives in a directory; under any other parent the item is
    // put at the end.
    if (!parentData || parentData->m_uiKind != eKindDirectory)
        return TVI_LAST;
    kez::ui::TreeNode* node = m_tree.NodeOf(parent);
    if (!node)
        return TVI_LAST;
    // The children are kept in order: the first one that does not sort before the file
    // is found by halving instead of walking a folder of many archives.
    const auto& children = node->children;
    // Must hold for a first run of the children and for none after it, which is true as long as
    // they are sorted by the current m_settings. After a change of the settings SortArchiveItems
    // has to run before the next insertion.
    auto before = [this, &file](const std::unique_ptr<kez::ui::TreeNode>& child) {
        auto* data = reinterpret_cast<CItemDataBase*>(child->data);
        return data && data->m_uiKind == eKindArchive &&
               m_settings.Compare(*static_cast<CItemDataArchive*>(data), file) < 0;
    };
    const auto first = std::partition_point(children.begin(), children.end(), before);
    if (first == children.begin())
        return TVI_FIRST;
    // The item goes behind the last child that sorts before it. With ascending sizes 10, 20 and 40
    // and a new file of 30, the search stops at 40 and the item goes behind 20.
    return reinterpret_cast<HTREEITEM>(std::prev(first)->get());
}

void CVArchivesViewFilter::SortArchiveItems(HTREEITEM folderItem)
{
    if (!folderItem)
        return;
    TVSORTCB sort;
    sort.hParent = folderItem;
    sort.lpfnCompare = &CompareArchiveItems;
    // The callback is a plain function without access to the view, so the settings travel through
    // lParam. They are used just during the sort call.
    sort.lParam = reinterpret_cast<LPARAM>(&m_settings);
    m_tree.SortChildrenCB(&sort);
    // The mirror is sorted as well, so both trees show the archives in the same order.
    if (CVArchivesViewSearch* search = GetSearchView())
        search->SortMirrorItems(folderItem);
    // Sorting may have moved the selected item out of the visible part.
    if (HTREEITEM selected = m_tree.GetSelectedItem())
        m_tree.EnsureVisible(selected);
}

// ---- Inserting and updating ----

HTREEITEM CVArchivesViewFilter::InsertFolderItem(const std::wstring& folder, bool watched, bool missing)
{
    // A folder has one item at most. Null therefore also means that it is already shown, so
    // callers that need its item search for it first.
    if (m_mapFolders.count(folder) != 0)
        return nullptr;
    auto data = std::make_unique<CItemDataDirectory>();
    std::wstring text = folder;
    TVINSERTSTRUCTW insert;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = text.data();
    insert.item.iImage = insert.item.iSelectedImage = missing ? int{kImageFolderMissing} : int{kImageFolder};
    // No expand button yet; InsertOrUpdateArchiveItem turns it on with the first archive.
    insert.item.cChildren = 0;
    insert.item.state = watched ? INDEXTOOVERLAYMASK(kOverlayWatched) : 0;
    insert.item.stateMask = TVIS_OVERLAYMASK;
    insert.item.lParam = reinterpret_cast<LPARAM>(data.get());
    HTREEITEM item = m_tree.InsertItem(&insert);
    if (!item)
        return nullptr;
    // From here on the tree item owns the data through its lParam. Before this point the
    // unique_ptr frees it if the insertion fails.
    data.release();
    m_mapFolders.emplace(folder, item);
    // FillTree sets the pending selection from the last session. It is cleared before the item is
    // selected, so it takes effect once.
    if (!m_strPendingSelection.empty() && m_strPendingSelection == folder) {
        m_strPendingSelection.clear();
        m_tree.SelectItem(item);
    }
    return item;
}

// Joins the two halves: CheckArchiveFile looks at the file and does not touch the tree,
// AddCheckedArchive changes the tree and relies on the reply of the check.
bool CVArchivesViewFilter::AddFoundArchive(const std::wstring& folder, const CFileFound& found, bool watched,
                                           bool remember, HTREEITEM* folderItem, bool folderChange)
{
    if (folderItem)
        *folderItem = nullptr;
    int reply = 0;
    if (!CheckArchiveFile(folder, found, reply))
        return false;
    return AddCheckedArchive(folder, found, reply, watched, remember, folderItem, folderChange);
}

// The reply is reset first and then filled by the library, so the caller can tell why a file was
// turned down or treated specially.
bool CVArchivesViewFilter::CheckArchiveFile(const std::wstring& folder, const CFileFound& found, int& reply)
{
    // The library looks at regular files only and follows no link, so a link out of the
    // folder, a pipe or a device is never opened.
    reply = 0;
    return CVDBArchive::IsArchive(kez::utils::WideToUtf8(JoinPath(folder, found.m_strName)).c_str(), &reply);
}

bool CVArchivesViewFilter::AddCheckedArchive(const std::wstring& folder, const CFileFound& found, int reply,
                                             bool watched, bool remember, HTREEITEM* folderItem, bool folderChange)
{
    if (folderItem)
        *folderItem = nullptr;
    HTREEITEM item = FindFolderItem(folder);
    // A locked file reported by a folder change brings nothing new for an archive that is already
    // shown, so its item is not updated. A locked archive that is not shown yet goes on and is
    // inserted.
    if (reply == kReplyLocked && folderChange && FindArchiveItem(item, NameWithoutExtension(found.m_strName)))
        return false;
    // The folder item is made along with its first archive, and from then on the watcher reports
    // changes in that folder too.
    if (!item) {
        item = InsertFolderItem(folder, watched, false);
        if (!item)
            return false;
        if (m_pWatcher)
            m_pWatcher->AddFolder(folder, CVDirectoryWatcher::m_stcdwArchivesFilter);
    }
    if (folderItem)
        *folderItem = item;
    InsertOrUpdateArchiveItem(item, found, folder, watched, remember);
    return true;
}

// Gives the folder one item per archive name without extension: a known name updates its item and
// returns it, a new name is inserted at its sorted place. An empty folder text asks for a
// placeholder for an archive that is still to be written.
HTREEITEM CVArchivesViewFilter::InsertOrUpdateArchiveItem(HTREEITEM folderItem, const CFileFound& found,
                                                          const std::wstring& folder, bool watched, bool remember)
{
    if (!folderItem)
        return nullptr;
    const std::wstring name = NameWithoutExtension(found.m_strName);
    if (HTREEITEM existing = FindArchiveItem(folderItem, name)) {
        CItemDataBase* data = GetItemData(existing);
        if (data && data->m_uiKind == eKindArchive)
            UpdateArchiveItem(existing, *static_cast<CItemDataArchive*>(data), found);
        return existing;
    }

    // A placeholder gets the bare name and no expand button, and it stays out of the map, the
    // mirror and the registry. UpdateArchiveItem turns it into a normal item later.
    const bool placeholder = folder.empty();
    auto data = std::make_unique<CItemDataArchive>(found);
    data->m_bPendingName = placeholder;
    std::wstring text = placeholder ? name : BuildArchiveItemText(*data, m_settings.m_ucDisplayAppendix);
    TVINSERTSTRUCTW insert;
    insert.hParent = folderItem;
    // The place is computed by the current sort order, which keeps the children sorted for the
    // next binary search.
    insert.hInsertAfter = FindArchiveInsertPosition(folderItem, found);
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = text.data();
    insert.item.iImage = insert.item.iSelectedImage = kImageArchive;
    insert.item.cChildren = placeholder ? 0 : 1;
    insert.item.state = found.IsReadOnly() ? INDEXTOOVERLAYMASK(kOverlayReadOnly) : 0;
    insert.item.stateMask = TVIS_OVERLAYMASK;
    insert.item.lParam = reinterpret_cast<LPARAM>(data.get());
    HTREEITEM item = m_tree.InsertItem(&insert);
    if (!item)
        return nullptr;
    // The tree item owns the data now, so the pointer must not be freed here any more.
    data.release();

    if (!placeholder) {
        MirrorArchiveItem(item);
        // Has to be read before the next line, since the index operator creates the folder's
        // entry.
        const bool hadMap = m_mapArchives.count(folderItem) != 0;
        m_mapArchives[folderItem].emplace(name, item);
        if (!hadMap && !watched && m_pWatcher)
            m_pWatcher->AddFolder(folder, CVDirectoryWatcher::m_stcdwArchivesFilter);
        // Archives in watched folders are not remembered one by one, because the folder itself
        // brings them back at the next start.
        if (remember && !watched)
            RememberDisplayedArchive(JoinPath(folder, found.m_strName));
    }

    SetItemChildrenButton(folderItem, true);
    // A folder opens when an archive arrives, unless its collapsed mark is in the registry.
    if (!(m_tree.GetItemState(folderItem, TVIS_EXPANDED) & TVIS_EXPANDED) &&
        !IsFolderCollapsed(m_tree.GetItemText(folderItem)))
        m_tree.Expand(folderItem, TVE_EXPAND);

    // A placeholder cancels the selection left from the last session, and an archive takes it when
    // its full path matches. In both cases it is cleared, so later insertions do not move the
    // selection.
    if (!m_strPendingSelection.empty()) {
        if (placeholder) {
            m_strPendingSelection.clear();
        } else if (m_strPendingSelection == JoinPath(folder, found.m_strName)) {
            m_strPendingSelection.clear();
            m_tree.SelectItem(item);
        }
    }
    return item;
}

// Distinguishes three cases: the same data changes nothing, new attributes alone touch the overlay
// and the details, and any other difference counts as a rewritten file. In the last case the
// header and the items read from the archive are dropped, since they describe the old content.
void CVArchivesViewFilter::UpdateArchiveItem(HTREEITEM item, CItemDataArchive& data, const CFileFound& found)
{
    if (data.HasSameData(found))
        return;
    const bool onlyAttributes = data.m_i64TimeCreate == found.m_i64TimeCreate &&
                                data.m_i64TimeAccess == found.m_i64TimeAccess &&
                                data.m_i64TimeWrite == found.m_i64TimeWrite && data.m_i64Size == found.m_i64Size &&
                                data.m_strName == found.m_strName;
    if (onlyAttributes) {
        const bool readOnlyChanged = data.IsReadOnly() != found.IsReadOnly();
        data.m_uiAttributes = found.m_uiAttributes;
        if (readOnlyChanged) {
            // A damaged mark outranks the read-only mark, so a change of attributes does not cover
            // it.
            if (GetItemOverlay(item) != kOverlayDamaged)
                SetArchiveState(item, false, false, false, true);
            if (item == m_hCurrentArchiveItem && data.m_pProperties) {
                m_currentArchiveFile = data;
                ShowArchiveDetails(data, *data.m_pProperties);
            }
        }
        return;
    }

    // Has to be worked out before the data is overwritten below. The cases match those of
    // SArchivesViewSettings::Compare, and a new sort order needs an entry in both.
    bool keyChanged = false;
    switch (m_settings.m_uiSortOrder) {
    case 2:
        keyChanged = data.m_i64Size != found.m_i64Size;
        break;
    case 3:
        keyChanged = data.m_i64TimeWrite != found.m_i64TimeWrite;
        break;
    case 4:
        keyChanged = data.m_i64TimeAccess != found.m_i64TimeAccess;
        break;
    case 5:
        keyChanged = data.m_i64TimeCreate != found.m_i64TimeCreate;
        break;
    default:
        keyChanged = data.m_strName != found.m_strName;
        break;
    }
    const std::uint8_t shown = m_settings.m_ucDisplayAppendix;
    // Looks just at what the item text shows, with the same bits as BuildAppendix. With an
    // appendix of 2, a new write time changes the text and a new size does not.
    const bool textChanged = data.m_strName != found.m_strName ||
                             ((shown & 0x1) && data.m_i64Size != found.m_i64Size) ||
                             ((shown & 0x2) && data.m_i64TimeWrite != found.m_i64TimeWrite) ||
                             ((shown & 0x4) && data.m_i64TimeAccess != found.m_i64TimeAccess) ||
                             ((shown & 0x8) && data.m_i64TimeCreate != found.m_i64TimeCreate);
    // The cast assigns the file record alone and leaves the properties and the pending flag of the
    // item data untouched.
    static_cast<CFileFound&>(data) = found;
    const bool wasPending = data.m_bPendingName;
    data.m_bPendingName = false;
    HTREEITEM folderItem = m_tree.GetParentItem(item);

    if (wasPending) {
        // The new archive was written.
        m_tree.SetItemText(item, BuildArchiveItemText(data, shown).c_str());
        // The placeholder had no entry in the search view, so it is mirrored now that its final
        // text is set.
        MirrorArchiveItem(item);
        if (keyChanged)
            SortArchiveItems(folderItem);
        m_tree.SelectItem(item);
        return;
    }

    if (textChanged) {
        m_tree.SetItemText(item, BuildArchiveItemText(data, shown).c_str());
        if (CVArchivesViewSearch* search = GetSearchView())
            search->SetMirrorText(item, m_tree.GetItemText(item));
    }
    SFilePathParts archive(m_tree.GetItemText(folderItem), data.m_strName, true);
    const CVJobArchiveUnload unload(archive, GetSafeHwnd());
    // The archive may still be loaded with its old content, so a job is queued to unload it.
    if (CVArchivesInterface* archives = CVArchivesInterface::GetInstance())
        archives->AddJob(&unload);
    // The header belongs to the old content. From here on GetArchivePropertiesOf returns null for
    // this archive.
    data.m_pProperties.reset();

    // Set around the mass change of the tree, as in ClearTree, and it has to be reset together
    // with the redraw state on the way out.
    m_bUpdating = true;
    m_tree.SetRedraw(FALSE);
    const bool empty = data.IsEmptyArchive();
    HTREEITEM first = m_tree.GetChildItem(item);
    for (HTREEITEM child = first; child; child = m_tree.GetNextSiblingItem(child)) {
        if (empty)
            SetItemChildrenButton(child, false);
        else if (m_tree.GetItemState(child, TVIS_EXPANDED) & TVIS_EXPANDED)
            m_tree.Expand(child, TVE_COLLAPSE);
        DeleteChildItems(child);
        // The views stay while their children are gone, so they are marked as not read. The cast
        // relies on the kinds from eKindContentView on being derived from CItemDataBase2.
        if (CItemDataBase* childData = GetItemData(child); childData && childData->m_uiKind >= eKindContentView)
            static_cast<CItemDataBase2*>(childData)->m_bChildrenRead = false;
    }
    // An archive that has no view items yet gets them here and is left collapsed.
    if (!first) {
        InsertArchiveViewItems(item, empty);
        SetItemChildrenButton(item, true);
        m_tree.Expand(item, TVE_COLLAPSE);
    }
    SetArchiveImage(item, false, false);
    SetArchiveState(item, false, false, false, true);
    m_tree.SetRedraw(TRUE);
    m_bUpdating = false;
    if (item == m_hCurrentArchiveItem) {
        HTREEITEM selected = m_tree.GetSelectedItem();
        // Selecting the item that is already selected would not count as a change. Clearing the
        // selection first makes the second call a new selection, so the other panes can follow the
        // new content.
        m_tree.SelectItem(nullptr);
        // If the item cannot be selected again, its parent takes its place, or the archive itself
        // if nothing was selected.
        if (!selected || !m_tree.SelectItem(selected))
            m_tree.SelectItem(selected ? m_tree.GetParentItem(selected) : item);
    }
    // Comes last, after the new data and texts are in place, because the comparison reads them.
    if (keyChanged)
        SortArchiveItems(folderItem);
}

// The result is true just when all three views were inserted. An empty archive gets them as well,
// but without expand buttons.
bool CVArchivesViewFilter::InsertArchiveViewItems(HTREEITEM archiveItem, bool empty, HTREEITEM* folderViewItem)
{
    if (folderViewItem)
        *folderViewItem = nullptr;
    CItemDataBase* archive = GetItemData(archiveItem);
    if (!archive || archive->m_uiKind != eKindArchive)
        return false;
    m_tree.SetRedraw(FALSE);
    struct SView
    {
        // Holds the data until its item exists. If an insertion fails, the object is freed with
        // the array and the loop goes on with the next view.
        std::unique_ptr<CItemDataBase2> data;
        const wchar_t* text;
        int image;
        bool children;
    } views[] = {
        {std::make_unique<CItemDataContentView>(), L"Content view", kImageContentView, false},
        {std::make_unique<CItemDataEntryPointView>(), L"Entry point view", kImageEntryPointView, !empty},
        {std::make_unique<CItemDataFolderView>(), L"Folder view", kImageFolderView, !empty},
    };
    int inserted = 0;
    HTREEITEM last = nullptr;
    for (SView& view : views) {
        std::wstring text = view.text;
        TVINSERTSTRUCTW insert;
        insert.hParent = archiveItem;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
        insert.item.pszText = text.data();
        insert.item.iImage = insert.item.iSelectedImage = view.image;
        insert.item.cChildren = view.children ? 1 : 0;
        insert.item.lParam = reinterpret_cast<LPARAM>(view.data.get());
        last = m_tree.InsertItem(&insert);
        if (!last)
            continue;
        view.data.release();
        ++inserted;
    }
    m_tree.SetRedraw(TRUE);
    // The folder view stands last in the table, so the last handle is its item when all three
    // insertions worked. Changing the order of the table would return another view.
    if (folderViewItem && inserted == 3)
        *folderViewItem = last;
    return inserted == 3;
}

// The item gets its own clone of the row, so it does not depend on how long the caller's row
// lives. The caller has to rule out duplicates, as ShowHierarchy does by UUID.
HTREEITEM CVArchivesViewFilter::InsertArchiveFolderItem(HTREEITEM parent, const CRowFiles& row, bool children)
{
    auto data = std::make_unique<CItemDataFolder>(std::unique_ptr<CRowFiles>(static_cast<CRowFiles*>(row.Clone())));
    // After the last sibling whose name sorts before this one.
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child)) {
        CItemDataBase* sibling = GetItemData(child);
        if (!sibling || sibling->m_uiKind != eKindFolder)
            break;
        const CRowFiles* siblingRow = static_cast<CItemDataFolder*>(sibling)->m_pRow.get();
        // Relies on the siblings being sorted by name. With A and C present, B stops at C and goes
        // behind A; a first sibling that does not sort before the row leaves TVI_FIRST.
        if (!siblingRow || !(siblingRow->GetName() < row.GetName()))
            break;
        after = child;
    }
    std::wstring text = row.GetName().GetText();
    TVINSERTSTRUCTW insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = text.data();
    insert.item.iImage = insert.item.iSelectedImage =
        row.GetType() == CRowFiles::kTypeFolder ? int{kImageArchiveFolder} : int{kImageArchiveProject};
    insert.item.cChildren = children ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(data.get());
    HTREEITEM item = m_tree.InsertItem(&insert);
    // If the insertion failed, the data stays with the unique_ptr and is freed on return.
    if (item)
        data.release();
    return item;
}

// ---- Filling and emptying ----

void CVArchivesViewFilter::FillImageList()
{
    if (!m_images.IsCreated())
        return;
    // Emptied from the end, so no image has to move up. Starting from an empty list is what makes
    // the image numbers match the table when the tree is filled again.
    while (m_images.GetImageCount() > 0)
        m_images.Remove(m_images.GetImageCount() - 1);
    for (UINT icon : kImageIcons)
        m_images.Add(kez::ui::LoadIconPixmap(icon, 16, 16));
    // Overlay numbers start at 1 because 0 stands for no overlay.
    int overlay = 1;
    for (UINT icon : kOverlayIcons)
        m_images.SetOverlayImage(m_images.Add(kez::ui::LoadIconPixmap(icon, 16, 16)), overlay++);
}

void CVArchivesViewFilter::StartMissingFolderTimer()
{
    // May be called once per missing folder: the flag makes sure that the timer is set a single
    // time. ClearTree resets the flag when it stops the timer.
    if (!m_bTimerRunning && GetSafeHwnd()) {
        SetTimer(kTimerMissingFolders, kMissingFoldersPeriodMs);
        m_bTimerRunning = true;
    }
}

void CVArchivesViewFilter::FillTree()
{
    CVArchivesFrame* frame = GetMasterFrame();
    // The tree is filled just when the window, the application, the frame and the details pane
    // exist, as the title of that pane is set right away.
    if (!GetSafeHwnd() || !AfxGetApp() || !frame ||
        !frame->GetArchivesPane(CVArchivesDockablePanesManager::ePaneDetails))
        return;
    frame->GetArchivesPane(CVArchivesDockablePanesManager::ePaneDetails)->SetWindowText(L"Details");
    if (!m_pWatcher)
        return;
    m_pWatcher->Start();
    if (!m_images.IsCreated())
        return;
    if (!GetDropTarget(&m_tree))
        RegisterDropTarget(&m_tree, CVDropTargetTcArchives());
    FillImageList();
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.SetRedraw(TRUE);

    // Read before anything is inserted, because the insertions below compare each new item with
    // it.
    m_strPendingSelection =
        CRegistryUtilityCU(SArchivesViewSettings::GetKey()).GetString(L"LastSelectedArchive", L"", false, false, false);

    COptionsArchivesGeneral::WatchedFolders watched;
    bool showMissing = false;
    if (COptionsArchivesGeneral* options = ArchivesOptions()) {
        watched = options->m_setWatchedFolders;
        showMissing = options->CopyValue<bool>(COptionsArchivesGeneral::idDoDisplayNotExistingWatchedFolders);
    }

    LoadDisplayedArchives();
    // A copy is walked, because ForgetDisplayedArchive erases from m_setDisplayed inside the loop
    // and would invalidate the iterator.
    const std::set<SFilePathParts, SFilePathPartsOrder> displayed = m_setDisplayed;
    for (const SFilePathParts& archive : displayed) {
        const std::wstring path = archive.GetFullPath().empty()
                                      ? JoinPath(archive.m_Folder, archive.m_Name + L"." + archive.m_Extension)
                                      : archive.GetFullPath();
        // An archive in a watched folder is no longer remembered singly, since the folder brings
        // it in below. One that cannot be added is forgotten too, so it is not tried again at the
        // next start.
        if (watched.count(archive.m_Folder) != 0 || !AddArchive(archive, false))
            ForgetDisplayedArchive(path);
    }

    for (const std::wstring& folder : watched) {
        if (SFilePathParts::IsValidFolder(folder) && std::filesystem::is_directory(folder)) {
            AddFolder(folder, false, true, false);
        } else if (showMissing) {
            // Each missing folder is listed once, also if the tree is filled again.
            if (std::find(m_vecMissingFolders.begin(), m_vecMissingFolders.end(), folder) == m_vecMissingFolders.end())
                m_vecMissingFolders.push_back(folder);
            StartMissingFolderTimer();
            InsertFolderItem(folder, true, true);
        }
    }
    // If the last selected item did not turn up, the wish is dropped here, so that an archive
    // arriving later does not take the selection.
    m_strPendingSelection.clear();

    // Collected after all insertions: a folder added later than this would lose its collapsed
    // mark.
    std::set<std::wstring> shown;
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
        shown.insert(m_tree.GetItemText(root));
    RemoveStaleCollapsedMarks(shown);

    if (HTREEITEM selected = m_tree.GetSelectedItem())
        m_tree.EnsureVisible(selected);
    // Comes last, as the search view takes over the finished tree and its image list.
    if (CVArchivesViewSearch* search = GetSearchView())
        search->InitFromArchiveTree(&m_images);
}

void CVArchivesViewFilter::ClearTree()
{
    // The search, the timer, the waiting messages and the watcher are stopped in turn before an
    // item is deleted, since their results would meet a tree that no longer holds the items.
    if (CVArchivesViewSearch* search = GetSearchView())
        search->StopSearch();
    if (m_bTimerRunning && GetSafeHwnd())
        KillTimer(kTimerMissingFolders);
    m_bTimerRunning = false;
    m_vecMissingFolders.clear();
    if (GetSafeHwnd())
        CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    if (m_pWatcher)
        m_pWatcher->Stop();
    if (GetDropTarget(&m_tree))
        RevokeDropTarget(&m_tree);
    m_strPendingSelection.clear();
    // Flags the mass deletion in the same way as UpdateArchiveItem does and is taken back as soon
    // as the items are gone.
    m_bUpdating = true;
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    m_bUpdating = false;
    // The maps and the handles below point to deleted items now, so they have to be emptied
    // together with the tree.
    m_mapArchives.clear();
    m_mapFolders.clear();
    m_setDisplayed.clear();
    m_hCurrentArchiveItem = nullptr;
    m_hCurrentViewItem = nullptr;
    m_hContextItem = nullptr;
    m_bMenuPending = false;
    while (m_images.GetImageCount() > 0)
        m_images.Remove(m_images.GetImageCount() - 1);
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
    if (CVArchivesView* content = GetMasterView())
        content->ClearContent();
}

// ---- Showing an object's place ----

void CVArchivesViewFilter::ShowHierarchy(const CVJobMessageArchiveGotHierarchy& hierarchy,
                                         const std::wstring& /*pendingSelection*/)
{
    const SFilePathParts& archive = hierarchy.m_Archive;
    if (archive.m_Folder.empty() || archive.m_Name.empty())
        return;
    // The archive has to be in the tree already; this method opens the way inside an archive but
    // does not add one.
    HTREEITEM archiveItem = FindArchiveItem(archive);
    if (!archiveItem)
        return;
    HTREEITEM folderView = nullptr;
    for (HTREEITEM child = m_tree.GetChildItem(archiveItem); child; child = m_tree.GetNextSiblingItem(child)) {
        CItemDataBase* data = GetItemData(child);
        if (data && data->m_uiKind == eKindFolderView)
            folderView = child;
    }
    // The views may not have been inserted yet. If they cannot be made there is no folder view to
    // hang the folders under.
    if (!folderView && !InsertArchiveViewItems(archiveItem, false, &folderView))
        return;
    m_tree.Expand(archiveItem, TVE_EXPAND);

    // The chain from the archive's root down to the object's folder.
    std::vector<const CVJobMessageArchiveGotHierarchy::CVHierarchy*> chain;
    // The levels are linked from the object's folder upwards, so they are collected in that order
    // and then reversed. A chain c, b, a with a at the root becomes a, b, c. Levels without a row
    // are left out.
    for (const auto* level = hierarchy.m_pHierarchy; level; level = level->m_pParent)
        if (level->m_pRow)
            chain.push_back(level);
    if (chain.empty())
        return;
    std::reverse(chain.begin(), chain.end());

    // Compares by UUID, so folders that are already in the tree are found and not inserted twice.
    auto findByUuid = [this](HTREEITEM parent, const CUUID& uuid) -> HTREEITEM {
        for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child)) {
            CItemDataBase* data = GetItemData(child);
            if (data && data->m_uiKind == eKindFolder) {
                const CRowFiles* row = static_cast<CItemDataFolder*>(data)->m_pRow.get();
                if (row && row->GetUUID() == uuid)
                    return child;
            }
        }
        return nullptr;
    };
    auto withChildren = [](const CRowFiles& row) {
        const auto* imageable = dynamic_cast<const CImageable*>(&row);
        return imageable && imageable->GetImage() >= 3;
    };

    HTREEITEM parent = folderView;
    for (const auto* level : chain) {
        // The siblings on this level are inserted as well, so the folder is complete when it is
        // marked as read below and need not be read again.
        for (const CRowFiles* other : level->m_vecOthers)
            if (other && !findByUuid(parent, other->GetUUID()))
                InsertArchiveFolderItem(parent, *other, withChildren(*other));
        HTREEITEM item = findByUuid(parent, level->m_pRow->GetUUID());
        if (!item)
            item = InsertArchiveFolderItem(parent, *level->m_pRow, withChildren(*level->m_pRow));
        if (CItemDataBase* data = GetItemData(parent); data && data->m_uiKind >= eKindContentView)
            static_cast<CItemDataBase2*>(data)->m_bChildrenRead = true;
        // Expanded after its children are in, since an item without children cannot open. The
        // found item then becomes the parent of the next level.
        m_tree.Expand(parent, TVE_EXPAND);
        if (!item)
            return;
        parent = item;
    }

    // If the list shows another folder, the tree selection is moved there. If the tree already has
    // that folder selected, the handler is called directly, because selecting it again would
    // report no change.
    CVArchivesView* content = GetMasterView();
    if (content && content->GetShownTreeItem() == parent) {
        // The folder is listed: the object is selected in the list as it stands.
        content->SelectObject(m_uuidPendingObject);
        // The wish is fulfilled, and leaving it set could select the object again in a later
        // listing.
        m_uuidPendingObject.Clear();
        return;
    }
    // Listed anew, the content list selects the pending object when its row arrives.
    if (m_tree.GetSelectedItem() != parent)
        m_tree.SelectItem(parent);
    else
        OnSelectItem(parent, false);
}

// ---- The other panes ----

CVArchivesViewSearch* CVArchivesViewFilter::GetSearchView()
{
    // Asked for again until the frame has a search view, then kept. The result may be null, so
    // callers test it.
    if (!m_pSearchView)
        if (CVArchivesFrame* frame = GetMasterFrame())
            m_pSearchView = frame->GetSearchView();
    return m_pSearchView;
}

// The kept pointer is not owned. A search view that goes away has to be reported here, or
// GetSearchView would go on returning it. Another view's address changes nothing.
void CVArchivesViewFilter::ForgetSearchView(const CVArchivesViewSearch* view)
{
    if (m_pSearchView == view)
        m_pSearchView = nullptr;
}

// Copies the text, images and overlay from the tree item itself, so the item must be finished and
// in its final place before the call.
void CVArchivesViewFilter::MirrorArchiveItem(HTREEITEM item)
{
    CVArchivesViewSearch* search = GetSearchView();
    HTREEITEM folderItem = m_tree.GetParentItem(item);
    if (!search || !folderItem)
        return;
    std::wstring text = m_tree.GetItemText(item);
    int image = 0;
    int selected = 0;
    m_tree.GetItemImage(item, image, selected);
    // The previous sibling fixes the place of the copy, and an item without one goes to the front.
    // The handles are those of this tree, so the search view has to translate them.
    HTREEITEM before = m_tree.GetPrevSiblingItem(item);
    TVINSERTSTRUCTW insert;
    insert.hParent = folderItem;
    insert.hInsertAfter = before ? before : TVI_FIRST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    insert.item.pszText = text.data();
    insert.item.iImage = image;
    insert.item.iSelectedImage = selected;
    insert.item.state = m_tree.GetItemState(item, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK;
    insert.item.stateMask = TVIS_OVERLAYMASK;
    search->AddMirrorItem(item, insert, m_tree.GetItemText(folderItem), IsWatchedFolderItem(folderItem));
}

// Puts back the neutral title and hides the values. The pane and the form are looked up
// separately, so one works without the other.
void CVArchivesViewFilter::ResetDetails()
{
    CVArchivesFrame* frame = GetMasterFrame();
    if (!frame)
        return;
    if (CVDockablePaneBase* pane = frame->GetArchivesPane(CVArchivesDockablePanesManager::ePaneDetails))
        pane->SetWindowText(L"Details");
    if (CVArchivesViewDetails* details = frame->GetViewDetails())
        details->ShowDetails(false);
}

// Sets the pane's title and the form together, so both name the same archive. The result is false
// if there is no details view to fill.
bool CVArchivesViewFilter::ShowArchiveDetails(const CFileFound& file, const SArchiveProperties& properties)
{
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesViewDetails* details = frame ? frame->GetViewDetails() : nullptr;
    if (!details)
        return false;
    if (CVDockablePaneBase* pane = frame->GetArchivesPane(CVArchivesDockablePanesManager::ePaneDetails))
        pane->SetWindowText((L"Details to archive '" + file.m_strName + L"'").c_str());
    details->ShowArchive(file, properties);
    return true;
}

// Without an item the selection is used. A folder is its own scope unless it is marked as missing,
// and any item inside an archive widens to the whole archive.
HTREEITEM CVArchivesViewFilter::GetSearchScopeItem(HTREEITEM item)
{
    if (!item)
        item = m_tree.GetSelectedItem();
    CItemDataBase* data = GetItemData(item);
    if (!data)
        return nullptr;
    if (data->m_uiKind == eKindDirectory) {
        int image = 0;
        int selected = 0;
        m_tree.GetItemImage(item, image, selected);
        return image == kImageFolderMissing ? nullptr : item;
    }
    return GetArchiveItemOf(item);
}

void CVArchivesViewFilter::StartSearch(HTREEITEM item, bool all)
{
    // The item is passed on as given and may be null. Without a frame no search is prepared.
    if (CVArchivesFrame* frame = GetMasterFrame())
        frame->PrepareSearchIn(item, all);
}
