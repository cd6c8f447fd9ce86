// The archive tree's window: creation and destruction, selection, expansion, clicks, label
// editing, the context menu and its commands, the keys and the missing-folder timer.

#include "gui/archiveswindow/ArchivesFilterJobUserData.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/RowExternalFile.h"
#include "base/abstractdata/RowFiles.h"
#include "base/archives/VArchivesInterface.h"
#include "base/archives/VDirectoryWatcher.h"
#include "base/archives/VJobArchiveGetContent.h"
#include "base/archives/VJobArchiveGetHeader.h"
#include "base/archives/VThreadFileOperation.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveswindow/ArchiveRowCommands.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/FolderOpener.h"
#include "gui/archiveswindow/search/ArchivesViewSearch.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/LabelEdit.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CursorPos.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/preferences/PropSheetOptions.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace NVArchivesViewFilterTreeItems;
using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuSeparator;

namespace {

// The form's size in pixels.
constexpr int kFilterFormWidth = 200;
constexpr int kFilterFormHeight = 400;

const kez::ui::CMenuTemplateRegistrar g_filterContextMenu(
    CVArchivesViewFilter::kContextMenuId,
    {MenuPopup(L"TcArchives",
               {MenuItem(CVArchivesViewFilter::ID_NEW_ARCHIVE, L"&New archive...\tCtrl+N"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_ADD_ARCHIVE, L"&Add archive...\tCtrl+A"),
                MenuItem(CVArchivesViewFilter::ID_REMOVE_FROM_VIEW, L"R&emove archive from this view\tCtrl+E"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_SEARCH_IN, L"&Search &in\tCtrl+S / F3"),
                MenuItem(CVArchivesViewFilter::ID_SEARCH_ALL, L"Search in a&ll archives\tShift+Ctrl+S / Shift+F3"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_OPEN_FOLDER, L"&Open in Windows explorer\tCtrl+O"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_OPEN, L"&Open"),
                MenuItem(CVArchivesViewFilter::ID_CLOSE, L"C&lose"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_IMPORT, L"&Import"),
                MenuItem(CVArchivesViewFilter::ID_COMPARE, L"Compare content with ser&ver"),
                MenuItem(CVArchivesViewFilter::ID_COMPRESS, L"Co&mpress"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_CUT, L"Cu&t\tCtrl+X"),
                MenuItem(CVArchivesViewFilter::ID_COPY, L"&Copy\tCtrl+C"),
                MenuItem(CVArchivesViewFilter::ID_PASTE, L"&Paste\tCtrl+V"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_DELETE, L"&Delete...\tDel / Shift+Del"),
                MenuItem(CVArchivesViewFilter::ID_RENAME, L"&Rename\tCtrl+R / F2"),
                MenuItem(CVArchivesViewFilter::ID_APPLY_PASSWORD, L"Apply password"),
                MenuItem(CVArchivesViewFilter::ID_RESET_PASSWORD, L"Reset password"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_ADD_WATCHED_FOLDER, L"Add watched &folder...\tCtrl+F"),
                MenuItem(CVArchivesViewFilter::ID_TOGGLE_WATCHED, L"Add to &watched folders"),
                MenuSeparator(),
                MenuPopup(L"Sorting && Displa&y",
                          {MenuPopup(L"&Sort", {MenuItem(CVArchivesViewFilter::ID_SORT_NAME, L"By &name"),
                                                MenuItem(CVArchivesViewFilter::ID_SORT_NAME + 1, L"By &size"),
                                                MenuItem(CVArchivesViewFilter::ID_SORT_NAME + 2, L"By date &modified"),
                                                MenuItem(CVArchivesViewFilter::ID_SORT_NAME + 3, L"By date &accessed"),
                                                MenuItem(CVArchivesViewFilter::ID_SORT_NAME + 4, L"By date &created"),
                                                MenuSeparator(),
                                                MenuItem(CVArchivesViewFilter::ID_SORT_DESCENDING, L"&Descending")}),
                           MenuPopup(L"&Display",
                                     {MenuItem(CVArchivesViewFilter::ID_DISPLAY_SIZE, L"&Size"),
                                      MenuItem(CVArchivesViewFilter::ID_DISPLAY_SIZE + 1, L"Date &modified"),
                                      MenuItem(CVArchivesViewFilter::ID_DISPLAY_SIZE + 2, L"Date &accessed"),
                                      MenuItem(CVArchivesViewFilter::ID_DISPLAY_SIZE + 3, L"Date &created")})}),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_PREFERENCES, L"Edit &preferences...\tCtrl+P"),
                MenuSeparator(),
                MenuItem(CVArchivesViewFilter::ID_PROPERTIES, L"Propert&ies...")})});

