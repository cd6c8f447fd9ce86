#pragma once

#include "gui/platform/ui/ComboBoxDefs.h"
#include "gui/platform/ui/ToolBarButton.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class CComboBox;
class CEdit;

// A combo box on a toolbar. The button keeps its item texts, their item data, the
// selection and the edit text while no window exists, and fills the combo window with
// them when the toolbar makes it (CreateCombo). The user's choice reaches the owner of
// the toolbar as WM_COMMAND with the button's id and the notification code
// (CBN_SELCHANGE, CBN_SELENDOK, ...), lParam the combo window.
//
// In flat mode (m_bFlat) a drop-down combo shows an edit window of its own in place of
// the combo window; the combo window stays hidden.
class CMFCToolBarComboBoxButton : public CMFCToolBarButton
{
    DECLARE_SERIAL(CMFCToolBarComboBoxButton)

public:
    CMFCToolBarComboBoxButton();
    CMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0);
    ~CMFCToolBarComboBoxButton() override;

    // The width a button made with width 0 gets.
    static constexpr int kDefaultWidth = 150;
    // The height of the list part below the field, as the platform sizes drop-downs.
    static constexpr int kDroppedHeight = 200;

    static BOOL m_bFlat;

    // Appends an item; a text already in the list (compared without case) is not added
    // again, and its index is answered. -1 for a null text.
    virtual INT_PTR AddItem(LPCWSTR lpszItem, DWORD_PTR dwData = 0);
    // Inserts before the first item that Compare places after the text; duplicates as
    // for AddItem.
    INT_PTR AddSortedItem(LPCWSTR lpszItem, DWORD_PTR dwData = 0);
    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_lstItems.size()); }
    // The item's text (-1: the selected one); null out of range.
    LPCWSTR GetItem(int iIndex = -1) const;
    // The item's data (-1: the selected one); 0 out of range.
    DWORD_PTR GetItemData(int iIndex = -1) const;
    INT_PTR GetCurSel() const { return m_iSelIndex; }
    // -1 clears the selection. With bNotify the owner hears CBN_SELCHANGE, as after a
    // choice of the user. FALSE for an index out of range.
    BOOL SelectItem(int iIndex, BOOL bNotify = TRUE);
    BOOL SelectItem(DWORD_PTR dwData);
    BOOL SelectItem(LPCWSTR lpszText);
    // The first item whose text equals the text without regard to case; -1 when none.
    int FindItem(LPCWSTR lpszText) const;
    void RemoveAllItems();
    BOOL DeleteItem(int iIndex);

    // The edit text: the typed text of a drop-down combo, else the selected item's.
    virtual void SetText(LPCWSTR lpszText);
    LPCWSTR GetText() const { return m_strEdit.c_str(); }

    // The order of sorted insertion: below 0 when the first text goes before the second.
    // Without regard to case first; texts that differ only in case put lower case first.
    virtual int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2);

    // Makes the combo window on the toolbar window; null on failure.
    virtual CComboBox* CreateCombo(CWnd* pWndParent, const CRect& rect);
    // Makes the edit window of flat mode; null on failure.
    virtual CEdit* CreateEdit(CWnd* pWndParent, const CRect& rect, DWORD dwEditStyle);

    CComboBox* GetComboBox() const { return m_pWndCombo; }
    CEdit* GetEditCtrl() const { return m_pWndEdit; }
    DWORD GetComboStyle() const { return m_dwStyle; }
    int GetWidth() const { return m_iWidth; }
    void SetWidth(int iWidth) { m_iWidth = iWidth > 0 ? iWidth : kDefaultWidth; }
    // The measured size of the text shown below the button; (0, 0) without one.
    CSize GetTextSize() const { return m_sizeText; }
    // Whether the combo or its edit window has the keyboard focus.
    BOOL HasFocus() const;

    void CopyFrom(const CMFCToolBarButton& src) override;
    // Invisible or hidden: no windows, no size. Vertical: no windows, a plain button's
    // size. Horizontal: the combo window (the edit window in flat mode) shown, the
    // button's width by the larger of the default and the combo window's height.
    SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz) override;
    BOOL CanBeStretched() const override { return TRUE; }
    HWND GetHwnd() override;
    void OnChangeParentWnd(CWnd* pWndParent) override;
    void OnMove() override;
    BOOL NotifyCommand(int iNotifyCode) override;
    QAction* CreateAction(QWidget* pToolBarWidget) override;

protected:
    // Puts the kept items, selection and text into a new combo window.
    void FillCombo();
    // A drop-down list widens to show its widest item whole.
    void FitWidthToItems();
    void DestroyWindows();
    // Tells the toolbar's owner WM_COMMAND(id, code) from the combo window.
    void NotifyOwner(WORD nCode);

    std::vector<std::wstring> m_lstItems;
    std::vector<DWORD_PTR> m_lstItemData;
    int m_iSelIndex = -1;
    std::wstring m_strEdit;
    DWORD m_dwStyle = CBS_DROPDOWNLIST;
    int m_iWidth = kDefaultWidth;
    CSize m_sizeText;
    CComboBox* m_pWndCombo = nullptr;
    CEdit* m_pWndEdit = nullptr;
    // The widget the toolbar lays out; the combo and edit windows sit inside it.
    QPointer<QWidget> m_holder;
};
