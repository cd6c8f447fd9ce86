/*
 * Searches the checked archives for a text and shows their progress in a check-box tree that
 * mirrors the archive tree. m_mapMirror leads from the archive tree's items to the mirrors.
 * BeginSearch lists the checked archives in m_vecSearchList, starts jobs up to kMaxRunningSearches
 * and queues the other indexes in m_dequePending; m_mapRunning holds the running ones by path.
 * HandleJobMessage passes found rows to the result view, and a finished job leads to
 * OnArchiveSearchDone, which starts a waiting archive or ends the search. m_ui64Search changes
 * with each start and cancel, so that late messages can be told apart.
 */
#include "gui/archiveswindow/search/ArchivesViewSearch.h"

#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/abstractdata/VJobMessageArchiveLoadAllFinished.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/abstractdata/VJobMessageFinished.h"
#include "base/abstractdata/VJobUserData.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/archives/VJobArchiveGetRowsBase.h"
#include "base/archives/VQZMArchive.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/MessageBox.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/archiveswindow/search/ArchivesFrameSearch.h"
#include "gui/archiveswindow/search/ArchivesToolBarSearch.h"
#include "gui/archiveswindow/search/ArchivesViewSearchResult.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/ImageList.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNCREATE(CVArchivesViewSearch, "CVArchivesViewSearch", CView)

const wchar_t* const CVArchivesViewSearch::kNoSearchTermText =
    L"Sorry,\nno search can be performed, because no search term has been entered.";
const wchar_t* const CVArchivesViewSearch::kNoArchiveText =
    L"Sorry,\nno search can be performed, because no archive is checked.";
// Shown when archives are checked but each of them carries the damaged overlay.
const wchar_t* const CVArchivesViewSearch::kOnlyCorruptText =
    L"Sorry,\nno search can be performed, because either no archive is checked at all or only corrupt ones are "
    L"checked.";

namespace {

constexpr std::uint32_t kJobKindSearch = CVJobArchiveGetContent::eModeSearch;
// The values of m_uiMessageType that HandleJobMessage tells apart, together with the load result's
// own type.
constexpr std::uint32_t kSearchMessageFinished = 0;
constexpr std::uint32_t kMessageLoading = 4;
constexpr std::uint32_t kMessageSearchStarted = 8;
constexpr std::uint32_t kMessageRows = 9;
// The tree's size at creation only; the anchors set in OnInitialUpdate make it follow the view.
constexpr int kSearchFormWidth = 280;
constexpr int kSearchFormHeight = 320;
constexpr int kImageFolder = 1;

// Which search a job belongs to, so that the messages of a cancelled search's jobs that
// arrive after a new search began are told apart. Deleted with the job's finished message.
class CVArchivesSearchJobUserData : public CVJobUserData
{
public:
    explicit CVArchivesSearchJobUserData(std::uint64_t search) : CVJobUserData(true), m_ui64Search(search) {}

    // The view's search counter when the job was made. HandleJobMessage drops a message whose
    // number differs from the current one.
    std::uint64_t m_ui64Search;
};

SFilePathParts SplitPath(const std::wstring& path)
{
    SFilePathParts parts;
    parts.SetFullPath(path, true, nullptr);
    return parts;
}

} // namespace

BEGIN_MESSAGE_MAP(CVArchivesViewSearch, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CVArchivesViewSearch::OnIdleUpdateCmdUI)
ON_NOTIFY(NM_CLICK, CVArchivesViewSearch::kTreeId, &CVArchivesViewSearch::OnClick)
ON_NOTIFY(TVN_KEYDOWN, CVArchivesViewSearch::kTreeId, &CVArchivesViewSearch::OnKeyDown)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CVArchivesViewSearch::OnArchiveJobMessage)
END_MESSAGE_MAP()

CVArchivesViewSearch::CVArchivesViewSearch() : CVViewWithMasterFrameBase(kTemplateId) {}

CVArchivesViewSearch::~CVArchivesViewSearch() = default;

// ---- Window ----

int CVArchivesViewSearch::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES |
                        TVS_LINESATROOT | TVS_FULLROWSELECT | TVS_TRACKSELECT | TVS_SHOWSELALWAYS;
    const RECT rect{0, 0, kSearchFormWidth, kSearchFormHeight};
    // A result of -1 makes the creation of the whole view fail, so the other methods need not
    // expect a view that lives on without its tree.
    return m_tree.Create(L"SysTreeView32", nullptr, style, rect, this, kTreeId) ? 0 : -1;
}

void CVArchivesViewSearch::OnInitialUpdate()
{
    CVViewWithMasterFrameBase::OnInitialUpdate();
    AddAnchor(&m_tree, TOP_LEFT, BOTTOM_RIGHT);
}