// The archive row of a "KezArchives" object holding exactly one, with its clipboard mode.
bool ArchiveOnClipboard(std::unique_ptr<CRowExternalFile>& row, DWORD& mode)
{
    COleDataObject data;
    ClipboardUtility::CClipboardKezArchives archives;
    if (!data.AttachClipboard() || !ClipboardUtility::ReadKezObjectFromClipboard(data, archives, true) ||
        archives.GetRows().size() != 1)
        return false;
    const auto* file = dynamic_cast<const CRowExternalFile*>(archives.GetRows().front());
    if (!file)
        return false;
    row.reset(static_cast<CRowExternalFile*>(file->Clone()));
    mode = archives.GetOperationCode();
    return true;
}

// Whether the clipboard holds files of a connected server: rows not from an archive, at
// least one, each with its object UUID.
bool ServerFilesOnClipboard()
{
    COleDataObject data;
    ClipboardUtility::CClipboardKezFiles header;
    return data.AttachClipboard() && ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, header, true) &&
           kez::archiveswindow::IsExportableFilesHeader(header);
}

// Removes separators that are first, last or follow another one, from the last entry on.
void TidySeparators(CMenu& menu)
{
    for (int pos = menu.GetMenuItemCount() - 1; pos >= 0; --pos) {
        if (menu.GetMenuItemID(pos) != 0)
            continue;
        const int count = menu.GetMenuItemCount();
        const bool last = pos == count - 1;
        const bool first = pos == 0;
        const bool afterSeparator = pos > 0 && menu.GetMenuItemID(pos - 1) == 0;
        if (first || last || afterSeparator)
            menu.RemoveMenu(static_cast<UINT>(pos), MF_BYPOSITION);
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CVArchivesViewFilter, CResizableFormView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CVArchivesViewFilter::OnIdleUpdateCmdUI)
ON_NOTIFY(NM_CLICK, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnClick)
ON_NOTIFY(NM_RCLICK, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnClick)
ON_NOTIFY(TVN_SELCHANGED, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnSelChanged)
ON_NOTIFY(TVN_ITEMEXPANDING, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnItemExpanding)
ON_NOTIFY(TVN_BEGINDRAG, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnBeginDrag)
ON_NOTIFY(TVN_BEGINRDRAG, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnBeginDrag)
ON_NOTIFY(TVN_DELETEITEM, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnDeleteItem)
ON_NOTIFY(TVN_BEGINLABELEDIT, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDIT, CVArchivesViewFilter::kTreeId, &CVArchivesViewFilter::OnEndLabelEdit)
ON_REGISTERED_MESSAGE(CLabelEdit::m_stcuiMessageIdEditLabel, &CVArchivesViewFilter::OnEditLabel)
ON_REGISTERED_MESSAGE(CVArchivesInterface::m_stcuiMessage, &CVArchivesViewFilter::OnArchiveJobMessage)
ON_REGISTERED_MESSAGE(CVArchivesViewFilter::m_stcuiFileOperationFinishedMessage,
                      &CVArchivesViewFilter::OnFileOperationFinished)
ON_REGISTERED_MESSAGE(CVArchivesViewFilter::m_stcuiNewArchiveMessage, &CVArchivesViewFilter::OnNewArchiveCreated)
ON_REGISTERED_MESSAGE(CVArchivesViewFilter::m_stcuiFolderChangedMessage, &CVArchivesViewFilter::OnFolderChanged)
END_MESSAGE_MAP()

const UINT CVArchivesViewFilter::m_stcuiFolderChangedMessage = CVDirectoryWatcher::GetMessageId();
const UINT CVArchivesViewFilter::m_stcuiFileOperationFinishedMessage = CVThreadFileOperation::GetFinishedMessageId();
const UINT CVArchivesViewFilter::m_stcuiNewArchiveMessage =
    RegisterWindowMessageW(L"CVFrameArchiveExport::m_stcuiMessage");

// ---- Creation and destruction ----

int CVArchivesViewFilter::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS |
                        TVS_SHOWSELALWAYS | TVS_TRACKSELECT | TVS_FULLROWSELECT;
    const RECT rect{0, 0, kFilterFormWidth, kFilterFormHeight};
    if (!m_tree.Create(L"SysTreeView32", nullptr, style, rect, this, kTreeId))
        return -1;
    m_pWatcher = std::make_unique<CVDirectoryWatcher>(&m_hWnd);
    CDC dc;
    const UINT depth = (dc.GetDeviceCaps(BITSPIXEL) >= 17 ? ILC_COLOR32 : ILC_COLOR24) | ILC_MASK;
    if (!m_images.Create(16, 16, depth, 16, 1)) {
        m_pWatcher.reset();
        return -1;
    }
    return 0;
}

void CVArchivesViewFilter::OnInitialUpdate()
{
    CVViewWithNoScrollbarsWithMasterFrameBase::OnInitialUpdate();
    AddAnchor(&m_tree, TOP_LEFT, BOTTOM_RIGHT);
}

