// The content list's context menu, commands, keys, clipboard, drags, deletions, properties
// and the archive jobs' answers.

#include "gui/archiveswindow/ArchivesView.h"

#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/VJobMessage.h"
#include "base/abstractdata/VJobMessageArchiveFileProp.h"
#include "base/abstractdata/VJobMessageArchiveRowFiles.h"
#include "base/archives/VJobArchiveGetFileProp.h"
#include "base/servers/KezDbServers.h"
#include "gui/actionlog/ActionLogWorkerArchiveDeleteRowFiles.h"
#include "gui/archiveswindow/ArchiveRowCommands.h"
#include "gui/archiveswindow/ArchivesDropTargets.h"
#include "gui/archiveswindow/ArchivesFilterTreeItems.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesToolBarObjectTypesAndViewType.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/FMFCStatusBar.h"
#include "gui/controls/KeyState.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "gui/shell/seams/ArchiveViewSeams.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using View = CVArchivesView;
using kez::ui::MenuItem;
using kez::ui::MenuSeparator;

const kez::ui::CMenuTemplateRegistrar
    g_contextMenu(View::kMenuResource,
                  {kez::ui::MenuPopup(L"", {
                                               MenuItem(View::kCmdShowAsIcons, L"Show as &icons"),
                                               MenuItem(View::kCmdShowProjectsAndFolders, L"S&how projects/folders"),
                                               MenuSeparator(),
                                               MenuItem(View::kCmdOpen, L"&Open"),
                                               MenuSeparator(),
                                               MenuItem(View::kCmdCopy, L"&Copy\tCtrl+C"),
                                               MenuItem(View::kCmdExport, L"&Export...\tCtrl+V"),
                                               MenuSeparator(),
                                               MenuItem(View::kCmdDelete, L"&Delete...\tDel"),
                                               MenuItem(View::kCmdDeleteEverywhereElse, L"Delete every&where else..."),
                                               MenuSeparator(),
                                               MenuItem(View::kCmdProperties, L"&Properties..."),
                                           })});

void Grey(CMenu& menu, UINT id)
{
    menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
}

void Retitle(CMenu& menu, UINT id, const std::wstring& text)
{
    const UINT state = menu.GetMenuState(id, MF_BYCOMMAND);
    if (state == 0xFFFFFFFF)
        return;
    menu.ModifyMenu(id, MF_BYCOMMAND | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text.c_str());
}

void AppendToggle(CMenu& menu, UINT id, bool visible, const wchar_t* hideText, const wchar_t* showText)
{
    menu.AppendMenu(MF_STRING | (visible ? MF_CHECKED : MF_UNCHECKED), id, visible ? hideText : showText);
}

bool IsPaneVisible(CVArchivesFrame* frame, unsigned id, bool* exists)
{
    CVDockablePaneBase* pane = frame ? frame->GetArchivesPane(id) : nullptr;
    *exists = pane != nullptr;
    return pane && pane->IsVisible();
}

} // namespace

// ---- Keyboard ----

bool CVArchivesView::ListHasFocus(HWND target) const
{
    const HWND list = m_list.GetSafeHwnd();
    if (!list)
        return false;
    if (target == list)
        return true;
    // The key may name an inner widget of the list (its report or icon view).
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (kez::ui::WindowFromWidget(widget) == list)
            return true;
    return false;
}

BOOL CVArchivesView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && (pMsg->wParam == 'C' || pMsg->wParam == 'V') &&
        IsDown(static_cast<int>(VK_CONTROL)) && !IsDown(static_cast<int>(VK_MENU)) &&
        !IsDown(static_cast<int>(VK_SHIFT)) && ListHasFocus(pMsg->hwnd)) {
        ExecuteCommand(pMsg->wParam == 'C' ? kCmdCopy : kCmdExport);
        return TRUE;
    }
    return CVViewWithFrameInnerStandardBase<CVArchivesFrameInner>::PreTranslateMessage(pMsg);
}

// ---- Context menu ----

std::vector<const CRowFiles*> CVArchivesView::SelectedRows() const
{
    return kez::archiveswindow::SelectedArchiveRows(m_list);
}

void CVArchivesView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_list.GetSafeHwnd() || !pWnd)
        return;
    bool fromList = false;
    for (CWnd* wnd = pWnd; wnd && !fromList; wnd = wnd->GetParent())
        fromList = wnd->GetSafeHwnd() == m_list.GetSafeHwnd();
    if (!fromList)
        return;
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the mouse, and only while it is over the list.
        const QPoint cursor = QCursor::pos();
        RECT bounds{};
        m_list.GetWindowRect(&bounds);
        if (cursor.x() < bounds.left || cursor.x() >= bounds.right || cursor.y() < bounds.top ||
            cursor.y() >= bounds.bottom)
            return;
        point = CPoint(cursor.x(), cursor.y());
    }
    ShowContextMenuAt(point);
}