void CVArchivesViewSearch::OnDestroy()
{
    // Set first, so that a job message handled during the teardown is dropped by HandleJobMessage.
    m_bDestroying = true;
    if (GetSafeHwnd())
        CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    // The archive tree reports its changes to this view's mirrors, so it has to let go of the view
    // before the mirrors are gone.
    if (CVArchivesViewFilter* tree = GetArchiveTree())
        tree->ForgetSearchView(this);
    m_mapMirror.clear();
    m_mapRunning.clear();
    m_dequePending.clear();
    m_vecSearchList.clear();
    CResizableFormView::OnDestroy();
}

LRESULT CVArchivesViewSearch::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // FALSE leaves controls without a command handler enabled.
    UpdateDialogControls(this, FALSE);
    return 0;
}

CVArchivesViewFilter* CVArchivesViewSearch::GetArchiveTree()
{
    CVArchivesFrame* frame = GetSafeHwnd() ? GetMasterFrame() : nullptr;
    return frame ? frame->GetViewFilter() : nullptr;
}

CVArchivesToolBarSearch* CVArchivesViewSearch::GetToolBar()
{
    auto* frame = dynamic_cast<CVArchivesFrameSearch*>(GetParent());
    return frame ? frame->GetSearchToolBar() : nullptr;
}

void CVArchivesViewSearch::ShowMessage(const wchar_t* text)
{
    AfxMessageBox(text, MB_OK);
}

CVArchivesViewSearchResultMain* CVArchivesViewSearch::GetResultView()
{
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesDockablePaneSearchResultMain* pane = frame ? frame->GetSearchResultPane() : nullptr;
    return pane ? pane->GetResultView() : nullptr;
}

// ---- Overlays ----

