/*
 * Fills and updates the parts of the search form that depend on the chosen server: folder tree,
 * keywords, references and add-ons. Folder levels are loaded from the server when they are opened
 * or lie on a path to be selected, and m_mapFolders leads from a folder id to its item so that
 * change messages can find it. Each tree item owns its row, which the tree's delete notification
 * frees. Change messages arrive as heap objects that their handler owns. The references list is
 * either a hint or a list of files, told apart by its column count.
 */
#include "gui/explore/search/ExploreViewSearch.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowKeyword.h"
#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/win/Text.h"
#include "base/serverdata/VQZServerData.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/MessageBoxNonBlocking.h"
#include "gui/explore/list/ExploreListChangesApply.h"
#include "gui/explore/search/ExploreViewSearchMenu.h"
#include "gui/explore/search/SearchFolderTreeItems.h"
#include "gui/explore/search/SearchReferencesDrop.h"
#include "gui/explore/tree/ExploreViewServersAndFolders.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/shell/frame/ExploreFrame.h"
#include "gui/shell/frame/MainFrame.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace sm = kez::explore::searchmenu;

namespace {

using kez::search::FindServer;
using kez::search::InsertFolderRecordItem;
using kez::search::IsRealServer;
using kez::search::ItemRow;
using kez::search::SortChildrenByName;

// The enumeration of a folder's direct subfolders and projects.
constexpr std::uint32_t kSearchEnumRequest = 0x400046;
constexpr int kSearchEnumFoldersAndProjects = 3;
constexpr int kEnumDepthChildren = 0;
// Images of the application's tree icons; the selected image follows each.
constexpr int kImageFolder = 6;
constexpr int kImageProject = 18;
// A cycle of parents could never end the climb; a real path is far shorter.
constexpr std::size_t kMaxFolderDepth = 10000;

constexpr const wchar_t* kHintRows[] = {
    L"Drag files from Explorer-Details or from",
    L"Search-Result and drop them here!",
};

using SNewMessageBase = IVUpdateInDBEngineReceiverWin::SNewMessageBase;
using SNewMessageFileFolderChanged = IVUpdateInDBEngineReceiverWin::SNewMessageFileFolderChanged;

// TVI_ROOT is a marker and not a real item, so the first top-level item has to come from
// GetRootItem.
HTREEITEM FirstChild(const CTreeCtrl& tree, HTREEITEM parent)
{
    return parent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent);
}

// Builds a column whose null values show as N/A and are ordered by their own rule. The hint layout
// and the file layout both use it, so a change here shows in both.
SVListCtrlColumn MakeColumn(std::int32_t id, const wchar_t* title, std::uint32_t width, bool shadeAlternateRows)
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    SVListCtrlColumn column;
    column.m_iId = id;
    column.m_strName = title;
    column.m_uiWidth = width;
    column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A");
    column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
    column.m_uiTextColor = 0xEFEFEF;
    column.m_uiBackgroundColor = 0xF7F7F7;
    column.m_bShadeAlternateRows = shadeAlternateRows;
    return column;
}

// The references list with the dropped files' columns, "File" and "Type", each file once.
void SetReferencesFileLayout(CVListCtrl& list)
{
    // The hint rows go before the keys become unique, as they stand for no file. Having two
    // columns afterwards is also what makes IsReferencesHintLayout return false.
    list.DeleteAllRows();
    list.RemoveAllColumns();
    list.SetUniqueKeyMode(CVListCtrl::eKeyModeUnique);
    list.SetColumns({
        {CRowFiles::eColName, MakeColumn(CRowFiles::eColName, L"File", 130, true)},
        {CRowFiles::eColTypeName, MakeColumn(CRowFiles::eColTypeName, L"Type", SVListCtrlColumn::kWidthFill, true)},
    });
    list.DisplayColumn(CRowFiles::eColName, false);
    list.DisplayColumn(CRowFiles::eColTypeName, true);
}

} // namespace

// ---- The receiver of file and folder changes ----

CVExploreViewSearch::CVUpdateReceiver::CVUpdateReceiver(HWND& ownerWindow, CVExploreViewSearch* form)
    : IVUpdateInDBEngineReceiverWin(ownerWindow), m_pForm(form)
{
}

// Decides whether a change is passed on to the form. The two named kinds are the ends of a range,
// so any kind numbered between them is accepted as well. The server is not compared here;
// OnUpdateInDBEngine does that when the message arrives.
bool CVExploreViewSearch::CVUpdateReceiver::OnNotification(const std::uint16_t&, const SUpdateInDBEngine& item)
{
    return m_pForm &&
           ((item.kind >= kez::explore::kChangeFolderCreated && item.kind <= kez::explore::kChangeFolderNameChanged) ||
            item.kind == 129);
}

// ---- Folder tree ----