void CVArchivesViewFilter::OnDestroy()
{
    m_bUpdating = true;
    m_bClosing = true;
    if (GetSafeHwnd())
        CVArchivesInterface::DiscardPendingMessages(GetSafeHwnd());
    m_pWatcher.reset();
    if (GetDropTarget(&m_tree))
        RevokeDropTarget(&m_tree);
    if (!m_setFileOperations.empty()) {
        std::vector<HANDLE> handles;
        for (CVThreadFileOperation* operation : m_setFileOperations) {
            operation->Stop(nullptr, 1);
            if (HANDLE handle = operation->GetThreadHandle())
                handles.push_back(handle);
        }
        const bool allEnded = handles.empty() || WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                                        handles.data(), TRUE, 5000) != WAIT_TIMEOUT;
        if (allEnded)
            for (CVThreadFileOperation* operation : m_setFileOperations)
                delete operation;
        m_setFileOperations.clear();
    }
    m_strPendingSelection.clear();
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    m_mapFolders.clear();
    m_mapArchives.clear();
    m_setDisplayed.clear();
    while (m_images.GetImageCount() > 0)
        m_images.Remove(m_images.GetImageCount() - 1);
    m_tree.SetImageList(nullptr, TVSIL_NORMAL);
    m_hCurrentArchiveItem = nullptr;
    m_hCurrentViewItem = nullptr;
    CResizableFormView::OnDestroy();
}

// ---- Notifications ----

void CVArchivesViewFilter::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
    HTREEITEM item = info->itemOld.hItem;
    const auto* data = reinterpret_cast<CItemDataBase*>(info->itemOld.lParam);
    if (!m_bClosing && data && data->m_uiKind == eKindArchive &&
        !static_cast<const CItemDataArchive*>(data)->m_bPendingName)
        if (CVArchivesViewSearch* search = GetSearchView())
            search->RemoveMirrorItem(item);
    delete data;
    if (item == m_hCurrentArchiveItem)
        m_hCurrentArchiveItem = nullptr;
    if (item == m_hCurrentViewItem)
        m_hCurrentViewItem = nullptr;
    if (item == m_hContextItem) {
        m_hContextItem = nullptr;
        m_bMenuPending = false;
    }
    *pResult = 0;
}

void CVArchivesViewFilter::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bUpdating)
        return;
    OnSelectItem(reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemNew.hItem, false);
}

void CVArchivesViewFilter::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
    HTREEITEM item = info->itemNew.hItem;
    *pResult = 0;
    CItemDataBase* data = GetItemData(item);
    if (!data)
        return;
    if (info->action & TVE_EXPAND) {
        if (data->m_uiKind == eKindDirectory)
            UnmarkFolderCollapsed(m_tree.GetItemText(item));
        if (m_tree.ItemHasChildren(item) && !m_tree.GetChildItem(item)) {
            if (data->m_uiKind == eKindArchive)
                InsertArchiveViewItems(item, static_cast<CItemDataArchive*>(data)->IsEmptyArchive());
            else if (data->m_uiKind >= eKindEntryPointView)
                OnSelectItem(item, true);
        }
    } else if ((info->action & TVE_COLLAPSE) && data->m_uiKind == eKindDirectory) {
        MarkFolderCollapsed(m_tree.GetItemText(item));
    }
}

void CVArchivesViewFilter::OnClick(NMHDR* /*pNMHDR*/, LRESULT* pResult)
{
    *pResult = 0;
    POINT point{0, 0};
    GetCursorPos(&point);
    m_tree.ScreenToClient(&point);
    HTREEITEM item = m_tree.HitTest(CPoint(point.x, point.y));
    CItemDataBase* data = GetItemData(item);
    if (!data)
        return;
    if (data->m_uiKind == eKindDirectory) {
        int image = 0;
        int selected = 0;
        m_tree.GetItemImage(item, image, selected);
        if (image == kImageFolder && !CheckFolderExists(item, m_tree.GetItemText(item), true))
            *pResult = 1;
        return;
    }
    SFilePathParts archive;
    if (!GetArchivePathOf(item, &archive, nullptr)) {
        *pResult = 1;
        return;
    }
    HTREEITEM archiveItem = GetArchiveItemOf(item);
    auto* archiveData = static_cast<CItemDataArchive*>(GetItemData(archiveItem));
    if (archiveData->m_bPendingName)
        return;
    if (!CheckArchiveExists(archiveItem, archive, GetRootItemOf(archiveItem), true))
        *pResult = 1;
}

void CVArchivesViewFilter::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(pNMHDR)->itemNew.hItem;
    if (!item) {
        *pResult = 1;
        return;
    }
    CopyOrDragItem(item, 0, true);
    *pResult = 0;
}

// ---- Label editing ----

