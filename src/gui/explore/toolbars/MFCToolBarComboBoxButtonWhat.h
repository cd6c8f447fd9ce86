#pragma once

#include "gui/controls/VMFCToolBarComboBoxButtonCS.h"

// The search-text combo of the search toolbar: as wide as the toolbar's client area less
// 95 pixels, following the toolbar's width.
class CVMFCToolBarComboBoxButtonWhat : public CVMFCToolBarComboBoxButtonCS
{
    DECLARE_SERIAL(CVMFCToolBarComboBoxButtonWhat)

public:
    static constexpr int kSpareWidth = 95;

    CVMFCToolBarComboBoxButtonWhat() = default;
    CVMFCToolBarComboBoxButtonWhat(UINT uiID, int iImage, DWORD dwStyle = CBS_DROPDOWNLIST, int iWidth = 0)
        : CVMFCToolBarComboBoxButtonCS(uiID, iImage, dwStyle, iWidth)
    {
    }

    SIZE OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz) override;
};