void CVArchivesView::ShowContextMenuAt(CPoint screenPoint)
{
    CMenu menu;
    if (!menu.LoadMenu(kMenuResource))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    PrepareContextMenu(*popup);
    m_bTrackingMenu = true;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
    m_bTrackingMenu = false;
    menu.DestroyMenu();
}

void CVArchivesView::PrepareContextMenu(CMenu& popup)
{
    for (const auto& [command, bitmap] : m_mapMenuBitmaps)
        popup.SetMenuItemBitmaps(command, MF_BYCOMMAND, bitmap.get(), bitmap.get());

    CVArchivesToolBarObjectTypesAndViewType* toolBar = GetObjectTypeToolBar();
    popup.CheckMenuItem(kCmdShowAsIcons, MF_BYCOMMAND | (toolBar && toolBar->IsIconView() ? MF_CHECKED : MF_UNCHECKED));
    popup.CheckMenuItem(kCmdShowProjectsAndFolders,
                        MF_BYCOMMAND | (!toolBar || toolBar->IsShowProjectsAndFolders() ? MF_CHECKED : MF_UNCHECKED));

    const std::vector<const CRowFiles*> rows = SelectedRows();
    const bool archiveShown = !m_strArchivePath.empty();
    const std::size_t selected = archiveShown ? rows.size() : 0;
    const std::uint32_t kind = GetShownItemKind();

    const unsigned int selection = selected > 0 ? CRowFilesForVListCtrlHelper::GetSelectionType(m_list)
                                                : CRowFilesForVListCtrlHelper::eSelectionEmpty;
    const bool containersOnly = selection == CRowFilesForVListCtrlHelper::eSelectionFolders ||
                                selection == CRowFilesForVListCtrlHelper::eSelectionProjects ||
                                selection == CRowFilesForVListCtrlHelper::eSelectionFoldersAndProjects;
    const bool flatView = kind == NVArchivesViewFilterTreeItems::eKindContentView ||
                          kind == NVArchivesViewFilterTreeItems::eKindEntryPointView;
    const bool linkedElsewhere =
        selected == 1 && rows.front()->HasColumn(CRowFiles::eColFolderLinks) && rows.front()->GetFolderLinkCount() >= 2;
    if (flatView || selected != 1 || !linkedElsewhere || containersOnly)
        Grey(popup, kCmdDeleteEverywhereElse);
    if (selected != 1)
        Grey(popup, kCmdOpen);
    if (selected == 0) {
        for (UINT id : {kCmdCopy, kCmdDelete, kCmdProperties})
            Grey(popup, id);
    } else if (selected == 1) {
        if (containersOnly) {
            popup.SetDefaultItem(kCmdOpen);
        } else {
            Grey(popup, kCmdOpen);
            popup.SetDefaultItem(kCmdProperties);
        }
    }

    std::wstring archiveName;
    if (CanExportClipboard(&archiveName)) {
        Retitle(popup, kCmdExport, L"&Export to archive '" + archiveName + L"'...\tCtrl+V");
    } else {
        popup.DeleteMenu(kCmdExport, MF_BYCOMMAND);
    }

    AppendPaneEntries(popup);
}

void CVArchivesView::AppendPaneEntries(CMenu& popup)
{
    CVArchivesFrame* frame = GetArchivesFrame();
    if (!frame)
        return;
    using Panes = CVArchivesDockablePanesManager;
    struct SPaneEntry
    {
        unsigned pane;
        UINT command;
        const wchar_t* hide;
        const wchar_t* show;
    };
    const SPaneEntry panes[] = {
        {Panes::ePaneSearch, kCmdToggleSearchPane, L"Hide sear&ch\tShift+Ctrl+E", L"Show sear&ch\tShift+Ctrl+F"},
        {Panes::ePaneFilter, kez::shell::kIdToggleFilterPane, L"Hide a&rchives\tShift+Ctrl+F",
         L"Show a&rchives\tShift+Ctrl+F"},
        {Panes::ePaneDetails, kez::shell::kIdToggleDetailsPane, L"Hide &details\tShift+Ctrl+D",
         L"Show &details\tShift+Ctrl+D"},
    };
    bool separated = false;
    for (const SPaneEntry& entry : panes) {
        bool exists = false;
        const bool visible = IsPaneVisible(frame, entry.pane, &exists);
        if (!exists)
            continue;
        if (!separated)
            popup.AppendMenu(MF_SEPARATOR);
        separated = true;
        AppendToggle(popup, entry.command, visible, entry.hide, entry.show);
    }
    CVArchivesFrameInner* inner = frame->GetArchivesInnerFrame();
    CVArchivesDockablePanesManagerToolBarAndStatusBar* bars = inner ? inner->GetBarsManager() : nullptr;
    CMFCToolBar* toolBar = bars ? bars->GetToolBarPane() : nullptr;
    const bool hasToolBar = toolBar && toolBar->GetSafeHwnd();
    if (hasToolBar) {
        popup.AppendMenu(MF_SEPARATOR);
        AppendToggle(popup, kez::shell::kIdToggleToolBar, toolBar->IsVisible() != FALSE, L"Hide &toolbar\tShift+Ctrl+T",
                     L"Show &toolbar\tShift+Ctrl+T");
    }
    if (CFMFCStatusBar* statusBar = GetStatusBar()) {
        if (!hasToolBar)
            popup.AppendMenu(MF_SEPARATOR);
        AppendToggle(popup, kez::shell::kIdToggleStatusBar, statusBar->IsVisible() != FALSE,
                     L"Hide &statusbar\tShift+Ctrl+S", L"Show &statusbar\tShift+Ctrl+S");
    }
}