void CVExploreViewSearch::FillTcFolders(HTREEITEM parent)
{
    // Loads one level, the direct children of the given item, or the top level for null or
    // TVI_ROOT. Without a real, known server or a tree window nothing is changed.
    if (!IsRealServer(m_usServerId) || !m_TcFolders.GetSafeHwnd() || !FindServer(m_usServerId))
        return;
    if (!parent)
        parent = TVI_ROOT;
    // Stays null for the top level, which is how the enumeration is asked for the folders without
    // a parent item.
    CUUID parentUuid;
    if (parent != TVI_ROOT) {
        const CRowFiles* row = ItemRow(m_TcFolders, parent);
        if (!row)
            return;
        parentUuid = row->GetUUID();
    }

    std::vector<VDBFD> records;
    // Starts as a failure, so only a result of 0 or more lets the code below change the look of
    // the parent item.
    int found = -1;
    CWaitCursor wait;
    {
        // The session lives in this block alone and is given back before the slower work on the
        // tree begins.
        CVAcquireExecuteSession session(m_usServerId, L"CVExploreViewSearch::FillTcFolders", nullptr);
        if (!session.GetSession())
            return;
        const CKezDbI::EnumTreeFunction collect = [&records](const char*, const VDBFD* record, void*) {
            // The records are copied out, so that inserting them can wait until the session has
            // ended.
            if (record)
                records.push_back(*record);
            return true;
        };
        found = session.GetSession()->EnumTree(parentUuid, collect, nullptr, kSearchEnumRequest,
                                               kSearchEnumFoldersAndProjects, kEnumDepthChildren, nullptr);
    }

    m_TcFolders.SetRedraw(FALSE);
    int inserted = 0;
    // Counts what really went into the tree, since InsertTcFoldersItem can turn a record down.
    for (const VDBFD& record : records)
        if (InsertTcFoldersItem(parent, record, false))
            ++inserted;
    // A failed enumeration leaves the item as it was.
    if (found >= 0 && parent != TVI_ROOT) {
        // A level without folders loses its expand mark, so the user is not offered an item that
        // opens to nothing.
        if (inserted == 0) {
            CVTreeCtrlEx::SetItemHasChildren(m_TcFolders, parent, false);
        } else {
            // The children are sorted before the item is opened, so they appear in name order at
            // once.
            CVTreeCtrlEx::SetItemHasChildren(m_TcFolders, parent, true);
            SortChildrenByName(m_TcFolders, parent);
            m_TcFolders.Expand(parent, TVE_EXPAND);
        }
    } else if (inserted > 0) {
        SortChildrenByName(m_TcFolders, TVI_ROOT);
    }
    m_TcFolders.SetRedraw(TRUE);
    m_TcFolders.Invalidate();
}

// Adds one folder below the parent, with null meaning the top level, and records its item in
// m_mapFolders. Returns false when no item was made. The caller sorts, because sorting after each
// insert would repeat the work for a whole level.
bool CVExploreViewSearch::InsertTcFoldersItem(HTREEITEM parent, const VDBFD& record, bool expandParent)
{
    if (!parent)
        parent = TVI_ROOT;
    HTREEITEM item = InsertFolderRecordItem(m_TcFolders, parent, m_usServerId, record, kImageFolder, kImageProject);
    if (!item) {
        // No item was made. If the map still leads to an item that has no row, that entry is of no
        // use and is dropped; an entry with a good item stays.
        auto it = m_mapFolders.find(record.uuid);
        if (it != m_mapFolders.end() && !ItemRow(m_TcFolders, it->second))
            m_mapFolders.erase(it);
        return false;
    }
    // A later item for the same folder replaces the earlier entry. OnDeleteItemTcFolders compares
    // the handle, so deleting the earlier item does not remove this one.
    m_mapFolders[record.uuid] = item;
    if (parent != TVI_ROOT) {
        CVTreeCtrlEx::SetItemHasChildren(m_TcFolders, parent, true);
        if (expandParent)
            m_TcFolders.Expand(parent, TVE_EXPAND);
    }
    return true;
}

void CVExploreViewSearch::ClearTcFolders()
{
    // Without a window there are no items left to delete, but the map could still hold their
    // handles.
    if (!m_TcFolders.GetSafeHwnd()) {
        m_mapFolders.clear();
        return;
    }
    m_TcFolders.SetRedraw(FALSE);
    // Each deletion frees its item's row.
    m_TcFolders.DeleteAllItems();
    // The delete notifications take out the entries of their own items. This removes whatever else
    // is left, so no handle outlives the tree's content.
    m_mapFolders.clear();
    m_TcFolders.SetRedraw(TRUE);
}

// Reloads the tree from the server and tries to bring the selected folder back. If that folder was
// selected, only the levels on its path are loaded again, and other open branches come back
// closed.
void CVExploreViewSearch::RefreshTcFolders()
{
    if (!m_TcFolders.GetSafeHwnd())
        return;
    // The id is copied out here because ClearTcFolders frees the row that selected points to.
    const CRowFiles* selected = ItemRow(m_TcFolders, m_TcFolders.GetSelectedItem());
    const CUUID folder = selected ? selected->GetUUID() : CUUID();
    ClearTcFolders();
    // With the folder search switched off the tree stays empty and the server is not asked.
    if (!IsSearchInFolderUsed())
        return;
    if (folder.IsNull())
        FillTcFolders(TVI_ROOT);
    else
        SelectServerAndFolder(folder);
}