void CVArchivesViewFilter::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
    HTREEITEM item = info->item.hItem;
    *pResult = 1;
    CItemDataBase* data = GetItemData(item);
    HTREEITEM root = GetRootItemOf(item);
    if (!data || data->m_uiKind != eKindArchive || m_bLabelEditing || !root)
        return;
    const std::wstring folder = m_tree.GetItemText(root);
    if (folder.empty())
        return;
    auto* archive = static_cast<CItemDataArchive*>(data);
    if (!archive->m_bPendingName &&
        !CheckArchiveExists(item, SFilePathParts(folder, archive->m_strName, true), root, true))
        return;
    // Only the name is edited: the appendix leaves the text while the edit runs.
    if (!archive->m_bPendingName) {
        const std::wstring appendix = BuildAppendix(*archive, m_settings.m_ucDisplayAppendix);
        const std::wstring text = m_tree.GetItemText(item);
        const std::size_t at = appendix.empty() ? std::wstring::npos : text.find(appendix);
        if (at != std::wstring::npos)
            m_tree.SetItemText(item, text.substr(0, at).c_str());
    }
    m_bLabelEditing = true;
    *pResult = 0;
}

void CVArchivesViewFilter::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(pNMHDR);
    *pResult = 0;
    m_bLabelEditing = false;
    HTREEITEM item = info->item.hItem;
    CItemDataBase* data = GetItemData(item);
    if (!data || data->m_uiKind != eKindArchive)
        return;
    // The end sets the item's text itself: the full text again, or the text that a restarted
    // edit begins with.
    EndLabelEdit(info, pResult);
}

LRESULT CVArchivesViewFilter::OnEditLabel(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0 || lParam != 0)
        return 1;
    m_tree.SetFocus();
    m_tree.EditLabel(reinterpret_cast<HTREEITEM>(wParam));
    return 0;
}

// ---- Selection ----

bool CVArchivesViewFilter::OnSelectItem(HTREEITEM item, bool childrenOnly)
{
    CVArchivesFrame* frame = GetMasterFrame();
    if (!frame || !frame->IsActive())
        return false;
    CWaitCursor wait;
    HTREEITEM archiveItem = GetArchiveItemOf(item);
    HTREEITEM root = GetRootItemOf(archiveItem);
    const std::wstring folder = root ? m_tree.GetItemText(root) : std::wstring();
    CVArchivesView* content = frame->GetContentView();
    if (!archiveItem || folder.empty()) {
        if (content) {
            content->ClearContent();
            content->SetShownTreeItem(nullptr);
        }
        ClearObjectTypes();
        m_hCurrentArchiveItem = nullptr;
        ResetDetails();
        return false;
    }
    if (!childrenOnly && content)
        content->ClearContent();
    auto* archive = static_cast<CItemDataArchive*>(GetItemData(archiveItem));
    const SFilePathParts path(folder, archive->m_strName, true);
    const bool changed = archiveItem != m_hCurrentArchiveItem;
    if (!childrenOnly) {
        m_hCurrentArchiveItem = archiveItem;
        if (content)
            content->SetShownTreeItem(item);
        if (changed)
            CRegistryUtilityCU(SArchivesViewSettings::GetKey())
                .WriteString(L"LastSelectedArchive", path.GetFullPath(), false, false);
        if (changed || item == archiveItem)
            ClearObjectTypes();
    }

    CItemDataBase* data = GetItemData(item);
    bool asArchive = item == archiveItem;
    if (!asArchive && data->m_uiKind >= eKindEntryPointView && static_cast<CItemDataBase2*>(data)->m_bChildrenRead) {
        if (childrenOnly)
            return true;
        if (content) {
            std::uint64_t count = 0;
            for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
                ++count;
            content->BeginFill(item, count, &m_uuidPendingObject);
            bool complete = true;
            for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child)) {
                CItemDataBase* childData = GetItemData(child);
                if (!childData || childData->m_uiKind != eKindFolder) {
                    complete = false;
                    break;
                }
                content->AddRow(static_cast<CRowFiles*>(static_cast<CItemDataFolder*>(childData)->m_pRow->Clone()));
            }
            content->EndFill();
            if (!complete)
                return false;
        }
    }
    if (GetItemOverlay(archiveItem) == kOverlayDamaged) {
        if (content) {
            content->ShowArchiveError(path, false);
            if (!childrenOnly)
                content->SetShownTreeItem(nullptr);
        }
        asArchive = true;
    }
    if (asArchive && archive->m_pProperties) {
        m_currentArchive = path;
        m_currentArchiveFile = *archive;
        ShowArchiveDetails(*archive, *archive->m_pProperties);
        return true;
    }

    m_currentArchive = path;
    m_currentArchiveFile = *archive;
    CVArchivesInterface* archives = CVArchivesInterface::GetInstance();
    if (!archives)
        return false;
    if (asArchive) {
        const CVJobArchiveGetHeader job(path, GetSafeHwnd());
        return archives->AddJob(&job);
    }

    // A listing for the tree alone leaves the content list's listing current.
    if (!childrenOnly)
        m_hCurrentViewItem = item;
    std::uint32_t kind = CVJobArchiveGetContent::eModeTree;
    std::vector<CUUID> uuids;
    if (data->m_uiKind == eKindContentView)
        kind = CVJobArchiveGetContent::eModeAll;
    else if (data->m_uiKind == eKindEntryPointView)
        kind = CVJobArchiveGetContent::eModeEntryPoints;
    else if (data->m_uiKind == eKindFolder && static_cast<CItemDataFolder*>(data)->m_pRow)
        uuids.push_back(static_cast<CItemDataFolder*>(data)->m_pRow->GetUUID());
    else
        uuids.push_back(CUUID());
    const bool read = data->m_uiKind >= eKindContentView && static_cast<CItemDataBase2*>(data)->m_bChildrenRead;
    const std::uint16_t listing = childrenOnly ? 3 : (read ? 4 : 0);
    bool withHeader = false;
    if (changed && !archive->m_pProperties)
        withHeader = true;
    else if (changed)
        ShowArchiveDetails(*archive, *archive->m_pProperties);
    bool withTypes = changed;
    if (!changed && !childrenOnly) {
        CVArchivesToolBarObjectTypesAndViewType* toolBar = frame->GetObjectTypeToolBar();
        const bool noTypes = !toolBar || !toolBar->CanShowAll();
        withTypes = noTypes && (!archive->m_pProperties || archive->m_pProperties->m_uiEntryCount != 0);
    }
    auto* userData = new CVJobArchiveGetContentUserData(item, childrenOnly);
    const CVJobArchiveGetContent job(path, kind, GetSafeHwnd(), userData, !childrenOnly, uuids, listing, false,
                                     CVJobArchiveGetRowsBase::eColAll, withHeader, withTypes, std::wstring());
    if (!archives->AddJob(&job)) {
        if (!childrenOnly)
            m_hCurrentViewItem = nullptr;
        return false;
    }
    return true;
}