UINT CVArchivesViewSearch::GetItemOverlay(HTREEITEM item) const
{
    // The overlay's index lies in bits 8 to 11 of the item state: a state of 0x0200 gives 2. A
    // null item gives 0.
    return item ? (m_tree.GetItemState(item, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) >> 8 : 0;
}

// A null item is ignored. The search relies on this, since EraseMirror sets the handles of removed
// archives to null while their jobs go on.
void CVArchivesViewSearch::SetItemOverlay(HTREEITEM item, UINT overlay)
{
    if (item)
        m_tree.SetItemState(item, INDEXTOOVERLAYMASK(overlay), TVIS_OVERLAYMASK);
}

bool CVArchivesViewSearch::IsItemBold(HTREEITEM item) const
{
    return item && (m_tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
}

// ---- Mirror ----

HTREEITEM CVArchivesViewSearch::GetMirrorItem(HTREEITEM archiveTreeItem) const
{
    const auto found = m_mapMirror.find(archiveTreeItem);
    return found != m_mapMirror.end() ? found->second : nullptr;
}

// Takes the insert data used for the archive tree, whose parent is that tree's folder. The
// folder's mirror is made together with its first archive. If a later step fails, what was added
// is taken back, so tree and map keep the same items.
void CVArchivesViewSearch::AddMirrorItem(HTREEITEM archiveTreeItem, const TVINSERTSTRUCTW& insert,
                                         const std::wstring& folderText, bool watched)
{
    if (!m_tree.GetSafeHwnd() || !archiveTreeItem)
        return;
    HTREEITEM folder = GetMirrorItem(insert.hParent);
    const bool newFolder = folder == nullptr;
    if (newFolder) {
        // pszText is not const, so the text needs a writable copy that lives until the insertion.
        std::wstring text = folderText;
        TVINSERTSTRUCTW folderInsert;
        folderInsert.hParent = TVI_ROOT;
        folderInsert.hInsertAfter = TVI_SORT;
        folderInsert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_STATE;
        folderInsert.item.pszText = text.data();
        folderInsert.item.iImage = folderInsert.item.iSelectedImage = kImageFolder;
        // Shows the expand button although the first archive is only inserted further down.
        folderInsert.item.cChildren = 1;
        folderInsert.item.state = watched ? INDEXTOOVERLAYMASK(kOverlayWatched) : 0;
        folderInsert.item.stateMask = TVIS_OVERLAYMASK;
        folder = m_tree.InsertItem(&folderInsert);
        if (!folder)
            return;
        // A folder that cannot be entered in the map would never be found again, so it is removed.
        if (!m_mapMirror.emplace(insert.hParent, folder).second) {
            m_tree.DeleteItem(folder);
            return;
        }
    }
    TVINSERTSTRUCTW mirror = insert;
    std::wstring text = insert.item.pszText ? insert.item.pszText : L"";
    mirror.hParent = folder;
    // The neighbour is a handle of the archive tree and has to be translated. TVI_FIRST is kept;
    // TVI_LAST, TVI_SORT or a neighbour without a mirror are not in the map and lead to TVI_LAST.
    if (insert.hInsertAfter != TVI_FIRST) {
        HTREEITEM after = GetMirrorItem(insert.hInsertAfter);
        mirror.hInsertAfter = after ? after : TVI_LAST;
    }
    // Only text, images and state are taken over. The parameter is always set, since
    // CompareMirrors needs it.
    mirror.item.mask = (insert.item.mask & (TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE)) | TVIF_PARAM;
    mirror.item.pszText = text.data();
    // The archive tree's item, to keep the mirrors in its order.
    mirror.item.lParam = reinterpret_cast<LPARAM>(archiveTreeItem);
    HTREEITEM item = m_tree.InsertItem(&mirror);
    if (item && m_mapMirror.emplace(archiveTreeItem, item).second) {
        // A new archive starts out checked. The folder is checked and expanded only when it is
        // new, so an existing folder keeps what the user chose; expanding needs the child to be
        // there already.
        m_tree.SetCheck(item, TRUE);
        if (newFolder) {
            m_tree.SetCheck(folder, TRUE);
            m_tree.Expand(folder, TVE_EXPAND);
        }
        return;
    }
    // The item was inserted but not mapped because the archive has a mirror already; the older one
    // stays.
    if (item)
        m_tree.DeleteItem(item);
    if (newFolder) {
        m_tree.DeleteItem(folder);
        m_mapMirror.erase(insert.hParent);
    }
}

// Removes one item from the map, the search's lists and the tree.
void CVArchivesViewSearch::EraseMirror(HTREEITEM archiveTreeItem)
{
    const auto found = m_mapMirror.find(archiveTreeItem);
    if (found == m_mapMirror.end())
        return;
    // Copied out first, because erasing makes the iterator invalid.
    const HTREEITEM item = found->second;
    m_mapMirror.erase(found);
    // A search keeps no handle of a gone item.
    for (SSearchEntry& entry : m_vecSearchList)
        if (entry.m_hItem == item)
            entry.m_hItem = nullptr;
    // The entry itself stays with a null handle: its job still runs and holds a slot until its
    // finished message arrives.
    for (auto& [path, running] : m_mapRunning)
        if (running == item)
            running = nullptr;
    m_tree.DeleteItem(item);
}

// A folder goes with its last archive: of two archives, removing the first leaves the folder,
// removing the second removes it too.
void CVArchivesViewSearch::RemoveMirrorItem(HTREEITEM archiveTreeItem)
{
    HTREEITEM item = GetMirrorItem(archiveTreeItem);
    if (!item)
        return;
    // Read before EraseMirror, since a deleted item has no parent to ask for.
    HTREEITEM parent = m_tree.GetParentItem(item);
    EraseMirror(archiveTreeItem);
    if (!parent || parent == TVI_ROOT || m_tree.GetChildItem(parent))
        return;
    // The map is keyed by the archive tree's items, so the folder's key has to be searched by its
    // value.
    const auto folder = std::find_if(m_mapMirror.begin(), m_mapMirror.end(),
                                     [parent](const auto& entry) { return entry.second == parent; });
    if (folder != m_mapMirror.end())
        EraseMirror(folder->first);
    else
        m_tree.DeleteItem(parent);
}

void CVArchivesViewSearch::SetMirrorImage(HTREEITEM archiveTreeItem, int image)
{
    if (HTREEITEM item = GetMirrorItem(archiveTreeItem))
        m_tree.SetItemImage(item, image, image);
}

// The states rank in this order: an archive that is both loading and failed shows as loading. With
// none of them the mirror takes the overlay that the archive tree shows.
void CVArchivesViewSearch::MirrorArchiveState(HTREEITEM archiveTreeItem, bool loading, bool failed, bool inaccessible)
{
    HTREEITEM item = GetMirrorItem(archiveTreeItem);
    if (!item)
        return;
    UINT overlay = kOverlayNone;
    if (loading)
        overlay = kOverlayLoading;
    else if (failed)
        overlay = kOverlayDamaged;
    else if (inaccessible)
        overlay = kOverlayInaccessible;
    else if (CVArchivesViewFilter* tree = GetArchiveTree())
        overlay = tree->GetItemOverlay(archiveTreeItem);
    SetItemOverlay(item, overlay);
}

void CVArchivesViewSearch::SetMirrorText(HTREEITEM archiveTreeItem, const std::wstring& text)
{
    if (HTREEITEM item = GetMirrorItem(archiveTreeItem))
        m_tree.SetItemText(item, text.c_str());
}

namespace {

// Each archive tree item with its place among its siblings, counted from 0.
struct SMirrorOrder
{
    std::map<HTREEITEM, int> positions;
};

// The two parameters are the archive tree items that AddMirrorItem stored in the mirrors. Places 0
// and 2 give -1, the first before the second.
int CompareMirrors(LPARAM first, LPARAM second, LPARAM sort)
{
    const auto& positions = reinterpret_cast<const SMirrorOrder*>(sort)->positions;
    const auto a = positions.find(reinterpret_cast<HTREEITEM>(first));
    const auto b = positions.find(reinterpret_cast<HTREEITEM>(second));
    // An item without a place gets -1 and so comes before the others.
    const int pa = a != positions.end() ? a->second : -1;
    const int pb = b != positions.end() ? b->second : -1;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

} // namespace

// Numbers the children of the archive tree's folder in their present order and sorts the mirrors
// by these numbers.
void CVArchivesViewSearch::SortMirrorItems(HTREEITEM archiveTreeFolder)
{
    HTREEITEM folder = GetMirrorItem(archiveTreeFolder);
    CVArchivesViewFilter* tree = GetArchiveTree();
    if (!folder || !tree)
        return;
    SMirrorOrder order;
    int position = 0;
    CTreeCtrl& archives = tree->GetTree();
    for (HTREEITEM child = archives.GetChildItem(archiveTreeFolder); child; child = archives.GetNextSiblingItem(child))
        order.positions.emplace(child, position++);
    TVSORTCB sort;
    sort.hParent = folder;
    sort.lpfnCompare = &CompareMirrors;
    // The order lives on the stack, which is enough because SortChildrenCB returns only after the
    // sorting is done.
    sort.lParam = reinterpret_cast<LPARAM>(&order);
    m_tree.SortChildrenCB(&sort);
}

// Mirrors carry the image indexes of the archive tree's items, so they show the right pictures
// only with a matching image list.
void CVArchivesViewSearch::InitFromArchiveTree(CImageList* images)
{
    if (CVArchivesToolBarSearch* toolBar = GetToolBar())
        toolBar->FillSearchTexts();
    if (m_tree.GetSafeHwnd())
        m_tree.SetImageList(images, TVSIL_NORMAL);
}

// ---- Checks ----

void CVArchivesViewSearch::SetChildrenChecked(HTREEITEM parent, bool checked)
{
    for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child))
        m_tree.SetCheck(child, checked ? TRUE : FALSE);
}

// A click on the row toggles the check, not just one on the box, and a folder passes its new state
// on to its archives.
void CVArchivesViewSearch::OnItemClicked(HTREEITEM item, UINT hitFlags)
{
    // The expand button and the indent are not among these flags, so opening a folder leaves the
    // checks alone.
    if (!item || !(hitFlags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON | TVHT_ONITEMRIGHT)))
        return;
    // The control has toggled a clicked check box already when the click is told.
    const bool onCheckBox = (hitFlags & TVHT_ONITEMSTATEICON) != 0;
    const bool checked = m_tree.GetCheck(item) != FALSE;
    // For an unchecked item, a click on the box finds it already checked and keeps that; a click
    // on the label finds it unchecked and checks it here. Both end with next true.
    const bool next = onCheckBox ? checked : !checked;
    if (!onCheckBox)
        m_tree.SetCheck(item, next ? TRUE : FALSE);
    if (m_tree.GetParentItem(item))
        return;
    SetChildrenChecked(item, next);
    // Checking a folder opens it; unchecking does not close it.
    if (next && !(m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
        m_tree.Expand(item, TVE_EXPAND);
}

// Archives are left to the control. For a folder the coming state is worked out in advance: an
// unchecked folder is about to be checked, so its archives are checked now.
void CVArchivesViewSearch::OnSpaceOnItem(HTREEITEM item)
{
    if (!item || m_tree.GetParentItem(item))
        return;
    // The control toggles the item itself after this.
    const bool next = m_tree.GetCheck(item) == FALSE;
    SetChildrenChecked(item, next);
    if (next && !(m_tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
        m_tree.Expand(item, TVE_EXPAND);
}

void CVArchivesViewSearch::OnClick(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // NM_CLICK does not tell the item, so it is found from the cursor's position.
    POINT point{0, 0};
    GetCursorPos(&point);
    m_tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(CPoint(point.x, point.y), &flags);
    OnItemClicked(item, flags);
}

void CVArchivesViewSearch::OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* key = reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR);
    if (key && key->wVKey == VK_SPACE)
        OnSpaceOnItem(m_tree.GetSelectedItem());
}

// A null item or TVI_ROOT stands for all archives; otherwise only the given archive or folder ends
// up checked.
void CVArchivesViewSearch::CheckArchivesToSearch(HTREEITEM archiveTreeItem)
{
    const bool all = !archiveTreeItem || archiveTreeItem == TVI_ROOT;
    HTREEITEM mirror = all ? nullptr : GetMirrorItem(archiveTreeItem);
    // Without a mirror the present checks stay as they are.
    if (!all && !mirror)
        return;
    // For a single item this first clears and closes everything, so that no earlier choice is
    // searched along with it.
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
        m_tree.SetCheck(root, all ? TRUE : FALSE);
        SetChildrenChecked(root, all);
        m_tree.Expand(root, all ? TVE_EXPAND : TVE_COLLAPSE);
    }
    if (all) {
        if (HTREEITEM first = m_tree.GetRootItem())
            m_tree.EnsureVisible(first);
        return;
    }
    m_tree.SetCheck(mirror, TRUE);
    // An item with children is a folder, and all its archives are checked. For an archive, the
    // folder is only opened and stays unchecked.
    if (m_tree.GetChildItem(mirror)) {
        SetChildrenChecked(mirror, true);
        m_tree.Expand(mirror, TVE_EXPAND);
    } else if (HTREEITEM parent = m_tree.GetParentItem(mirror)) {
        m_tree.Expand(parent, TVE_EXPAND);
    }
    m_tree.SelectItem(mirror);
    m_tree.EnsureVisible(mirror);
}

// ---- Searching ----

void CVArchivesViewSearch::StartSearch()
{
    if (!IsSearching()) {
        BeginSearch();
    } else if (!m_bRestart) {
        // Set before the cancel, because CancelSearch itself reaches OnArchiveSearchDone, which
        // reads the flag and begins the new search.
        m_bRestart = true;
        CancelSearch();
    }
}

// What can refuse the search is checked first: toolbar, text, a usable archive and the result
// pane. Until then the lists and overlays are untouched.
void CVArchivesViewSearch::BeginSearch()
{
    if (IsSearching())
        return;
    CVArchivesViewFilter* archiveTree = GetArchiveTree();
    CVArchivesToolBarSearch* toolBar = archiveTree ? GetToolBar() : nullptr;
    if (!toolBar)
        return;
    std::wstring text;
    toolBar->GetSearchText(text);
    if (text.empty()) {
        ShowMessage(kNoSearchTermText);
        return;
    }
    bool usable = false;
    bool corrupt = false;
    // Stops at the first archive that can be searched. A damaged one is only remembered, to choose
    // the right message if no usable one turns up.
    for (HTREEITEM root = m_tree.GetRootItem(); root && !usable; root = m_tree.GetNextSiblingItem(root))
        for (HTREEITEM item = m_tree.GetChildItem(root); item && !usable; item = m_tree.GetNextSiblingItem(item)) {
            if (!m_tree.GetCheck(item))
                continue;
            if (GetItemOverlay(item) == kOverlayDamaged)
                corrupt = true;
            else
                usable = true;
        }
    if (!usable) {
        ShowMessage(corrupt ? kOnlyCorruptText : kNoArchiveText);
        return;
    }
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesDockablePaneSearchResultMain* resultPane = frame ? frame->GetSearchResultPane() : nullptr;
    if (!resultPane)
        return;

    m_dequePending.clear();
    m_mapRunning.clear();
    m_vecSearchList.clear();
    // With this setting the item texts carry an appendix that is not part of the file name and has
    // to be cut off.
    const bool appendix = archiveTree->GetSettings().m_ucDisplayAppendix != 0;
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
        const std::wstring folder = m_tree.GetItemText(root);
        for (HTREEITEM item = m_tree.GetChildItem(root); item; item = m_tree.GetNextSiblingItem(item)) {
            // Damaged archives are passed over even when checked and keep their overlay.
            if (GetItemOverlay(item) == kOverlayDamaged)
                continue;
            // Bold marks an archive with found rows, so the marks of the previous search are taken
            // off.
            m_tree.SetItemState(item, 0, TVIS_BOLD);
            if (!m_tree.GetCheck(item)) {
                SetItemOverlay(item, kOverlayNone);
                continue;
            }
            // Without the folder's text no path can be formed for any of its archives, so the rest
            // of the folder is skipped.
            if (folder.empty()) {
                SetItemOverlay(item, kOverlayNone);
                break;
            }
            std::wstring name = m_tree.GetItemText(item);
            if (!name.empty() && appendix) {
                // The appendix follows the name after a blank: " (...)".
                const std::size_t open = name.rfind(L'(');
                // The last bracket counts, so brackets in the name itself stay: "Gear (old) (3)"
                // has it at 11, and the first 10 characters give "Gear (old)". A text without a
                // bracket becomes empty and is skipped below.
                name = open == std::wstring::npos ? std::wstring() : name.substr(0, open > 0 ? open - 1 : 0);
            }
            if (name.empty()) {
                SetItemOverlay(item, kOverlayNone);
                continue;
            }
            const SFilePathParts parts(folder, name + L"." + g_strArchiveExtension, true);
            const std::wstring path = SFilePathParts::IsValid(&parts, false) ? parts.GetFullPath() : std::wstring();
            if (path.empty()) {
                SetItemOverlay(item, kOverlayNone);
                continue;
            }
            m_vecSearchList.push_back(SSearchEntry{path, item});
            SetItemOverlay(item, kOverlaySearching);
        }
    }
    m_tree.Invalidate();
    // With an empty list the button's image and the result pane stay as they are.
    if (!m_vecSearchList.empty()) {
        // Kept for the whole search, so that waiting archives look for the same text even if the
        // box is edited meanwhile.
        m_strSearchText = text;
        // Raised before the first job is made, since each job carries this number.
        ++m_ui64Search;
        toolBar->ShowCancelImage();
        resultPane->OnSearchStarted(m_vecSearchList.size() == 1, text);
        resultPane->ShowPane(/*bShow=*/TRUE, /*bDelay=*/FALSE, /*bActivate=*/TRUE);
        // With a limit of 2 and five archives, for example, 0 and 1 would start and 2, 3 and 4
        // would wait.
        for (std::size_t index = 0; index < m_vecSearchList.size(); ++index) {
            if (index < kMaxRunningSearches)
                SearchArchive(index);
            else
                m_dequePending.push_back(index);
        }
        // Refused jobs leave free slots: the waiting archives take them.
        while (m_mapRunning.size() < kMaxRunningSearches && !m_dequePending.empty()) {
            const std::size_t next = m_dequePending.front();
            m_dequePending.pop_front();
            SearchArchive(next);
        }
        // If no job was accepted, no finished message will come, so the search has to be ended
        // here.
        if (!IsSearching())
            OnArchiveSearchDone(false);
    }
    if (CVArchivesToolBarSearch* bar = GetToolBar())
        bar->FocusSearchText();
}