// Selects a folder that may not be loaded yet. It climbs from the folder to the top on the server,
// then walks the same path down the tree and loads the levels that are missing. False means the
// folder was not reached, though some branches may have been reloaded by then.
bool CVExploreViewSearch::SelectServerAndFolder(const CUUID& folder)
{
    if (folder.IsNull() || !m_TcFolders.GetSafeHwnd() || !FindServer(m_usServerId))
        return false;
    std::vector<CUUID> chain;
    {
        // Held for the climb only. FillTcFolders below acquires a session of its own, so this one
        // is gone by then.
        CVAcquireExecuteSession session(
            m_usServerId, L"CVExploreViewSearch::SelectServerAndFolder: CKezDbI::GetParentFolder", nullptr);
        if (!session.GetSession())
            return false;
        CUUID current = folder;
        for (;;) {
            const CUUID parent = session.GetSession()->GetParentFolder(current, true);
            if (parent.IsNull())
                break;
            // A folder given as its own parent is caught at once, while a longer cycle runs until
            // the depth limit is reached.
            if (chain.size() >= kMaxFolderDepth || parent == current)
                return false;
            chain.push_back(parent);
            current = parent;
        }
    }
    // The climb collects parents from the bottom up. For folder C in B in A it holds B, A;
    // reversed and with C added it becomes A, B, C, the order needed to walk down.
    std::reverse(chain.begin(), chain.end());
    chain.push_back(folder);

    HTREEITEM current = TVI_ROOT;
    for (const CUUID& uuid : chain) {
        HTREEITEM found = nullptr;
        // The first attempt searches what the tree already shows. If the folder is missing, the
        // level is loaded again and searched a second time, which finds folders made since the
        // last load.
        for (int attempt = 0; attempt < 2 && !found; ++attempt) {
            // Starts from null for each attempt, as the reload may have deleted the item an
            // earlier walk stood on.
            HTREEITEM walk = nullptr;
            while (HTREEITEM next = CVTreeCtrlEx::GetNextItemInSubtree(m_TcFolders, current, walk, true)) {
                const CRowFiles* row = ItemRow(m_TcFolders, next);
                if (!row)
                    return false;
                if (row->GetUUID() == uuid) {
                    found = next;
                    break;
                }
            }
            if (!found && attempt == 0) {
                // The old children are deleted first, so the level is rebuilt from the server and
                // folders that no longer exist there disappear.
                CVTreeCtrlEx::DeleteChildItems(m_TcFolders, current, false, true);
                FillTcFolders(current);
            }
        }
        if (!found)
            return false;
        // The item found becomes the parent under which the next id of the path is searched.
        current = found;
    }
    m_TcFolders.SelectItem(current);
    return true;
}

void CVExploreViewSearch::OnItemExpandingTcFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (!tree || !IsRealServer(m_usServerId))
        return;
    HTREEITEM item = tree->itemNew.hItem;
    // Loads a level the first time it is opened. An item that has children is taken as fully
    // loaded, a rule that OnUpdateInDBEngine has to respect when it adds single folders.
    if (tree->action == TVE_EXPAND && item && !m_TcFolders.GetChildItem(item))
        FillTcFolders(item);
}

// Frees the row that a tree item carries in its lParam. It runs for each item the tree deletes, so
// code that deletes items must not free their rows, nor use a pointer to one afterwards.
void CVExploreViewSearch::OnDeleteItemTcFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    if (!tree)
        return;
    auto* row = reinterpret_cast<CRowFiles*>(tree->itemOld.lParam);
    if (!row)
        return;
    // Only the entry of this item: an item made later for the same folder keeps its own.
    auto it = m_mapFolders.find(row->GetUUID());
    if (it != m_mapFolders.end() && it->second == tree->itemOld.hItem)
        m_mapFolders.erase(it);
    // Comes last because the map lookup above reads the folder id from the row.
    delete row;
}

void CVExploreViewSearch::OnKeyDownTcFolders(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* key = reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR);
    if (!key)
        return;
    // F5 and Ctrl+R reload the tree. GetKeyState returns a negative value while the key is held
    // down.
    if (key->wVKey == VK_F5 || (key->wVKey == 'R' && GetKeyState(static_cast<int>(VK_CONTROL)) < 0))
        RefreshTcFolders();
}

// Selects the item under the cursor before the menu opens, since the menu's enabled entries and
// its commands go by the selection. The hit test needs client coordinates and the menu screen
// coordinates, hence the two points. A click beside the items keeps the old selection.
void CVExploreViewSearch::OnRClickTcFolders(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const QPoint cursor = QCursor::pos();
    CPoint client(cursor.x(), cursor.y());
    m_TcFolders.ScreenToClient(&client);
    if (HTREEITEM item = m_TcFolders.HitTest(client))
        m_TcFolders.SelectItem(item);
    ShowContextMenu(static_cast<int>(sm::kPopupFolders), CPoint(cursor.x(), cursor.y()), true);
}

void CVExploreViewSearch::OnFoldersRefresh()
{
    RefreshTcFolders();
}

void CVExploreViewSearch::OnFoldersProperties()
{
    CRowFiles* row = ItemRow(m_TcFolders, m_TcFolders.GetSelectedItem());
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (row && main)
        main->ShowPropertiesOfRow(GetMasterFrame(), row);
}

