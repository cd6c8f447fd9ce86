#pragma once

#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"

// The search-text combo of the search toolbar: as wide as the toolbar's client area less
// 95 pixels for the other buttons and the room the toolbar's grip, spacing and margins take,
// following the toolbar's width.
class CVMFCToolBarComboBoxButtonWhat : public CVMFCToolBarComboBoxButtonCS
{
    DECLARE_SERIAL(CVMFCToolBarComboBoxButtonWhat)

public:
    static constexpr int kSpareWidth = 95;
    // The grip, the spacing between the buttons and the margins of the window kit's toolbar.
    static constexpr int kLayoutWidth = 30;
    static constexpr int kMinimumWidth = 60;

    CVMFCToolBarComboBoxButtonWhat() = default;
    CVMFCToolBarComboBoxButtonWhat(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CVMFCToolBarComboBoxButtonCS(uiID, iImage, dwStyle, iWidth)
    {
    }

    SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz) override;
};
