/*
 * Lets the user remove, hide, show and size list columns from a context menu on the column header.
 * A right click on the header reaches OnWndMsg, which has the menu built for the spot under the
 * cursor and shown there; the choice comes back as WM_COMMAND and is carried out by
 * OnColumnCommand. Menu and handler share one numbering: remove and hide commands carry a
 * displayed position, display commands an index into m_vecColumns. The menu last built stays in
 * m_pHeaderMenu, and OnCmdMsg answers update requests only while it has a handle.
 */
#include "gui/controls/VListCtrl.h"

#include "base/platform/win/Messages.h"
#include "gui/platform/ui/CmdUI.h"

#include <QCursor>
#include <QWidget>

#include <vector>

BOOL CVListCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && lParam != 0) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Without a window there is no header to ask for, so header stays null and the right-click
        // branch is skipped.
        const CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
        // The sender must be non-null as well as equal, or a null sender would match a header that
        // has no window yet.
        if (hdr->code == NM_RCLICK && header && hdr->hwndFrom && hdr->hwndFrom == header->GetSafeHwnd()) {
            ShowColumnMenuAtCursor();
            // A nonzero result for NM_RCLICK tells the control that the click was handled and
            // suppresses its default processing.
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        if (hdr->code == TTN_NEEDTEXTW && hdr->hwndFrom == m_hWnd) {
            OnToolTipNeedText(*reinterpret_cast<NMTTDISPINFOW*>(lParam));
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    // Menu choices come back with no control handle and a zero notification code.
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 0 && OnColumnCommand(LOWORD(wParam))) {
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CListCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CVListCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra && nID <= kCmdLast && m_pHeaderMenu &&
        m_pHeaderMenu->GetSafeHmenu()) {
        // Commands outside the remove range are enabled outright. A remove command needs a column
        // that still exists and is removable; a position at or past GetColumnCount() gives a null
        // definition and so a disabled item.
        bool enabled = true;
        if (nID >= kCmdRemoveFirst && nID < kCmdHideFirst) {
            const int index = static_cast<int>(nID - kCmdRemoveFirst);
            const SVListCtrlColumn* definition = index < GetColumnCount() ? GetColumn(GetColumnIdAt(index)) : nullptr;
            enabled = definition && definition->m_bRemovable;
        }
        static_cast<CCmdUI*>(pExtra)->Enable(enabled ? TRUE : FALSE);
        return TRUE;
    }
    return CListCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CVListCtrl::ShowColumnMenuAtCursor()
{
    CHeaderCtrl* header = GetHeaderCtrl();
    QWidget* widget = header ? header->GetWidget() : nullptr;
    if (!widget)
        return;
    // Two coordinate systems are needed: the hit test works in header coordinates, while the popup
    // is placed in screen coordinates.
    const QPoint global = QCursor::pos();
    const QPoint local = widget->mapFromGlobal(global);
    CMenu* menu = BuildColumnMenu(CPoint(local.x(), local.y()));
    if (menu && menu->GetMenuItemCount() > 0)
        menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, global.x(), global.y(), this);
}