// Applies one posted folder change to the tree: a new folder is inserted or moved, a renamed one
// gets its text and place, a removed one is taken out. Changes to folders that are not shown
// mostly need no work, as their level is read from the server when it is opened.
LRESULT CVExploreViewSearch::OnUpdateInDBEngine(WPARAM wParam, LPARAM)
{
    auto* base = reinterpret_cast<CDynamicCastEnabler*>(wParam);
    // The message was handed over through wParam and belongs to this handler, so it is freed on
    // each of the early returns below.
    const std::unique_ptr<CDynamicCastEnabler> owned(base);
    auto* message = dynamic_cast<SNewMessageBase*>(base);
    // The server is compared again on arrival, because the user may have chosen another one after
    // the message was posted.
    if (!message || !IsRealServer(m_usServerId) || message->serverId != m_usServerId || !m_TcFolders.GetSafeHwnd())
        return 0;
    const std::uint32_t code = message->para.kind;
    const kez::explore::SChangeTarget target = kez::explore::GetChangeTarget(message->para);
    auto* withRow = dynamic_cast<SNewMessageFileFolderChanged*>(message);
    const auto known = m_mapFolders.find(target.object);
    // Null when the folder has no item, for instance because its level was not opened yet.
    HTREEITEM item = known != m_mapFolders.end() ? known->second : nullptr;

    // Takes the item out and gives its parent the look of an empty folder when it was the last.
    const auto removeItem = [this](HTREEITEM gone) {
        // The parent is read before the deletion, as the handle can't be asked for it afterwards.
        HTREEITEM parent = m_TcFolders.GetParentItem(gone);
        m_TcFolders.DeleteItem(gone);
        if (parent && !m_TcFolders.GetChildItem(parent)) {
            m_TcFolders.Expand(parent, TVE_COLLAPSE);
            CVTreeCtrlEx::SetItemHasChildren(m_TcFolders, parent, false);
        }
    };

    if (message->event == SNewMessageBase::eNew && code == kez::explore::kChangeFolderCreated && withRow) {
        HTREEITEM parent = TVI_ROOT;
        if (!target.parent.IsNull()) {
            const auto found = m_mapFolders.find(target.parent);
            // The parent has no item to insert under, so the tree is reloaded instead.
            if (found == m_mapFolders.end()) {
                RefreshTcFolders();
                return 0;
            }
            parent = found->second;
        }
        if (item) {
            // Already shown there; a moved folder arrives as a new one under its new parent.
            HTREEITEM shownUnder = m_TcFolders.GetParentItem(item);
            // GetParentItem returns null for a top-level item while parent holds TVI_ROOT in that
            // case. Both are brought to the same form before they are compared.
            if ((shownUnder ? shownUnder : TVI_ROOT) == parent)
                return 0;
            removeItem(item);
        }
        // A single folder is inserted only when the level already shows children. Under a parent
        // without any, one inserted child would make the level count as loaded, and
        // OnItemExpandingTcFolders would not fetch its siblings. The whole level is read instead,
        // which also brings the new folder.
        if (FirstChild(m_TcFolders, parent)) {
            const CRowFiles& row = withRow->row;
            // The row in the message may lack columns. A missing size becomes 0, and a missing
            // type is taken as a plain folder.
            const std::uint64_t size =
                row.HasColumn(CRowFiles::eColSizeAndType) ? row.GetSizeAndType().m_ui64Size : std::uint64_t{0};
            const VDBFDEX record(target.object,
                                 row.HasColumn(CRowFiles::eColType) ? row.GetType() : CRowFiles::kTypeFolder,
                                 kez::win::WideToUtf8(row.GetName().GetText()), size);
            if (InsertTcFoldersItem(parent, record, false))
                SortChildrenByName(m_TcFolders, parent);
        } else {
            FillTcFolders(parent);
        }
        m_TcFolders.Invalidate();
    } else if (message->event == SNewMessageBase::eChanged && code == kez::explore::kChangeFolderNameChanged &&
               withRow && item) {
        CRowFiles* row = ItemRow(m_TcFolders, item);
        if (!row)
            return 0;
        // The row and the item text are both renamed, since the tree draws the item text while
        // other code reads the row.
        row->SetName(withRow->row.GetName().GetText());
        m_TcFolders.SetItemText(item, row->GetName().GetText().c_str());
        // The name order of the tree holds among the renamed folder's siblings too.
        HTREEITEM parent = m_TcFolders.GetParentItem(item);
        SortChildrenByName(m_TcFolders, parent ? parent : TVI_ROOT);
    } else if (message->event == SNewMessageBase::eRemoved && code != kez::explore::kChangeFolderMoved && item) {
        // A removal that belongs to a move does not get here. The insert under the new parent
        // takes the old item out itself.
        removeItem(item);
    }
    return 0;
}

// ---- Keywords list ----

void CVExploreViewSearch::OnChangeKeywordSearch()
{
    OnKeywordSearchChanged();
}