void CVArchivesViewFilter::ClearObjectTypes()
{
    // An empty location, so that the types of the archive read next count as a new one.
    CVArchivesFrame* frame = GetMasterFrame();
    CVArchivesToolBarObjectTypesAndViewType* toolBar = frame ? frame->GetObjectTypeToolBar() : nullptr;
    if (toolBar && toolBar->SetShownLocation(SFilePathParts())) {
        toolBar->SetObjectTypes({});
        toolBar->FillObjectTypes();
    }
}

// ---- Context menu ----

void CVArchivesViewFilter::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (pWnd != &m_tree && !(pWnd && pWnd->GetSafeHwnd() == m_tree.GetSafeHwnd()))
        return;
    HTREEITEM item = nullptr;
    POINT at{point.x, point.y};
    if (point.x == -1 && point.y == -1) {
        GetCursorPos(&at);
        RECT window;
        m_tree.GetWindowRect(&window);
        if (at.x < window.left || at.x >= window.right || at.y < window.top || at.y >= window.bottom)
            return;
        item = m_tree.GetSelectedItem();
        if (item) {
            m_tree.EnsureVisible(item);
            RECT text;
            if (m_tree.GetItemRect(item, &text, TRUE)) {
                at = {text.right - 4, text.top + (text.bottom - text.top) / 2};
                m_tree.ClientToScreen(&at);
            }
        }
    } else {
        POINT client = at;
        m_tree.ScreenToClient(&client);
        item = m_tree.HitTest(CPoint(client.x, client.y));
    }
    m_ptContext = at;
    m_hContextItem = item;
    m_bMenuPending = false;
    if (item) {
        m_tree.SelectDropTarget(item);
        HTREEITEM archiveItem = GetArchiveItemOf(item);
        if (archiveItem && !static_cast<CItemDataArchive*>(GetItemData(archiveItem))->m_pProperties &&
            !static_cast<CItemDataArchive*>(GetItemData(archiveItem))->m_bPendingName) {
            m_bMenuPending = true;
            if (!OnSelectItem(archiveItem, false))
                m_bMenuPending = false;
            if (m_bMenuPending)
                return;
        }
    }
    ShowContextMenu();
}

