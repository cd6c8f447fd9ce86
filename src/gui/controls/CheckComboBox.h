#pragma once

#include "gui/platform/ui/ComboBox.h"

#include <string>

// A drop-down list whose items carry a check box. A click in the open list toggles the
// item and leaves the list open; with m_bAllowThirdState, Ctrl+click and a right click
// give the third state. The closed combo shows the checked items joined by the user's
// list separator and one space, third-state items with a leading "!"; the window text
// is that joined text. An item's state is its item data: 0 unchecked, 1 checked, 2 the
// third state.
class CCheckComboBox : public CComboBox
{
public:
    CCheckComboBox() = default;

    // Always a drop-down list of owner-drawn items with texts.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    using CComboBox::Create;

    // CB_ERR for a bad index.
    int GetCheck(int nIndex) const;
    // Answers the CB_SETITEMDATA result.
    int SetCheck(int nIndex, int nCheck);
    void CheckAll(int nCheck);
    // Repaints the combo and its list once the list has been shown.
    void Refresh();

    BOOL m_bAllowThirdState = FALSE;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    BOOL OnDropDown();
    BOOL OnListMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void BuildSeparator();
    void RecalcText();
    void Toggle(int nIndex, int nNewState);
    BOOL OnListClick(LPARAM lParam, int nNewState);

    std::wstring m_strText;
    bool m_bTextUpdated = false;
    std::wstring m_strSeparator;
    bool m_bSeparatorBuilt = false;
    bool m_bItemHeightSet = false;
    bool m_bListSeen = false;
};
