#pragma once

#include "gui/platform/ui/ToolBarComboBoxButton.h"

// Every combo box on a toolbar of the console: it sizes itself by the console's rule
// (OnCalculateSize), which derived combo buttons call from their own.
class CFMFCToolBarComboBoxButton : public CMFCToolBarComboBoxButton
{
    DECLARE_SERIAL(CFMFCToolBarComboBoxButton)

public:
    CFMFCToolBarComboBoxButton() = default;
    CFMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CMFCToolBarComboBoxButton(uiID, iImage, dwStyle, iWidth)
    {
    }

    // Not visible: no windows and no size. On a vertical toolbar: no windows, the size of
    // a plain button. Otherwise the button's width by the combo window's height (the
    // default height while it is not shown), plus the text below the button; a hidden
    // button (in the overflow) shows none of its windows.
    SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz) override;
};