// Starts the job for one entry of the list and takes up a running slot.
void CVArchivesViewSearch::SearchArchive(std::size_t index)
{
    if (index >= m_vecSearchList.size())
        return;
    const SSearchEntry& entry = m_vecSearchList[index];
    // Entered before AddJob, because messages of archives outside this map are dropped. A path
    // that is already running is not searched twice, and its second item is marked as cancelled.
    if (!m_mapRunning.emplace(entry.m_strPath, entry.m_hItem).second) {
        SetItemOverlay(entry.m_hItem, kOverlayCancelled);
        return;
    }
    CVArchivesInterface* archives = CVArchivesInterface::GetInstance();
    // The user data goes with the job, also when the job is refused.
    const CVJobArchiveGetContent job(SplitPath(entry.m_strPath), kJobKindSearch, GetSafeHwnd(),
                                     new CVArchivesSearchJobUserData(m_ui64Search), true, {}, 0, false,
                                     CVJobArchiveGetRowsBase::eColAll, false, false, m_strSearchText);
    if (!archives || !archives->AddJob(&job)) {
        // Frees the slot again; the callers go by the size of this map when they start waiting
        // archives.
        m_mapRunning.erase(entry.m_strPath);
        SetItemOverlay(entry.m_hItem, kOverlayCancelled);
    }
}