// Returns null when there is no header window, the point lies outside the header or the popup
// can't be created. Otherwise the result is still owned by m_pHeaderMenu and is valid only until
// the next call replaces it, so the caller must not delete it.
CMenu* CVListCtrl::BuildColumnMenu(CPoint headerPoint)
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || !header->GetSafeHwnd())
        return nullptr;
    HDHITTESTINFO hit;
    hit.pt = headerPoint;
    header->HitTest(&hit);
    if (hit.flags & (HHT_ABOVE | HHT_BELOW | HHT_TOLEFT | HHT_TORIGHT))
        return nullptr;

    if (m_pHeaderMenu)
        m_pHeaderMenu->DestroyMenu();
    m_pHeaderMenu = std::make_unique<CMenu>();
    CMenu& menu = *m_pHeaderMenu;
    if (!menu.CreatePopupMenu())
        return nullptr;

    // Display commands count definitions, since a column that isn't displayed has no position to
    // refer to. An unknown id yields m_vecColumns.size(), which OnColumnCommand ignores.
    const auto definitionIndex = [this](std::int32_t id) -> std::size_t {
        for (std::size_t i = 0; i < m_vecColumns.size(); ++i)
            if (m_vecColumns[i].first == id)
                return i;
        return m_vecColumns.size();
    };

    const int item = hit.iItem;
    const bool onColumn = item >= 0 && (hit.flags & (HHT_ONHEADER | HHT_ONDIVIDER)) != 0;
    // HHT_ONDIVOPEN reports the divider of a zero-width item, the only place where a hidden column
    // can still be hit, so this click offers to display that column.
    const bool onHiddenDivider = item >= 0 && (hit.flags & HHT_ONDIVOPEN) != 0;
    if (onColumn) {
        if (const SVListCtrlColumn* definition = GetColumn(GetColumnIdAt(item))) {
            if (definition->m_bRemovable)
                menu.AppendMenu(MF_STRING, kCmdRemoveFirst + static_cast<UINT>(item), L"&Remove this column");
            menu.AppendMenu(MF_STRING, kCmdHideFirst + static_cast<UINT>(item), L"&Hide this column");
        }
    } else if (onHiddenDivider) {
        const std::int32_t id = GetColumnIdAt(item);
        if (const SVListCtrlColumn* definition = GetColumn(id)) {
            const std::wstring text = L"&Display column '" + definition->m_strName + L"'";
            menu.AppendMenu(MF_STRING, kCmdDisplayFirst + static_cast<UINT>(definitionIndex(id)), text.c_str());
        }
    }

    bool anyRemovable = false;
    bool hideMenu = false;
    if (!m_mapDisplayedColumns.empty()) {
        CMenu remove;
        CMenu hide;
        remove.CreatePopupMenu();
        hide.CreatePopupMenu();
        for (const auto& [id, definition] : m_mapDisplayedColumns) {
            const std::uint32_t index = GetColumnIndexById(id);
            // A column without a position can't be encoded as a remove or hide command.
            if (index == kColumnNotDisplayed)
                continue;
            // Mandatory columns are listed but grayed, and they don't count towards the "remove
            // all" entry below.
            const UINT flags = MF_STRING | (definition->m_bRemovable ? 0u : MF_GRAYED);
            anyRemovable = anyRemovable || definition->m_bRemovable;
            remove.AppendMenu(flags, kCmdRemoveFirst + index, definition->m_strName.c_str());
            // A column of width 0 is already hidden: it can still be removed, but gets no hide
            // entry.
            if (GetColumnWidth(static_cast<int>(index)) > 0) {
                hide.AppendMenu(MF_STRING, kCmdHideFirst + index, definition->m_strName.c_str());
                hideMenu = true;
            }
        }
        // Detach gives the submenu handle to the parent menu; otherwise the local CMenu would
        // destroy it on leaving this block.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(remove.Detach()), L"&Remove column");
        if (hideMenu)
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(hide.Detach()), L"&Hide column");
    }

    CMenu display;
    display.CreatePopupMenu();
    bool displayMenu = false;
    // The second condition keeps ids inside the command range. If kCmdLast were kCmdDisplayFirst +
    // 9, only the definitions with index 0 to 9 would get an entry.
    for (std::size_t i = 0; i < m_vecColumns.size() && kCmdDisplayFirst + i <= kCmdLast; ++i) {
        const std::int32_t id = m_vecColumns[i].first;
        // Both undisplayed columns and displayed ones of width 0 count as not visible;
        // OnColumnCommand tells the two apart again.
        if (!IsColumnDisplayed(id) || GetColumnWidthById(id) == 0) {
            display.AppendMenu(MF_STRING, kCmdDisplayFirst + static_cast<UINT>(i),
                               m_vecColumns[i].second.m_strName.c_str());
            displayMenu = true;
        }
    }
    if (displayMenu)
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(display.Detach()), L"&Display column");

    if (anyRemovable)
        menu.AppendMenu(MF_STRING, kCmdRemoveAllOptional, L"R&emove ALL non-mandatory columns");
    if (displayMenu)
        menu.AppendMenu(MF_STRING, kCmdDisplayAll, L"D&isplay &ALL columns");
    if (hideMenu) {
        if (menu.GetMenuItemCount() > 0)
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdSizeAllVisible, L"&Size ALL visible columns");
    }
    if (m_uiNotifyHScroll != 0) {
        if (menu.GetMenuItemCount() > 0)
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING | (m_bSyncHorizontalScrolling ? MF_CHECKED : 0u), kCmdToggleSyncHScroll,
                        L"Synchronize &horizontal scrolling");
    }
    return &menu;
}