bool CVArchivesViewFilter::BuildContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(kContextMenuId))
        return false;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return false;
    HTREEITEM item = m_hContextItem;
    CItemDataBase* data = GetItemData(item);
    const UINT kind = data ? data->m_uiKind : 0;
    HTREEITEM root = GetRootItemOf(item);
    const std::wstring folder = root ? m_tree.GetItemText(root) : std::wstring();
    const bool rootWatched = root && GetItemOverlay(root) == kOverlayWatched;
    int rootImage = 0;
    int rootSelected = 0;
    if (root)
        m_tree.GetItemImage(root, rootImage, rootSelected);
    const bool missing = root && rootImage == kImageFolderMissing;
    std::wstring archiveName;
    const bool hasArchive = kind >= eKindArchive && GetArchivePathOf(item, nullptr, &archiveName);

    auto remove = [popup](UINT id) { popup->RemoveMenu(id, MF_BYCOMMAND); };
    auto gray = [popup](UINT id) { popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED); };
    auto text = [popup](UINT id, const std::wstring& value) {
        const UINT state = popup->GetMenuState(id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        popup->ModifyMenu(id, MF_BYCOMMAND | MF_STRING | state, id, value.c_str());
    };

    // New archive: grayed while the creation window is open.
    if (m_hWndNewArchive && !::IsWindow(m_hWndNewArchive))
        m_hWndNewArchive = nullptr;
    if (m_hWndNewArchive)
        gray(ID_NEW_ARCHIVE);

    if (kind == eKindDirectory && !rootWatched)
        text(ID_REMOVE_FROM_VIEW, L"R&emove '" + folder + L"' " +
                                      (m_tree.GetChildItem(item) ? L"and all its archives " : L"") +
                                      L"from view\tCtrl+E");
    else if (!(kind == eKindArchive && !rootWatched))
        remove(ID_REMOVE_FROM_VIEW);

    if (kind == eKindDirectory)
        text(ID_SEARCH_IN, L"&Search in archives in folder '" + folder + L"'\tCtrl+S / F3");
    else if (hasArchive)
        text(ID_SEARCH_IN, L"&Search in archive '" + archiveName + L"'\tCtrl+S / F3");
    if (kind == eKindDirectory && missing)
        gray(ID_SEARCH_IN);
    else if (kind != eKindDirectory && !hasArchive)
        remove(ID_SEARCH_IN);

    if (kind != eKindDirectory && kind != eKindArchive)
        remove(ID_OPEN_FOLDER);
    else if (kind == eKindDirectory && missing)
        gray(ID_OPEN_FOLDER);

    for (UINT id : {ID_OPEN, ID_CLOSE, ID_IMPORT, ID_COMPARE, ID_COMPRESS, ID_RESET_PASSWORD})
        remove(id);

    if (kind != eKindArchive)
        remove(ID_CUT);
    if (kind != eKindArchive && kind != eKindFolder)
        remove(ID_COPY);
    std::unique_ptr<CRowExternalFile> clipped;
    DWORD mode = 0;
    if (ArchiveOnClipboard(clipped, mode)) {
        if (mode != ClipboardUtility::kOperationDuplicate && clipped->GetDirectory() == folder)
            gray(ID_PASTE);
    } else if (kind != 0 && kind != eKindDirectory && hasArchive && ServerFilesOnClipboard()) {
        text(ID_PASTE, L"&Export to archive '" + archiveName + L"'...\tCtrl+V");
    } else {
        remove(ID_PASTE);
    }
    if (kind != eKindArchive && kind != eKindFolder)
        remove(ID_DELETE);
    if (kind != eKindArchive)
        remove(ID_RENAME);

    if (kind == eKindDirectory)
        text(ID_TOGGLE_WATCHED, rootWatched ? L"Remove '" + folder + L"' from &watched folders\tCtrl+W"
                                            : L"Add '" + folder + L"' to &watched folders\tCtrl+W");
    else
        remove(ID_TOGGLE_WATCHED);

    const UINT order = m_settings.m_uiSortOrder >= 1 && m_settings.m_uiSortOrder <= 5 ? m_settings.m_uiSortOrder : 1;
    popup->CheckMenuItem(ID_SORT_NAME + order - 1, MF_BYCOMMAND | MF_CHECKED);
    gray(ID_SORT_NAME + order - 1);
    if (m_settings.m_bSortDescending)
        popup->CheckMenuItem(ID_SORT_DESCENDING, MF_BYCOMMAND | MF_CHECKED);
    for (UINT bit = 0; bit < 4; ++bit)
        if (m_settings.m_ucDisplayAppendix & (1u << bit))
            popup->CheckMenuItem(ID_DISPLAY_SIZE + bit, MF_BYCOMMAND | MF_CHECKED);

    if (kind != eKindArchive && kind != eKindFolder)
        remove(ID_PROPERTIES);

    TidySeparators(*popup);
    return true;
}

void CVArchivesViewFilter::ShowProperties(HTREEITEM item)
{
    CItemDataBase* data = GetItemData(item);
    SFilePathParts archive;
    if (!data || (data->m_uiKind != eKindArchive && data->m_uiKind != eKindFolder) || !GetArchivePathOf(item, &archive))
        return;
    if (data->m_uiKind == eKindArchive) {
        kez::shell::GetArchiveProperties().Display(archive, this, 0);
        return;
    }
    if (const CRowFiles* row = static_cast<CItemDataFolder*>(data)->m_pRow.get())
        kez::archiveswindow::ShowArchiveRowsProperties(archive, {row}, this);
}