// Takes back the jobs, waits a moment, drops what they have posted and marks each unfinished
// archive as cancelled. Archives already done keep their overlay.
void CVArchivesViewSearch::CancelSearch()
{
    if (m_bCancelling || !IsSearching())
        return;
    // Blocks the toolbar's commands and a second cancel until OnArchiveSearchDone resets it.
    m_bCancelling = true;
    if (CVArchivesInterface* archives = CVArchivesInterface::PeekInstance())
        for (const auto& [path, item] : m_mapRunning)
            archives->RemoveJobsOfWindow(SplitPath(path), GetSafeHwnd());
    ::Sleep(kCancelWaitMs);
    // Comes after the wait, to catch what the jobs posted meanwhile. Messages arriving still later
    // fail the comparison of the search number.
    CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    // The overlays are set before the map is cleared, since the map holds the items.
    for (const auto& [path, item] : m_mapRunning)
        SetItemOverlay(item, kOverlayCancelled);
    m_mapRunning.clear();
    // The queue holds indexes into m_vecSearchList, not items.
    for (std::size_t index : m_dequePending)
        if (index < m_vecSearchList.size())
            SetItemOverlay(m_vecSearchList[index].m_hItem, kOverlayCancelled);
    m_dequePending.clear();
    // Jobs still running belong to no search from now on.
    ++m_ui64Search;
    m_tree.Invalidate();
    OnArchiveSearchDone(true);
}

