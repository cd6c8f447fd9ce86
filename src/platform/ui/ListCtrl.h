#pragma once

#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/ListViewDefs.h"
#include "platform/ui/Wnd.h"

#include <QPointer>

#include <memory>
#include <string>

class QTableView;

namespace kez::ui {
class ListCtrlBridge;
class ListCtrlModel;
} // namespace kez::ui

// A list control in report view over owner data: the window knows only the item count
// and asks for a cell's text with LVN_GETDISPINFO when it paints the cell. The request
// goes first to OnReflectedNotify (the control's own handler), then as WM_NOTIFY to the
// parent. Selection and focus live in the view; their changes, clicks and column clicks
// reach the parent as WM_NOTIFY with the control's id, as the platform sends them.
class CListCtrl : public CWnd
{
public:
    CListCtrl();
    ~CListCtrl() override;

    // The display request's text buffer, in characters with the terminator.
    static constexpr int kDisplayTextMax = 260;

    int GetItemCount() const;
    // Grows or shrinks at the end. Without LVSICF_NOINVALIDATEALL the visible rows are
    // asked again; the view never scrolls on its own, so LVSICF_NOSCROLL always holds.
    BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
    void SetItemCount(int nItems) { SetItemCountEx(nItems, 0); }

    // nCol beyond the end appends; answers the new column's index, -1 when nCol < 0.
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol);
    // Reads the fields pColumn->mask names; text is copied truncated to cchTextMax - 1.
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
    // cx may be LVSCW_AUTOSIZE (widest visible cell) or LVSCW_AUTOSIZE_USEHEADER (header
    // text; the last column fills the rest of the client width).
    BOOL SetColumnWidth(int nCol, int cx);
    // 0 for a column that does not exist.
    int GetColumnWidth(int nCol) const;
    BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1) const;
    BOOL SetColumnOrderArray(int iCount, LPINT piArray);
    CHeaderCtrl* GetHeaderCtrl();

    // nItem -1 changes every item, with one LVN_ITEMCHANGED for item -1.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL SetItemState(int nItem, const LVITEM* pItem);
    UINT GetItemState(int nItem, UINT nMask) const;
    // The next item after nItem (-1 searches from the start) with all the states nFlags
    // names (LVNI_SELECTED, LVNI_FOCUSED); LVNI_ALL is simply the next item. -1 when none.
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;

    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // The first wholly visible item.
    int GetTopIndex() const;
    // The rows that fit the view's height entirely.
    int GetCountPerPage() const;
    // Asks the items again, within the item count.
    BOOL RedrawItems(int nFirst, int nLast);

    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    DWORD SetExtendedStyle(DWORD dwNewStyle);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // For the layer: the view's events.
    QString RequestCellText(int row, int column);
    void OnViewSelectionChanged(int firstRow, int lastRow, bool selected);
    void OnViewCurrentChanged(int currentRow, int previousRow);
    void OnViewMouse(UINT code, int x, int y);
    void OnViewColumnClick(int column);

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;

    // The control's own notifications before the parent sees them; TRUE when handled, with
    // the result in *pResult.
    virtual BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult);

    // Fills the sender fields and sends WM_NOTIFY (own handler first, then the parent).
    LRESULT SendNotify(NMHDR& hdr);

private:
    bool IsRowSelected(int row) const;
    // The state as last told to the parent: selection from the view, focus as notified.
    UINT NotifiedState(int row) const;
    void NotifyItemChanged(int item, UINT oldState, UINT newState);
    int AutoWidth(int nCol, bool useHeader) const;
    void Detach();

    QPointer<QTableView> m_view;
    QPointer<kez::ui::ListCtrlModel> m_model;
    std::unique_ptr<kez::ui::ListCtrlBridge> m_bridge;
    CHeaderCtrl m_header;
    DWORD m_extendedStyle = 0;
    // While one call changes every item, the per-item notifications are held back.
    bool m_bulkChange = false;
    int m_focusRow = -1;
};