// Refills the keywords list for the typed text. Checked keywords stay whatever the text is, so a
// selection can be built up over several searches, and unchecked ones are replaced by the new
// matches.
void CVExploreViewSearch::OnKeywordSearchChanged()
{
    if (!IsRealServer(m_usServerId) || !m_EdKeywordSearch.GetSafeHwnd() || !m_LcKeywords.GetSafeHwnd())
        return;
    std::wstring text;
    m_EdKeywordSearch.GetWindowText(text);
    // An opening bracket without a closing one is a pattern still being typed, so the list is left
    // alone until it is complete. An empty text also keeps the list as it is.
    if (text.empty() || (text.find(L'[') != std::wstring::npos && text.find(L']') == std::wstring::npos))
        return;
    CKezDbServer* server = FindServer(m_usServerId);
    if (!server)
        return;

    CWaitCursor wait;
    m_LcKeywords.SetRedraw(FALSE);
    // kept holds the names of the checked keywords, so the search can leave them out; unchecked
    // holds row indexes to delete.
    std::set<std::wstring> kept;
    std::set<std::uint64_t> unchecked;
    const CVListCtrl::Rows& rows = m_LcKeywords.GetRows();
    // Counts down with the test before the decrement, so an empty list ends at once and the
    // unsigned index does not wrap inside the loop.
    for (std::size_t index = rows.size(); index-- > 0;) {
        CRowForVListCtrl* row = rows[index];
        const auto* keyword = dynamic_cast<const CRowKeyword*>(row);
        if (!keyword)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (row && row->IsChecked()) {
            if (keyword)
                kept.insert(keyword->GetKeyword());
        } else {
            unchecked.insert(index);
        }
    }
    // The rows are deleted in one call after the walk. Deleting them inside the loop would change
    // the list that is being read.
    if (!unchecked.empty())
        m_LcKeywords.DeleteRowsAt(unchecked, false, false);

    std::wstring pattern = text;
    // Text without a star is searched as a beginning: "abc" becomes "ABC*". Text with a star keeps
    // its form, so "*abc" becomes "*ABC".
    if (pattern.find(L'*') == std::wstring::npos)
        pattern += L'*';
    pattern = kez::win::UpperCase(pattern);

    std::deque<CRowKeyword*> found;
    CRowKeyword::SGetKeywordsParams params;
    params.db = server;
    params.filter = pattern;
    params.rows = &found;
    params.onlyAssigned = true;
    // Leaves out the keywords that stayed in the list, which would otherwise show up twice.
    params.excludedNames = &kept;
    CRowKeyword::GetKeywords(params);
    const CVListCtrl::Rows added(found.begin(), found.end());
    // When the list refuses the rows it may still have taken some. Only those it does not hold are
    // deleted here, because the others belong to it now.
    if (!m_LcKeywords.AddRows(added))
        for (CRowKeyword* row : found) {
            std::uint64_t at = 0;
            if (!m_LcKeywords.FindRowIndexByPointer(row, at))
                delete row;
        }
    m_LcKeywords.Sort(false);
    m_LcKeywords.SetRedraw(TRUE);
    m_LcKeywords.Invalidate();
}

void CVExploreViewSearch::OnBeginDragLcKeywords(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const std::wstring* name =
        IsRealServer(m_usServerId) ? CKezDbServers::Instance()->GetServerName(m_usServerId) : nullptr;
    // The dragged data carries the server name, so without a name no drag is started.
    if (!name || name->empty())
        return;
    if (QWidget* widget = m_LcKeywords.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
    ClipboardUtility::CopyOrDragSelectedRowKeywords(m_LcKeywords, *name, ClipboardUtility::kOperationNone, true);
}

void CVExploreViewSearch::OnBeginRDragLcKeywords(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnBeginDragLcKeywords(pNMHDR, pResult);
}

// ---- References list ----

bool CVExploreViewSearch::IsReferencesHintLayout() const
{
    // The layout is not stored anywhere else: one column means the hint. The file layout must
    // therefore keep a different number of columns, or the hint rows would be taken for files and
    // the files for hints.
    return m_LcReferences.GetColumnCount() == 1;
}

// Puts the references list back to the text that invites the user to drop files. Rows dropped
// before are lost.
void CVExploreViewSearch::SetReferencesHintLayout()
{
    if (!m_LcReferences.GetSafeHwnd())
        return;
    m_LcReferences.DeleteAllRows();
    m_LcReferences.RemoveAllColumns();
    // The hint rows share server 0 and a null id, so they are held without the unique keys that
    // the file layout uses.
    m_LcReferences.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_LcReferences.SetColumns(
        {{CRowFiles::eColName, MakeColumn(CRowFiles::eColName, L"Info", SVListCtrlColumn::kWidthFill, false)}});
    m_LcReferences.DisplayColumn(CRowFiles::eColName, true);
    for (const wchar_t* hint : kHintRows)
        m_LcReferences.AddRow(new CRowFiles(0, CUUID(), hint, CRowFiles::kTypeNone, 0, false));
    // The hint rows can't be removed by the user, so the button has nothing to act on.
    if (m_PbRemoveAllReferences.GetSafeHwnd())
        m_PbRemoveAllReferences.EnableWindow(FALSE);
}

// Adds dropped files to the references list as copies and switches from the hint to the file
// layout if needed. It returns DROPEFFECT_NONE on success too, so the result does not tell whether
// files were taken.
DROPEFFECT CVExploreViewSearch::CKezDropTargetLcReferences::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT,
                                                                     DROPEFFECT, CPoint)
{
    // Clears the cached drop data on each way out, the early returns included, so the next drop
    // does not meet rows from this one.
    struct SReset
    {
        CKezDropTargetLcReferences& target;
        ~SReset() { target.ResetCache(); }
    } reset{*this};

    auto* list = dynamic_cast<CVListCtrl*>(wnd);
    auto* form = list ? dynamic_cast<CVExploreViewSearch*>(list->GetParent()) : nullptr;
    // The handler works on the form's own references list. Any other window is reported and
    // refused.
    if (!list || !form || list != &form->m_LcReferences) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return DROPEFFECT_NONE;
    }
    const std::uint16_t serverId = form->m_usServerId;
    if (!IsRealServer(serverId))
        return DROPEFFECT_NONE;
    const std::vector<CRow*>* loaded =
        kez::search::LoadReferencesDrop(m_files, dataObject, serverId, KezAD::GetServerDisplayName(serverId));
    if (!loaded)
        return DROPEFFECT_NONE;
    const std::vector<CRow*>& dragged = *loaded;

    CVListCtrl::SyncRows gathered;
    // The map holds raw pointers, and whatever is still in it at the end is deleted here. This
    // relies on SyncRowsByKey taking out the entries whose rows the list keeps.
    struct SFree
    {
        CVListCtrl::SyncRows& rows;
        ~SFree()
        {
            for (auto& entry : rows)
                delete entry.second;
        }
    } freeRows{gathered};
    for (const CRow* row : dragged) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        // A row of another kind cancels the whole drop before the list is touched. Folders,
        // projects and rows without an id are only passed over.
        if (!file)
            return DROPEFFECT_NONE;
        if (file->GetUUID().IsNull() || file->GetType() == CRowFiles::kTypeFolder ||
            file->GetType() == CRowFiles::kTypeProject)
            continue;
        auto copy = std::make_unique<CRowFiles>(*file);
        // The Type column shows the type name, so a copy that came without one gets it from its
        // type.
        if (!copy->HasTypeName())
            copy->SetTypeNameReference(copy->GetType());
        const std::wstring key = copy->GetKeyText();
        auto [at, inserted] = gathered.emplace(key, copy.get());
        // The same file twice in one drop: the later row replaces the earlier one, which has to be
        // freed here before its pointer is overwritten.
        if (!inserted) {
            delete at->second;
            at->second = copy.get();
        }
        // Given up only once the map holds the pointer, so a failing emplace still frees the copy.
        copy.release();
    }
    // The hint is removed only after all rows were checked, so a cancelled drop leaves it
    // standing.
    if (form->IsReferencesHintLayout())
        SetReferencesFileLayout(*list);
    // Files dropped before stay; a file dropped again is updated in place.
    list->SyncRowsByKey(gathered, false, true, false);
    if (list->GetRowCount() > 0 && form->m_PbRemoveAllReferences.GetSafeHwnd())
        form->m_PbRemoveAllReferences.EnableWindow(TRUE);
    return DROPEFFECT_NONE;
}