// Reached when an archive is finished, after a cancel, and when no job was accepted. It either
// goes on with the search or closes it.
void CVArchivesViewSearch::OnArchiveSearchDone(bool cancelled)
{
    // A waiting archive takes the free slot. The loop goes past refused jobs only as long as
    // nothing runs, so the search does not stand still with archives left in the queue.
    while (m_mapRunning.size() < kMaxRunningSearches && !m_dequePending.empty()) {
        const std::size_t next = m_dequePending.front();
        m_dequePending.pop_front();
        SearchArchive(next);
        if (!m_mapRunning.empty())
            break;
    }
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesDockablePaneSearchResultMain* pane = frame ? frame->GetSearchResultPane() : nullptr;
    CVArchivesViewSearchResultMain* results = pane ? pane->GetResultView() : nullptr;
    // Other archives are still being searched, so only the progress is shown.
    if (IsSearching()) {
        if (results)
            results->SetSearchProgress(pane->GetResultStatusBar());
        return;
    }
    m_bCancelling = false;
    if (m_bRestart) {
        // Cleared before BeginSearch, or the end of the new search would start yet another one.
        // m_bCancelling has been reset above for the same call.
        m_bRestart = false;
        BeginSearch();
        return;
    }
    if (results)
        results->SetSearchFinished(cancelled, pane->GetResultStatusBar());
    if (CVArchivesToolBarSearch* toolBar = GetToolBar())
        toolBar->ShowStartImage();
}

