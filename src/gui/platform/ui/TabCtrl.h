#pragma once

#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <string>
#include <vector>

class QTabBar;

constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_RTLREADING = 0x0004;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;

constexpr DWORD TCIS_BUTTONPRESSED = 0x0001;
constexpr DWORD TCIS_HIGHLIGHTED = 0x0002;

struct TCITEMW
{
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPWSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};
using TCITEM = TCITEMW;
using LPTCITEMW = TCITEMW*;

constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;

// A tab control ("SysTabControl32"): a row of tabs above a display area that the owner
// fills with windows of its own. A selection the user makes asks the parent first with
// TCN_SELCHANGING (a non-zero answer keeps the old tab) and then tells it with
// TCN_SELCHANGE, both as WM_NOTIFY; selections made by the program send nothing.
class CTabCtrl : public CWnd
{
public:
    CTabCtrl() = default;
    ~CTabCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CWnd::Create;

    // At nItem, or appended when nItem is past the end; the index or -1. The first item
    // of an empty control becomes the selected one.
    LONG InsertItem(int nItem, const TCITEMW* pTabCtrlItem);
    LONG InsertItem(int nItem, LPCWSTR lpszItem);
    LONG InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Fills what the mask asks; the text is cut to cchTextMax - 1 characters.
    BOOL GetItem(int nItem, TCITEMW* pTabCtrlItem) const;
    BOOL SetItem(int nItem, const TCITEMW* pTabCtrlItem);
    // -1 without items.
    int GetCurSel() const { return m_cur; }
    // Answers the selection before, or -1 for an index out of range (nothing changes).
    int SetCurSel(int nItem);
    // The tab's rectangle in the control's client coordinates.
    BOOL GetItemRect(int nItem, LPRECT lpRect) const;
    // bLarger FALSE: the display area of a window rectangle; TRUE: the window rectangle
    // of a display area. Both in the same coordinates.
    void AdjustRect(BOOL bLarger, LPRECT lpRect) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QTabBar* TabBar() const;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"SysTabControl32"; }

private:
    struct SItem
    {
        std::wstring text;
        int image = -1;
        LPARAM param = 0;
        DWORD state = 0;
    };

    int TabHeight() const;
    LRESULT Notify(UINT code) const;
    void OnUserSelection(int nItem);
    void Layout();

    QPointer<QTabBar> m_bar;
    std::vector<SItem> m_items;
    int m_cur = -1;
    bool m_applying = false;
};
