#pragma once

#include "gui/controls/FMFCToolBarComboBoxButton.h"

// A toolbar combo that keeps its items sorted without regard to case, yet keeps entries
// that differ only in case apart while its window exists (the window is a case-sensitive
// CComboBoxCS). Without a window a text that differs from an item only in case counts as
// that item.
class CVMFCToolBarComboBoxButtonCS : public CFMFCToolBarComboBoxButton
{
    DECLARE_SERIAL(CVMFCToolBarComboBoxButtonCS)

public:
    CVMFCToolBarComboBoxButtonCS() = default;
    CVMFCToolBarComboBoxButtonCS(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CFMFCToolBarComboBoxButton(uiID, iImage, dwStyle, iWidth)
    {
    }

    CComboBox* CreateCombo(CWnd* pWndParent, const CRect& rect) override;
    // The base comparison of lower-cased copies; a null text counts as empty.
    int Compare(LPCWSTR lpszItem1, LPCWSTR lpszItem2) override;

    // Inserts the text with its data before the first item Compare places after it,
    // unless it is there already (in the window: spelled exactly alike; without one:
    // regardless of case). The first text of a button without edit text becomes the edit
    // text (and, with bShowInEdit, the edit window's). With a window the data is stored
    // for the entry either way, bSelect selects it and bRemoveEditSel clears the edit
    // selection. Answers the insert position, or the last index when the text went to
    // the end or was there already; -1 for a null text.
    INT_PTR AddItemSorted(LPCWSTR lpszText, DWORD_PTR dwData, BOOL bShowInEdit = FALSE, BOOL bSelect = FALSE,
                          BOOL bRemoveEditSel = FALSE);
};