// Also works without a running search: the result pane is told in either case, and messages still
// pending for the window are dropped.
void CVArchivesViewSearch::StopSearch()
{
    if (IsSearching())
        CancelSearch();
    CVArchivesFrame* frame = GetMasterFrame();
    if (CVArchivesDockablePaneSearchResultMain* pane = frame ? frame->GetSearchResultPane() : nullptr)
        pane->OnSearchStopped();
    if (GetSafeHwnd())
        CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
}

// ---- Job messages ----

LRESULT CVArchivesViewSearch::OnArchiveJobMessage(WPARAM wParam, LPARAM)
{
    // The message travels as a pointer in wParam, and HandleJobMessage takes over its ownership.
    HandleJobMessage(reinterpret_cast<CVJobMessage*>(wParam));
    return 0;
}

// Null means either that the archive is not running or that its mirror was removed meanwhile.
// Callers who need the difference have to ask m_mapRunning.
HTREEITEM CVArchivesViewSearch::FindRunningItem(const SFilePathParts& archive, std::wstring* path) const
{
    const auto found = m_mapRunning.find(archive.GetFullPath());
    if (found == m_mapRunning.end())
        return nullptr;
    if (path)
        *path = found->first;
    return found->second;
}

// Does nothing if the mirror shows a loaded image already; otherwise the image is set through the
// archive tree.
void CVArchivesViewSearch::MarkArchiveLoaded(HTREEITEM item, const SFilePathParts& archive)
{
    int image = 0;
    int selected = 0;
    if (item && m_tree.GetItemImage(item, image, selected) && CVArchivesViewFilter::IsLoadedImage(image))
        return;
    CVArchivesViewFilter* tree = GetArchiveTree();
    if (HTREEITEM archiveItem = tree ? tree->FindArchiveItem(archive) : nullptr)
        tree->SetArchiveImage(archiveItem, true, true);
}