// Shows one of the two context menus, with popup choosing both the submenu and the window that the
// point refers to. Commands go to the form and not to that window, as TrackPopupMenu gets this as
// its owner.
void CVExploreViewSearch::ShowContextMenu(int popup, CPoint point, bool inScreen)
{
    sm::RegisterContextMenus();
    CMenu menu;
    if (!menu.LoadMenu(sm::kMenuResource)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CMenu* sub = menu.GetSubMenu(popup);
    if (!sub) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    CWnd& owner = popup == static_cast<int>(sm::kPopupReferences) ? static_cast<CWnd&>(m_LcReferences)
                                                                  : static_cast<CWnd&>(m_TcFolders);
    // TrackPopupMenu takes screen coordinates, so a point relative to the window is converted
    // first.
    if (!inScreen && owner.GetSafeHwnd())
        owner.ClientToScreen(&point);
    if (popup == static_cast<int>(sm::kPopupReferences)) {
        sub->SetDefaultItem(sm::kReferencesProperties);
        // The handlers of these two commands return at once unless exactly one row is selected, so
        // the entries are grayed in the same case.
        const UINT one = m_LcReferences.GetSelectedCount() == 1 ? MF_ENABLED : MF_GRAYED;
        sub->EnableMenuItem(sm::kReferencesOpenInExplorer, MF_BYCOMMAND | one);
        sub->EnableMenuItem(sm::kReferencesProperties, MF_BYCOMMAND | one);
    } else {
        const bool selected = ItemRow(m_TcFolders, m_TcFolders.GetSelectedItem()) != nullptr;
        sub->EnableMenuItem(sm::kFoldersProperties, MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED));
    }
    sub->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
    menu.DestroyMenu();
}

void CVExploreViewSearch::OnRClickLcReferences(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // The hint rows stand for no file, so they get no menu; the other reference handlers turn them
    // away in the same way.
    if (IsReferencesHintLayout())
        return;
    if (!IsRealServer(m_usServerId))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (m_LcReferences.GetSelectedCount() == 0)
        return;
    const QPoint cursor = QCursor::pos();
    ShowContextMenu(static_cast<int>(sm::kPopupReferences), CPoint(cursor.x(), cursor.y()), true);
}

void CVExploreViewSearch::OnDblClkLcReferences(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (IsReferencesHintLayout())
        return;
    if (!IsRealServer(m_usServerId))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    // A double click does the same as the Properties command, and with several rows selected it
    // does nothing.
    if (m_LcReferences.GetSelectedCount() == 1)
        OnReferencesProperties();
}

void CVExploreViewSearch::OnReferencesRemoveSelected()
{
    if (IsReferencesHintLayout())
        return;
    m_LcReferences.DeleteSelectedRows();
    // The emptied list keeps its file columns. The hint does not return here, and the next drop
    // adds its files without switching the layout.
    if (m_LcReferences.GetRowCount() == 0)
        m_PbRemoveAllReferences.EnableWindow(FALSE);
}