// Returns true for any id up to kCmdLast, even if nothing was done, so OnWndMsg doesn't pass it on
// to the base class.
bool CVListCtrl::OnColumnCommand(UINT id)
{
    if (id > kCmdLast)
        return false;
    const int count = GetColumnCount();
    // Ranges are tested from the highest start down, so each test needs only a lower bound. An id
    // of kCmdHideFirst + 2 fails this test, passes the next and gives position 2. The single
    // commands compared by equality must therefore lie below kCmdRemoveFirst.
    if (id >= kCmdDisplayFirst) {
        const std::size_t index = id - kCmdDisplayFirst;
        if (index >= m_vecColumns.size())
            return true;
        const std::int32_t columnId = m_vecColumns[index].first;
        // A hidden column gets back the width it had, not one measured from its name.
        if (IsColumnDisplayed(columnId) && GetColumnWidthById(columnId) == 0)
            ShowHiddenColumn(columnId);
        else
            ShowColumn(columnId, false);
        UpdateHeaderSortMarks();
        InvalidateList();
    } else if (id >= kCmdHideFirst) {
        const int index = static_cast<int>(id - kCmdHideFirst);
        if (index < count)
            HideColumn(GetColumnIdAt(index));
        InvalidateList();
    } else if (id >= kCmdRemoveFirst) {
        const int index = static_cast<int>(id - kCmdRemoveFirst);
        // The 0 is a mere filler for a position out of range; definition is then null and columnId
        // goes unused.
        const std::int32_t columnId = index < count ? GetColumnIdAt(index) : 0;
        const SVListCtrlColumn* definition = index < count ? GetColumn(columnId) : nullptr;
        // Mandatory columns can only be hidden, whatever command arrives.
        if (definition && definition->m_bRemovable) {
            ClearHeaderSortMarks();
            RemoveColumn(columnId);
            UpdateHeaderSortMarks();
        }
    } else if (id == kCmdRemoveAllOptional) {
        // The loop walks a copy, so RemoveColumn may change the member map without invalidating
        // the iteration.
        const ColumnMap displayed = m_mapDisplayedColumns;
        ClearHeaderSortMarks();
        for (const auto& [columnId, definition] : displayed)
            if (definition->m_bRemovable)
                RemoveColumn(columnId);
        UpdateHeaderSortMarks();
    } else if (id == kCmdDisplayAll) {
        // Columns already visible match neither case and keep their width.
        for (const auto& [columnId, definition] : m_vecColumns) {
            if (IsColumnDisplayed(columnId) && GetColumnWidthById(columnId) == 0)
                ShowHiddenColumn(columnId);
            else if (!IsColumnDisplayed(columnId))
                ShowColumn(columnId, false);
        }
        UpdateHeaderSortMarks();
        InvalidateList();
    } else if (id == kCmdSizeAllVisible) {
        AutoSizeColumns(-1, true, true);
    } else if (id == kCmdSizeAllWithSpare) {
        AutoSizeColumns(-2, true, true);
    } else if (id == kCmdToggleSyncHScroll) {
        // Only the flag flips here; the check mark follows when the menu is next built.
        m_bSyncHorizontalScrolling = !m_bSyncHorizontalScrolling;
    }
    return true;
}