// Turns the result of loading into overlays for the archive tree and for the mirror.
void CVArchivesViewSearch::ApplyLoadResult(HTREEITEM item, const SFilePathParts& archive, std::uint32_t result)
{
    using Result = CVJobMessageArchiveLoadAllFinished;
    if (result == Result::eLoaded) {
        MarkArchiveLoaded(item, archive);
        // A loaded archive is searched next, so the loading overlay gives way to the searching
        // one.
        SetItemOverlay(item, kOverlaySearching);
        return;
    }
    // Failure is what remains: any result other than loaded, cancelled, in use or not found counts
    // as damaged. In use and not found count as inaccessible, and cancelled is neither.
    const bool failed = result != Result::eCancelled && result != Result::eInUse && result != Result::eNotFound;
    const bool inaccessible = result == Result::eInUse || result == Result::eNotFound;
    CVArchivesViewFilter* tree = GetArchiveTree();
    HTREEITEM archiveItem = tree ? tree->FindArchiveItem(archive) : nullptr;
    // The mirror is left out of this call because its overlay is set below. For a cancelled load
    // that overlay is read from the archive tree, so the state there has to be updated first.
    if (archiveItem)
        tree->SetArchiveState(archiveItem, false, failed, inaccessible, /*mirror=*/false);
    if (failed)
        SetItemOverlay(item, kOverlayDamaged);
    else if (inaccessible)
        SetItemOverlay(item, kOverlayInaccessible);
    else
        SetItemOverlay(item, archiveItem ? tree->GetItemOverlay(archiveItem) : kOverlayNone);
}

// Owns the message from here on. It is used only if it comes from a job of the current search and
// its archive is still listed as running; otherwise it is dropped together with its rows.
void CVArchivesViewSearch::HandleJobMessage(CVJobMessage* message)
{
    if (!message)
        return;
    std::unique_ptr<CVJobMessage> owned(message);
    auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(message);
    // Rows not handed on go with the message.
    struct SDropRows
    {
        // Null for a message without rows. The guard is declared after the owner, so on an early
        // return it clears the rows while the message still exists.
        CVJobMessageArchiveRowFiles* rows;
        ~SDropRows()
        {
            if (rows)
                rows->ClearRows();
        }
    } drop{rows};
    // Without a search no job message is wanted, so those still waiting for this window are
    // dropped along with this one.
    if (m_bDestroying || !IsSearching()) {
        if (GetSafeHwnd())
            CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
        return;
    }
    CVArchivesFrame* frame = GetMasterFrame();
    const auto* search = dynamic_cast<const CVArchivesSearchJobUserData*>(message->m_pUserData);
    // If a job was made in search 3, a cancel raises the counter to 4 and a new search to 5, so
    // the job's late messages no longer match.
    if (!frame || !frame->IsActive() || message->m_uiJobType != kJobKindSearch || !search ||
        search->m_ui64Search != m_ui64Search)
        return;
    const auto* general = dynamic_cast<const CVJobMessageArchiveGeneral*>(message);
    if (!general)
        return;
    const SFilePathParts archive = general->m_Archive;
    std::wstring path;
    // The map is asked rather than the item, because an archive whose mirror was removed has a
    // null item but must still be finished to free its slot.
    if (m_mapRunning.count(archive.GetFullPath()) == 0)
        return;
    HTREEITEM item = FindRunningItem(archive, &path);
    switch (message->m_uiMessageType) {
    case kMessageLoading:
        SetItemOverlay(item, kOverlayLoading);
        break;
    case CVJobMessageArchiveLoadAllFinished::kMessageType:
        ApplyLoadResult(item, archive, static_cast<const CVJobMessageArchiveLoadAllFinished*>(general)->m_uiResult);
        break;
    case kMessageSearchStarted:
        MarkArchiveLoaded(item, archive);
        SetItemOverlay(item, kOverlaySearching);
        break;
    case kMessageRows:
        if (!rows)
            break;
        // Bold marks the archives in which something was found.
        if (item)
            m_tree.SetItemState(item, TVIS_BOLD, TVIS_BOLD);
        if (auto* pane = frame->GetSearchResultPane(); pane && pane->GetResultView()) {
            pane->GetResultView()->AddpRowFiles(*rows, path, pane->GetResultStatusBar());
            // The result view has taken the rows. Emptying the list keeps the guard above from
            // clearing them a second time.
            rows->m_vecRows.clear();
        }
        break;
    case kSearchMessageFinished: {
        const auto* finished = dynamic_cast<const CVJobMessageFinished*>(message);
        const bool failed = finished && finished->m_uiStatus != 0;
        const UINT overlay = GetItemOverlay(item);
        // An archive that could not be loaded keeps the overlay telling why, instead of being
        // shown as done.
        if (overlay != kOverlayInaccessible && overlay != kOverlayDamaged) {
            SetItemOverlay(item, kOverlayDone);
            m_tree.Invalidate();
        }
        // The slot has to be free before OnArchiveSearchDone looks for room for a waiting archive.
        // The path is a copy, so erasing the entry does not affect it.
        m_mapRunning.erase(path);
        // Nothing of the message is used from here on; the status was read above. It is released
        // before the next archive or a whole new search is started.
        owned.reset();
        OnArchiveSearchDone(failed);
        break;
    }
    default:
        break;
    }
}