void CVArchivesView::OnUpdateMenuCommand(CCmdUI* pCmdUI)
{
    // The menu's states are set when it is built.
    if (m_bTrackingMenu && pCmdUI)
        pCmdUI->KeepMenuItemState();
}

// ---- Commands ----

void CVArchivesView::OnCommandRange(UINT id)
{
    ExecuteCommand(id);
}

void CVArchivesView::OnToggleSearchPane()
{
    if (CVArchivesFrame* frame = GetArchivesFrame())
        frame->ToggleSearchPane();
}

void CVArchivesView::ExecuteCommand(UINT id)
{
    switch (id) {
    case kCmdShowAsIcons: {
        bool iconView = false;
        if (ToggleListView(&iconView))
            if (CVArchivesToolBarObjectTypesAndViewType* toolBar = GetObjectTypeToolBar();
                toolBar && toolBar->IsIconView() != iconView)
                toolBar->ToggleViewType();
        break;
    }
    case kCmdShowProjectsAndFolders:
        if (CVArchivesToolBarObjectTypesAndViewType* toolBar = GetObjectTypeToolBar())
            toolBar->ToggleShowProjectsAndFolders();
        ApplyDisplayFilter();
        break;
    case kCmdOpen: {
        const std::vector<const CRowFiles*> rows = SelectedRows();
        if (!rows.empty())
            OpenRow(rows.front());
        break;
    }
    case kCmdCopy:
        CopyOrDragSelection(false);
        break;
    case kCmdExport:
        if (CanExportClipboard())
            kez::archiveswindow::ExportClipboardIntoArchive(m_archiveParts);
        break;
    case kCmdProperties:
        ShowPropertiesOfRows(SelectedRows());
        break;
    case kCmdDelete:
        DeleteSelected();
        break;
    case kCmdDeleteEverywhereElse:
        DeleteEverywhereElse();
        break;
    case kCmdToggleSearchPane:
        OnToggleSearchPane();
        break;
    default:
        break;
    }
}

void CVArchivesView::OpenRow(const CRowFiles* row)
{
    if (row && kez::archiveswindow::IsContainerRow(*row))
        SelectFolderInTree(row->GetUUID());
}

void CVArchivesView::OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    if (!activate || activate->iItem < 0 || m_list.GetSelectedCount() != 1)
        return;
    const std::vector<const CRowFiles*> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    if (kez::archiveswindow::IsContainerRow(*rows.front()))
        OpenRow(rows.front());
    else
        ShowPropertiesOfRow(rows.front());
}

void CVArchivesView::OnListBeginDrag(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    CopyOrDragSelection(true);
}

void CVArchivesView::OnListDeleteKey(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    DeleteSelected();
}

// ---- Clipboard ----

void CVArchivesView::CopyOrDragSelection(bool drag)
{
    kez::archiveswindow::CopyOrDragArchiveRows(m_list, m_strArchivePath, drag);
}

bool CVArchivesView::CanExportClipboard(std::wstring* archiveFileName)
{
    if (m_strArchivePath.empty())
        return false;
    COleDataObject data;
    if (!data.AttachClipboard() || !data.IsDataAvailable(ClipboardUtility::GetFormatKezFiles()))
        return false;
    ClipboardUtility::CClipboardKezFiles files;
    if (!ClipboardUtility::ReadKezObjectHeaderFromClipboard(data, files, true) ||
        !kez::archiveswindow::IsExportableFilesHeader(files))
        return false;
    if (archiveFileName)
        *archiveFileName = m_archiveParts.GetFileName();
    return true;
}

// ---- Delete ----

void CVArchivesView::DeleteSelected()
{
    if (m_strArchivePath.empty() || !m_list.GetSafeHwnd() || m_list.GetSelectedCount() == 0)
        return;
    // Outside the content view only the listed folder link of each object goes.
    const bool archiveFlag = GetShownItemKind() != NVArchivesViewFilterTreeItems::eKindContentView;
    kez::archiveswindow::DeleteArchiveRows(&m_list, m_archiveParts, -1, AfxGetMainWnd(), archiveFlag);
}

