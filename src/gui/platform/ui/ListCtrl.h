#pragma once

#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>

class CDC;
class CEdit;
class CImageList;
class QAbstractItemView;
class QPainter;
class QTableView;

namespace kez::ui {
class ListCtrlBridge;
class ListCtrlDelegate;
class ListCtrlModel;
class ListIconView;

// What one display request answered for a cell.
struct ListCellDisplay
{
    QString text;
    // -1 without image.
    int image = -1;
    // LVIS_STATEIMAGEMASK and LVIS_OVERLAYMASK bits, for the first column only.
    UINT state = 0;
};
} // namespace kez::ui

// A list control over owner data: the window knows only the item count
// and asks for a cell's text with LVN_GETDISPINFO when it paints the cell. The request
// goes first to OnReflectedNotify (the control's own handler), then as WM_NOTIFY to the
// parent. Selection and focus live in the view; their changes, clicks and column clicks
// reach the parent as WM_NOTIFY with the control's id, as the platform sends them. Each
// painted cell is one display request (text, and for the first column its image and
// state image) and, as the owner asks, NM_CUSTOMDRAW notifications. Client coordinates
// (rectangles, hit tests, ptAction) start at the header's top-left corner.
//
// The icon, small-icon and list views (LVS_TYPEMASK) show the same items, selection and
// focus on a grid of cells whose pitch is the icon spacing; the header is hidden there.
// The view may change at any time (SetView, or a changed style), keeping all three.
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
    // Removes the items nFirst to nLast, as LVM_DELETEITEM does item by item for owner data:
    // the items behind them move up with their selection, focus and drop highlight, and
    // nothing is told, as for items a smaller count drops. ownerRemoves, when given, takes
    // the items out of the owner's rows at the moment the view expects them to go.
    BOOL DeleteItemRange(int nFirst, int nLast, const std::function<void()>& ownerRemoves = {});
    // Inserts nCount items before nFirst (0 to the item count), as LVM_INSERTITEM does item by
    // item: the items behind move down with their selection, focus and drop highlight, the new
    // ones are not selected, and nothing is told. ownerInserts, when given, puts the items into
    // the owner's rows at the moment the view expects them to come.
    BOOL InsertItemRange(int nFirst, int nCount, const std::function<void()>& ownerInserts = {});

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

    // nItem -1 changes every item, with one LVN_ITEMCHANGED for item -1. LVIS_DROPHILITED
    // is painted as a selection and told to nobody; -1 can only clear it.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    BOOL SetItemState(int nItem, const LVITEM* pItem);
    UINT GetItemState(int nItem, UINT nMask) const;
    // The next item after nItem (-1 searches from the start) with all the states nFlags
    // names (LVNI_SELECTED, LVNI_FOCUSED); LVNI_ALL is simply the next item. -1 when none.
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;

    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    // The first wholly visible item; 0 in the icon views, as there are no rows there.
    int GetTopIndex() const;
    // The rows that fit the view's height entirely; every item in the icon views.
    int GetCountPerPage() const;
    // Asks the items again, within the item count.
    BOOL RedrawItems(int nFirst, int nLast);

    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    DWORD SetExtendedStyle(DWORD dwNewStyle);

    // CLR_DEFAULT (the palette's) at first; CLR_NONE as background paints nothing.
    COLORREF GetTextColor() const { return m_textColor; }
    BOOL SetTextColor(COLORREF cr);
    COLORREF GetBkColor() const { return m_bkColor; }
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetTextBkColor() const { return m_textBkColor; }
    BOOL SetTextBkColor(COLORREF cr);

    // The list does not own the image lists; answers the one set before. With
    // LVS_EX_CHECKBOXES and no state list of the owner's, the state list is the control's
    // own (image 0 unchecked, 1 checked: state images 1 and 2).
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageList) const;

    // Rectangles in client coordinates (see LVHITTESTINFO). LVIR_BOUNDS is the whole row,
    // LVIR_ICON the small image's place in the first column, LVIR_LABEL the rest of it.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    // iSubItem 0 gives the item's rectangle; others the cell's (LVIR_ICON its image place).
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    // Answers the item under pt or -1, with LVHT_ flags; iSubItem is filled too.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int SubItemHitTest(LPLVHITTESTINFO pInfo) const;
    // The rectangle all items take, from the origin of the scrolled content.
    BOOL GetViewRect(LPRECT lpRect) const;
    // cy in pixels, rounded to whole rows as the report view scrolls; cx in pixels.
    BOOL Scroll(CSize size);
    // Small: the row height as vertical spacing, the first column's width as horizontal.
    // Otherwise the icon spacing, whichever view shows.
    DWORD GetItemSpacing(BOOL fSmall) const;
    BOOL GetItemSpacing(BOOL fSmall, int* pnHorzSpacing, int* pnVertSpacing) const;
    // The distance between the corners of neighbouring icons; -1 takes the default for the
    // large images. Answers the previous spacing, cx in the low word and cy in the high.
    DWORD SetIconSpacing(int cx, int cy);
    CSize SetIconSpacing(CSize size);

    // LV_VIEW_ICON, LV_VIEW_DETAILS, LV_VIEW_SMALLICON or LV_VIEW_LIST.
    DWORD GetView() const;
    // 1, or -1 for an unknown view.
    int SetView(DWORD iView);
    // The list styles (LVS_*) the control follows: those it was created with, changed by
    // SetView and by style changes.
    DWORD GetListStyle() const { return m_listStyle; }
    bool IsReportView() const { return (m_listStyle & LVS_TYPEMASK) == LVS_REPORT; }
    // Recorded only: the view draws with the application's style.
    HRESULT SetWindowTheme(LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
    const std::wstring& GetWindowThemeName() const { return m_themeName; }
    int GetStringWidth(LPCWSTR lpsz) const;

    // LVN_BEGINLABELEDIT (a TRUE answer refuses), then an editor over the item's first
    // column; Enter or losing the focus commits, Escape cancels, both send
    // LVN_ENDLABELEDIT (pszText null on cancel). Null when refused or out of range.
    CEdit* EditLabel(int nItem);
    // The editor while a label is edited, else null.
    CEdit* GetEditControl() const;
    // Ends an edit as if cancelled.
    BOOL CancelEditLabel();

    // Asked on a tool-tip request over the items or the header: fill pTI and answer a
    // tool id, or -1 for no tip. lpszText LPSTR_TEXTCALLBACK asks the text with
    // TTN_NEEDTEXTW sent to this control; other text must outlive the call.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;
    BOOL EnableToolTips(BOOL bEnable = TRUE);

    // Around each display request the paint makes, so an owner whose rows change on other
    // threads can hold its row lock while cells are read.
    virtual void LockRowsForPaint() {}
    virtual void UnlockRowsForPaint() {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // For the layer: the view's events.
    QString RequestCellText(int row, int column);
    kez::ui::ListCellDisplay RequestCell(int row, int column);
    // NM_CUSTOMDRAW; answers the handler's result (CDRF_DODEFAULT when none answers).
    LRESULT SendCustomDraw(NMLVCUSTOMDRAW& draw);
    void OnViewKeyDown(WORD vkey, UINT flags);
    // A typed character for the type-ahead search; answers whether it was used.
    bool OnViewChar(QChar ch);
    void OnViewBeginDrag(bool right, int x, int y);
    void OnViewToolTip(QWidget* widget, const QPoint& pos, const QPoint& globalPos);
    void OnEditorDone(bool commit);
    // Whether the editor of that edit is still open (a late event of an earlier one is not).
    bool IsEditSerial(int serial) const;
    // A report cell's text when it is wider than the room its cell draws it in, else nothing.
    QString CutCellText(int row, int column);
    // The text of the tool tip shown last; nothing once a tip was hidden.
    const QString& LastToolTipText() const { return m_lastToolTip; }
    // Client coordinates from the viewport's and back.
    QPoint ClientFromViewport(const QPoint& pos) const;
    QPoint ViewportFromClient(const QPoint& pos) const;
    QTableView* View() const { return m_view; }
    // The view that shows now (the report or the icon views') and its viewport.
    QAbstractItemView* ActiveView() const;
    QWidget* ActiveViewport() const;
    kez::ui::ListIconView* IconView() const;
    // The item under a position of the active viewport, -1 when none.
    int ItemAtViewport(const QPoint& pos) const;
    // A wheel turned over the items: WM_MOUSEWHEEL (or WM_MOUSEHWHEEL for a tilt) to the
    // control, with the keys and buttons held and the pointer's screen position.
    void OnViewWheel(int delta, bool tilt, DWORD keys, const QPoint& globalPos);
    // Keeps the icon views over the control's client area.
    void PlaceIconView();
    // Moves the active view's scroll bar as a WM_HSCROLL or WM_VSCROLL code asks (a line
    // is a row, or a line of icons).
    void ScrollByCode(bool horizontal, int code, int position = 0);
    void OnViewSelectionChanged(int firstRow, int lastRow, bool selected);
    void OnViewCurrentChanged(int currentRow, int previousRow);
    void OnViewMouse(UINT code, int x, int y);
    void OnViewColumnClick(int column);

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    // The list's own answer to the wheel and the scroll messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The control's own notifications before the parent sees them; TRUE when handled, with
    // the result in *pResult.
    virtual BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult);
    // WM_NOTIFY sent to the control: its header's notifications (idFrom 0) and the tool
    // tip's TTN_NEEDTEXTW. TRUE when handled; otherwise the message map runs.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Fills the sender fields and sends WM_NOTIFY (own handler first, then the parent).
    LRESULT SendNotify(NMHDR& hdr);

private:
    bool IsRowSelected(int row) const;
    // The state as last told to the parent: selection from the view, focus as notified.
    UINT NotifiedState(int row) const;
    void NotifyItemChanged(int item, UINT oldState, UINT newState);
    int AutoWidth(int nCol, bool useHeader) const;
    void Detach();
    void EnsureCheckBoxImages();
    // The parts of a cell in viewport coordinates.
    struct CellLayout
    {
        QRect cell;
        QRect stateIcon;
        QRect icon;
        QRect label;
    };
    CellLayout LayoutCell(int row, int column) const;
    // Where a column's text starts in its cell: after the images the column shows.
    int LabelOffset(int column) const;
    // The parts of an item of the icon views within its cell (viewport coordinates).
    CellLayout LayoutIcon(const QRect& cell) const;
    CellLayout LayoutIcon(int row) const;
    void PaintIconItem(QPainter* painter, const QRect& cell, int row, bool selected, bool current);
    QSize EffectiveIconSpacing() const;
    void ApplyListStyle(DWORD style);
    int ReportTopIndex() const;
    int ReportCountPerPage() const;
    void FindTypedText();
    kez::ui::ListCellDisplay Request(int row, int column, UINT mask);
    void CreateEditor(int nItem, const QString& text);

    friend class kez::ui::ListCtrlDelegate;

    QPointer<QTableView> m_view;
    QPointer<kez::ui::ListIconView> m_iconView;
    DWORD m_listStyle = LVS_REPORT;
    // Invalid: the default for the large images.
    QSize m_iconSpacing;
    QPointer<kez::ui::ListCtrlModel> m_model;
    std::unique_ptr<kez::ui::ListCtrlBridge> m_bridge;
    CHeaderCtrl m_header;
    DWORD m_extendedStyle = 0;
    // While one call changes every item, the per-item notifications are held back.
    bool m_bulkChange = false;
    int m_focusRow = -1;
    COLORREF m_textColor = CLR_DEFAULT;
    COLORREF m_bkColor = CLR_DEFAULT;
    COLORREF m_textBkColor = CLR_DEFAULT;
    CImageList* m_normalImages = nullptr;
    CImageList* m_smallImages = nullptr;
    CImageList* m_stateImages = nullptr;
    std::unique_ptr<CImageList> m_checkBoxImages;
    std::wstring m_themeName;
    bool m_toolTips = true;
    std::unique_ptr<CEdit> m_editor;
    int m_editItem = -1;
    int m_editSerial = 0;
    bool m_ending = false;
    // Wheel turns below one line, kept for the next.
    int m_wheelRemainder = 0;
    QString m_typed;
    qint64 m_typedAt = 0;
    QPointer<kez::ui::ListCtrlDelegate> m_delegate;
    QString m_lastToolTip;
    // LVIS_DROPHILITED is the control's own state: the view has no such notion.
    std::set<int> m_dropHilited;
};