void CVArchivesViewFilter::ShowContextMenu()
{
    CMenu menu;
    if (!BuildContextMenu(menu))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    const UINT command = static_cast<UINT>(
        popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, m_ptContext.x, m_ptContext.y, this));
    HTREEITEM item = m_hContextItem;
    if (command != 0)
        ExecuteCommand(command, item, false);
    if (item)
        m_tree.SelectDropTarget(nullptr);
    menu.DestroyMenu();
}

// ---- Commands ----

void CVArchivesViewFilter::ExecuteCommand(UINT command, HTREEITEM item, bool shift)
{
    if (command < ID_NEW_ARCHIVE || command > ID_APPLY_PASSWORD)
        return;
    HTREEITEM target = item ? item : m_tree.GetSelectedItem();
    CItemDataBase* data = GetItemData(target);
    HTREEITEM root = GetRootItemOf(target);
    switch (command) {
    case ID_NEW_ARCHIVE:
        NewArchive(target);
        break;
    case ID_ADD_ARCHIVE:
        AddArchivesWithDialog(target);
        break;
    case ID_REMOVE_FROM_VIEW: {
        if (!data || !root || GetItemOverlay(root) == kOverlayWatched)
            break;
        if (data->m_uiKind == eKindArchive)
            RemoveArchiveItem(
                target, false,
                SFilePathParts(m_tree.GetItemText(root), static_cast<CItemDataArchive*>(data)->m_strName, true));
        else if (data->m_uiKind == eKindDirectory)
            RemoveFolder(target, false, false);
        break;
    }
    case ID_RENAME:
        BeginRenameArchive(target);
        break;
    case ID_SEARCH_IN:
    case ID_SEARCH_ALL:
        if (CVArchivesFrame* frame = GetMasterFrame())
            frame->PrepareSearchIn(command == ID_SEARCH_IN ? GetSearchScopeItem(target) : nullptr,
                                   command == ID_SEARCH_ALL);
        break;
    case ID_CUT:
    case ID_COPY:
        CopyOrDragItem(target, command == ID_CUT ? 1 : 2, false);
        break;
    case ID_PASTE:
        if (data && data->m_uiKind != eKindDirectory && ServerFilesOnClipboard())
            PasteIntoArchive(target);
        else
            PasteOnItem(target);
        break;
    case ID_DELETE:
        DeleteItem(target, shift);
        break;
    case ID_ADD_WATCHED_FOLDER:
        AddWatchedFolderWithDialog();
        break;
    case ID_TOGGLE_WATCHED:
        if (data && data->m_uiKind == eKindDirectory && !m_tree.GetItemText(target).empty())
            SwitchWatchedFolder(target, shift);
        break;
    case ID_PROPERTIES:
        ShowProperties(target);
        break;
    case ID_OPEN_FOLDER:
        OpenInFileManager(target);
        break;
    case ID_PREFERENCES:
        CPropSheetOptions::Display(this, CPropSheetOptions::ePageArchivesGeneral);
        break;
    case ID_APPLY_PASSWORD:
        ApplyPassword(target);
        break;
    case ID_SORT_DESCENDING:
        ChangeSortDescending();
        break;
    default:
        if (command >= ID_SORT_NAME && command < ID_SORT_NAME + 5)
            ChangeSortOrder(command - ID_SORT_NAME + 1);
        else if (command >= ID_DISPLAY_SIZE && command < ID_DISPLAY_SIZE + 4)
            ToggleDisplayAppendix(static_cast<std::uint8_t>(1u << (command - ID_DISPLAY_SIZE)));
        break;
    }
}

void CVArchivesViewFilter::ForEachFolderItem(bool resort, bool retext)
{
    for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
        if (resort)
            SortArchiveItems(root);
        if (retext)
            RefreshArchiveTexts(root);
    }
}

bool CVArchivesViewFilter::ChangeSortOrder(std::uint32_t order)
{
    if (order < 1 || order > 5 || order == m_settings.m_uiSortOrder)
        return false;
    if (!SArchivesViewSettings::WriteSortOrder(order))
        return false;
    m_settings.m_uiSortOrder = order;
    bool retext = false;
    if (order > 1) {
        const auto bit = static_cast<std::uint8_t>(1u << (order - 2));
        if (bit != m_settings.m_ucDisplayAppendix && SArchivesViewSettings::WriteDisplayAppendix(bit)) {
            m_settings.m_ucDisplayAppendix = bit;
            retext = true;
        }
    }
    ForEachFolderItem(true, retext);
    return true;
}

bool CVArchivesViewFilter::ChangeSortDescending()
{
    if (!SArchivesViewSettings::WriteSortDescending(!m_settings.m_bSortDescending))
        return false;
    m_settings.m_bSortDescending = !m_settings.m_bSortDescending;
    ForEachFolderItem(true, false);
    return true;
}

bool CVArchivesViewFilter::ToggleDisplayAppendix(std::uint8_t bit)
{
    const auto appendix = static_cast<std::uint8_t>(m_settings.m_ucDisplayAppendix ^ bit);
    if (!SArchivesViewSettings::WriteDisplayAppendix(appendix))
        return false;
    m_settings.m_ucDisplayAppendix = appendix;
    ForEachFolderItem(false, true);
    return true;
}