void CVArchivesView::DeleteEverywhereElse()
{
    if (m_bLinksBusy || m_strArchivePath.empty() || !m_list.GetSafeHwnd() || m_list.GetSelectedCount() == 0)
        return;
    m_bLinksBusy = true;
    m_mapSelectedFolders.clear();
    ShowBusyWindow(L"get all folder links...");
    const std::vector<const CRowFiles*> rows = SelectedRows();
    for (const CRowFiles* row : rows)
        m_mapSelectedFolders[row->GetFolderUUID()] = true;
    bool queued = false;
    if (rows.size() == 1) {
        const CVJobArchiveGetFileProp job(m_archiveParts, m_hWnd, nullptr, rows);
        queued = QueueArchiveJob(job);
    }
    if (!queued) {
        m_bLinksBusy = false;
        HideBusyWindow();
        m_mapSelectedFolders.clear();
    }
}

void CVArchivesView::OnFileLinksReceived(const CVJobMessageArchiveFileProp& result)
{
    const SArchiveFileProp& prop = result.m_Prop;
    const bool contentView = GetShownItemKind() == NVArchivesViewFilterTreeItems::eKindContentView;
    std::vector<std::unique_ptr<CRowFiles>> rows;
    for (const SArchiveFilePathEntry& path : prop.m_vecPaths) {
        if (m_mapSelectedFolders.count(path.m_Folder) != 0)
            continue;
        auto row =
            std::make_unique<CRowFiles>(0, prop.m_Uuid.GetGUID(), prop.m_Name, prop.m_usType, prop.m_ui64Size, false);
        if (!contentView)
            row->AddFolderUUID(path.m_Folder.GetGUID());
        rows.push_back(std::move(row));
    }
    if (!rows.empty() && !m_strArchivePath.empty()) {
        std::vector<CRow*> entries;
        for (const auto& row : rows)
            entries.push_back(row.get());
        CActionLogWorkerArchiveDeleteRowFiles::OpenActionLog(entries, m_archiveParts, AfxGetMainWnd(), nullptr, false,
                                                             nullptr, /*archiveFlag=*/true);
    }
    m_mapSelectedFolders.clear();
    m_bLinksBusy = false;
}

// ---- Properties ----

std::wstring CVArchivesView::FormatPropertiesTitle(const std::vector<const CRowFiles*>& rows,
                                                   const std::wstring& archivePath)
{
    return kez::archiveswindow::FormatArchiveRowsPropertiesTitle(rows, archivePath);
}

void CVArchivesView::ShowPropertiesOfRows(const std::vector<const CRowFiles*>& rows)
{
    if (!m_strArchivePath.empty())
        kez::archiveswindow::ShowArchiveRowsProperties(m_archiveParts, rows, AfxGetMainWnd());
}

void CVArchivesView::ShowPropertiesOfRow(const CRowFiles* row)
{
    ShowPropertiesOfRows({row});
}

// ---- Busy window and job answers ----

void CVArchivesView::ShowBusyWindow(const std::wstring& text)
{
    if (!m_pBusyWindow)
        m_pBusyWindow = OpenProgressWindow(L"Progress", this, 0, false, 1000, QIcon(), true);
    else
        ShowProgressWindow(m_pBusyWindow, L"Progress", 0, -1, true);
    if (m_pBusyWindow)
        SetProgressText(m_pBusyWindow, text.empty() ? std::wstring(L"Processing archive") : text);
}

void CVArchivesView::HideBusyWindow()
{
    if (m_pBusyWindow)
        HideProgressWindow(m_pBusyWindow);
}

LRESULT CVArchivesView::OnArchiveJobMessage(WPARAM wParam, LPARAM)
{
    std::unique_ptr<CVJobMessage> message(reinterpret_cast<CVJobMessage*>(wParam));
    if (!message)
        return 0;
    if (message->m_uiMessageType == CVJobMessageArchiveFileProp::kMessageType) {
        const auto* result = dynamic_cast<const CVJobMessageArchiveFileProp*>(message.get());
        if (result && m_bLinksBusy) {
            HideBusyWindow();
            OnFileLinksReceived(*result);
        }
    } else if (message->m_uiMessageType == 0 && message->m_uiJobType == CVJobArchiveGetFileProp::kJobType &&
               m_bLinksBusy) {
        // The job ended without a result (the object could not be read): nothing waits any more.
        HideBusyWindow();
        m_mapSelectedFolders.clear();
        m_bLinksBusy = false;
    } else if (auto* rows = dynamic_cast<CVJobMessageArchiveRowFiles*>(message.get())) {
        rows->ClearRows();
    }
    return 0;
}