// Shows the selected file in the tree of servers and folders. A file can be linked in several
// folders, and the first link returned is the one opened.
void CVExploreViewSearch::OnReferencesOpenInExplorer()
{
    if (IsReferencesHintLayout() || m_LcReferences.GetSelectedCount() != 1)
        return;
    const int index = m_LcReferences.GetNextItem(-1, LVNI_SELECTED);
    auto* row =
        index >= 0 ? dynamic_cast<CRowFiles*>(m_LcReferences.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // The server comes from the row and not from the form, so the file is looked up where it
    // belongs.
    const std::uint16_t serverId = row->GetServerIndex();
    std::vector<CRowFiles> links;
    CRowFiles::GetFolderLinks(serverId, row->GetUUID(), links, CRowFiles::SFolderLinksOptions());
    if (links.empty() || !FindServer(serverId))
        return;
    auto* tree =
        dynamic_cast<CVExploreViewServersAndFolders*>(CVExploreFrame::GetViewServersAndFolders(GetMasterFrame()));
    // The folder is the place to open; the file's own id is passed along with it. Without a tree
    // view the command has no effect.
    if (tree)
        tree->SelectFolderOrProject(serverId, links.front().GetUUID(), nullptr, row->GetUUID());
}

void CVExploreViewSearch::OnReferencesProperties()
{
    if (IsReferencesHintLayout() || m_LcReferences.GetSelectedCount() != 1)
        return;
    const int index = m_LcReferences.GetNextItem(-1, LVNI_SELECTED);
    auto* row =
        index >= 0 ? dynamic_cast<CRowFiles*>(m_LcReferences.GetRowAt(static_cast<std::uint64_t>(index))) : nullptr;
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // Properties need a file id and the main frame, so without either of them nothing opens.
    if (!row || row->GetUUID().IsNull() || !main)
        return;
    main->ShowPropertiesOfRow(GetMasterFrame(), row);
}

void CVExploreViewSearch::OnClickedRemoveAllReferences()
{
    m_PbRemoveAllReferences.EnableWindow(FALSE);
    // The button is disabled in both layouts, but the hint rows are kept.
    if (!IsReferencesHintLayout())
        m_LcReferences.DeleteAllRows();
}

// ---- Add-ons control ----

void CVExploreViewSearch::FillAddOnsCtrl(bool noWaitCursor)
{
    // Refills the add-ons control for the chosen server, fits the form to its new height, and then
    // registers for changes to the templates.
    if (!IsRealServer(m_usServerId) || !m_AddOnsCtrl || !m_AddOnsCtrl->GetWindow())
        return;
    CVAssignedAddOnsDockablePane* pane = CVExploreFrame::GetAssignedAddOnsPane(GetMasterFrame());
    auto* addOnsFrame = pane && pane->GetSafeHwnd() ? pane->GetInnerFrame() : nullptr;
    CView* addOnsView = addOnsFrame ? addOnsFrame->GetView() : nullptr;
    // Without the view of the assigned add-ons pane the function ends here, so the control is not
    // filled and no receiver is registered.
    if (!addOnsView || !addOnsView->GetSafeHwnd())
        return;
    // The wait cursor appears only when asked for. A refill caused by a server's change passes
    // true, so the cursor does not flicker while the user works.
    std::optional<CWaitCursor> wait;
    if (!noWaitCursor)
        wait.emplace();

    std::set<CVQZTemplateGroup> groups;
    std::set<CVQZTemplate> templates;
    CVQZServersData::GetAddOnTemplateGroups(m_usServerId, &groups);
    const std::int32_t stages = CVQZServerDataAddOnTemplates::kAllButDrafts;
    CVQZServersData::GetAddOnTemplates(m_usServerId, &templates, &stages);

    CWnd* control = m_AddOnsCtrl->GetWindow();
    // Read before Fill, which changes the height; the difference is needed for the group box
    // below.
    const int oldHeight = m_AddOnsCtrl->GetTotalHeight();
    // The anchor is taken off before the control is resized and set again afterwards, so that it
    // is based on the new rectangle.
    RemoveAnchor(control->GetSafeHwnd());
    const int newHeight = m_AddOnsCtrl->Fill(m_usServerId, groups, templates);
    CRect rect;
    control->GetWindowRect(&rect);
    ScreenToClient(&rect);
    control->SetWindowPos(nullptr, 0, 0, rect.Width(), std::max(newHeight, 0),
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    AddAnchor(control, TOP_LEFT, TOP_RIGHT);
    // With the section open, the group box follows the control: from 120 to 200 it grows by 80.
    // With the section closed, the box keeps its size and the control is hidden.
    if (m_PbExpandSearchInAddOns.GetCheck() == BST_CHECKED)
        ResizeGroupBox(m_GbSearchInAddOns, newHeight - oldHeight);
    else
        control->ShowWindow(SW_HIDE);

    if (CVQZServersData* registry = KezServerData::GetServersData()) {
        CVQZServerData* data = registry->GetServerData(m_usServerId);
        auto* groupsReceiver = static_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin*>(this);
        auto* templatesReceiver = static_cast<CVQZServerDataAddOnTemplatesUpdateReceiverWin*>(this);
        // This code runs again with each refill, so registration is checked first to avoid a
        // second entry for the same form. The casts pick one of the form's two receiver bases.
        if (!data->m_AddOnTemplateGroups.IsReceiverRegistered(groupsReceiver))
            data->m_AddOnTemplateGroups.AddReceiver(groupsReceiver, true);
        if (!data->m_AddOnTemplates.IsReceiverRegistered(templatesReceiver))
            data->m_AddOnTemplates.AddReceiver(templatesReceiver, true);
    }
}

// Undoes the registration made by FillAddOnsCtrl. The server is a parameter, so the one being left
// can be named even when m_usServerId already holds another.
void CVExploreViewSearch::UnregisterAddOnReceivers(std::uint16_t serverId)
{
    if (!IsRealServer(serverId))
        return;
    CVQZServersData* registry = KezServerData::GetServersData();
    if (!registry)
        return;
    CVQZServerData* data = registry->GetServerData(serverId);
    data->m_AddOnTemplateGroups.RemoveReceiver(static_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin*>(this));
    data->m_AddOnTemplates.RemoveReceiver(static_cast<CVQZServerDataAddOnTemplatesUpdateReceiverWin*>(this));
}

bool CVExploreViewSearch::IsVisible()
{
    return GetSafeHwnd() && IsWindowVisible();
}

// Follows a height change that came from within the control, such as an entry being opened. The
// group box and the control change by the same amount: at a height of 150, a change of -30 gives
// 120.
void CVExploreViewSearch::OnAddOnsCtrlHeightChanged()
{
    if (!m_AddOnsCtrl || !m_AddOnsCtrl->GetWindow())
        return;
    const int diff = m_AddOnsCtrl->GetHeightChange();
    if (diff == 0)
        return;
    CWnd* control = m_AddOnsCtrl->GetWindow();
    ResizeGroupBox(m_GbSearchInAddOns, diff);
    // As in FillAddOnsCtrl, the anchor must be off during the resize and is renewed for the new
    // size.
    RemoveAnchor(control->GetSafeHwnd());
    CRect rect;
    control->GetWindowRect(&rect);
    control->SetWindowPos(nullptr, 0, 0, rect.Width(), std::max(rect.Height() + diff, 0),
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    AddAnchor(control, TOP_LEFT, TOP_RIGHT);
}

// The common test for add-on changes. The receivers ask it before a change is passed on, and the
// message handlers ask it again, as the form may have moved to another server in between. Stage
// counts for templates alone, and a template at stage 0 is turned down.
bool CVExploreViewSearch::IsAddOnsChangeWanted(std::uint16_t serverId, std::int32_t stage, bool isTemplate) const
{
    return IsRealServer(m_usServerId) && serverId == m_usServerId && (!isTemplate || stage != 0);
}

LRESULT CVExploreViewSearch::OnAddOnTemplatesChanged(WPARAM wParam, LPARAM)
{
    // The message belongs to this handler and is freed even when the change is not wanted.
    const std::unique_ptr<CVQZServerDataAddOnTemplatesUpdateReceiverWin::SMessageBase> message(
        reinterpret_cast<CVQZServerDataAddOnTemplatesUpdateReceiverWin::SMessageBase*>(wParam));
    if (message && IsAddOnsChangeWanted(message->m_usServerId, message->m_iStage, true))
        RefillAddOnsCtrlAfterChange();
    return 0;
}

LRESULT CVExploreViewSearch::OnAddOnTemplateGroupsChanged(WPARAM wParam, LPARAM)
{
    const std::unique_ptr<CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin::SMessageBase> message(
        reinterpret_cast<CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin::SMessageBase*>(wParam));
    // Groups have no stage. The 0 passed here is not looked at, because isTemplate is false.
    if (message && IsAddOnsChangeWanted(message->m_usServerId, 0, false))
        RefillAddOnsCtrlAfterChange();
    return 0;
}

void CVExploreViewSearch::RefillAddOnsCtrlAfterChange()
{
    // What the user checked or opened in the control is not thrown away by a server's change.
    if (!m_AddOnsCtrl || m_AddOnsCtrl->HasCheckedEntry() || m_AddOnsCtrl->HasExpandedEntry())
        return;
    FillAddOnsCtrl(true);
}

// The wanted tests of the add-on receivers.

bool CVExploreViewSearch::WantsNameChange(const std::uint16_t& serverId, const GroupKey&)
{
    // The overloads without a stage are the ones for template groups. Each hands its server to the
    // common test and ignores which group changed, since a wanted change refills the whole
    // control.
    return IsAddOnsChangeWanted(serverId, 0, false);
}
bool CVExploreViewSearch::WantsSortIDChange(const std::uint16_t& serverId, const GroupKey&)
{
    return IsAddOnsChangeWanted(serverId, 0, false);
}
bool CVExploreViewSearch::WantsParentIDChange(const std::uint16_t& serverId, const GroupKey&)
{
    return IsAddOnsChangeWanted(serverId, 0, false);
}
bool CVExploreViewSearch::WantsDeleted(const std::uint16_t& serverId, const GroupKey&)
{
    return IsAddOnsChangeWanted(serverId, 0, false);
}
bool CVExploreViewSearch::WantsAdded(const std::uint16_t& serverId)
{
    return IsAddOnsChangeWanted(serverId, 0, false);
}
bool CVExploreViewSearch::WantsNameChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    // The overloads with a stage are the ones for templates. The stage is passed on, so changes to
    // a template at stage 0 are dropped before a message is handled.
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsSortIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsStageIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsTypeIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsModifiedByChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsModifiedAtChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsDataChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsGroupIDChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsAdvancedInfoChange(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsDeleted(const std::uint16_t& serverId, const Stage& stage, const TemplateKey&)
{
    return IsAddOnsChangeWanted(serverId, stage, true);
}
bool CVExploreViewSearch::WantsAdded(const std::uint16_t& serverId, const Stage& stage)
{
    // A new template passes the same test as a changed one, so one added at stage 0 causes no
    // refill.
    return IsAddOnsChangeWanted(serverId, stage, true);
}