void CVArchivesViewFilter::OpenInFileManager(HTREEITEM item)
{
    CItemDataBase* data = GetItemData(item);
    if (!data)
        return;
    std::wstring folder;
    if (data->m_uiKind == eKindDirectory) {
        folder = m_tree.GetItemText(item);
    } else if (data->m_uiKind == eKindArchive) {
        SFilePathParts archive;
        if (GetArchivePathOf(item, &archive, nullptr))
            folder = archive.m_Folder;
    }
    if (folder.empty() || !std::filesystem::is_directory(folder))
        return;
    // An archive's folder opens as a directory's does: the file manager is not told which
    // file to select.
    std::wstring failure;
    if (!kez::archiveswindow::OpenFolderInFileManager(folder, failure))
        AfxMessageBox(failure.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CVArchivesViewFilter::PasteOnItem(HTREEITEM item)
{
    std::unique_ptr<CRowExternalFile> row;
    DWORD mode = 0;
    HTREEITEM root = GetRootItemOf(item);
    if (!ArchiveOnClipboard(row, mode) || !root)
        return;
    const std::wstring folder = m_tree.GetItemText(root);
    if (folder.empty())
        return;
    SFilePathParts source;
    source.m_Folder = row->GetDirectory();
    source.m_Name = row->GetFileName();
    source.m_Extension = row->GetExtension();
    SFilePathParts target = source;
    target.m_Folder = folder;
    StartFileOperation(source, target, mode == ClipboardUtility::kOperationDuplicate);
}

// ---- Keys and timer ----

BOOL CVArchivesViewFilter::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg);
    const auto key = static_cast<int>(pMsg->wParam);
    if (m_bLabelEditing || m_tree.IsEditing()) {
        // Enter and Escape end the edit in the tree's own editor.
        if (key == VK_RETURN || key == VK_ESCAPE) {
            m_tree.EndEditLabelNow(key == VK_ESCAPE ? TRUE : FALSE);
            return TRUE;
        }
        return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg);
    }
    const bool ctrl = IsDown(VK_CONTROL);
    const bool alt = IsDown(VK_MENU);
    const bool shift = IsDown(VK_SHIFT);
    if (key == VK_DELETE && !ctrl && !alt) {
        ExecuteCommand(ID_DELETE, m_tree.GetSelectedItem(), shift);
        return TRUE;
    }
    if (alt || (!ctrl && key != VK_F2) || (ctrl && key == VK_F2) || CWnd::GetFocus() != &m_tree)
        return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg);
    if (shift && key != 'W')
        return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg);
    UINT command = 0;
    switch (key) {
    case 'A':
        command = ID_ADD_ARCHIVE;
        break;
    case 'C':
        command = ID_COPY;
        break;
    case 'E':
        command = ID_REMOVE_FROM_VIEW;
        break;
    case 'F':
        ExecuteCommand(ID_ADD_WATCHED_FOLDER, nullptr, false);
        return TRUE;
    case 'N':
        command = ID_NEW_ARCHIVE;
        break;
    case 'O':
        command = ID_OPEN_FOLDER;
        break;
    case 'P':
        command = ID_PREFERENCES;
        break;
    case 'R':
    case VK_F2:
        command = ID_RENAME;
        break;
    case 'V':
        command = ID_PASTE;
        break;
    case 'W':
        command = ID_TOGGLE_WATCHED;
        break;
    case 'X':
        command = ID_CUT;
        break;
    default:
        return CVViewWithNoScrollbarsWithMasterFrameBase::PreTranslateMessage(pMsg);
    }
    ExecuteCommand(command, m_tree.GetSelectedItem(), shift);
    return TRUE;
}

void CVArchivesViewFilter::OnTimer(UINT_PTR id)
{
    if (id != kTimerMissingFolders)
        return;
    for (std::size_t i = m_vecMissingFolders.size(); i-- > 0;) {
        const std::wstring folder = m_vecMissingFolders[i];
        if (!SFilePathParts::IsValidFolder(folder) || ::access(kez::utils::WideToUtf8(folder).c_str(), F_OK) != 0)
            continue;
        m_vecMissingFolders.erase(m_vecMissingFolders.begin() + static_cast<std::ptrdiff_t>(i));
        if (HTREEITEM item = FindFolderItem(folder))
            RemoveFolderItem(item, folder, false, true);
        AddFolder(folder, false, true, false);
    }
    if (m_vecMissingFolders.empty() && m_bTimerRunning) {
        KillTimer(kTimerMissingFolders);
        m_bTimerRunning = false;
    }
}

LRESULT CVArchivesViewFilter::OnIdleUpdateCmdUI(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    UpdateDialogControls(this, FALSE);
    return 0;
}
