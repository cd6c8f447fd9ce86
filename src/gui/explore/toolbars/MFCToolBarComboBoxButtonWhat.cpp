/*
 * Derives the combo's width from the toolbar's client area whenever its size is requested, then
 * leaves the size itself to CFMFCToolBarComboBoxButton.
 */
#include "gui/explore/toolbars/MFCToolBarComboBoxButtonWhat.h"

#include "gui/platform/ui/ToolBar.h"

#include <algorithm>

IMPLEMENT_SERIAL(CVMFCToolBarComboBoxButtonWhat, "CVMFCToolBarComboBoxButtonWhat", CVMFCToolBarComboBoxButtonCS, 1)

SIZE CVMFCToolBarComboBoxButtonWhat::OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz)
{
    if (auto* toolBar = dynamic_cast<CMFCToolBar*>(m_pWndParent); toolBar && toolBar->GetSafeHwnd()) {
        CRect client;
        toolBar->GetClientRect(&client);
        if (client.right > 0 && client.bottom > 0) {
            // A client width of 500 gives 500 - 95 - 30 = 375; 150 would give 25 and is raised to
            // 60.
            const int width = std::max(client.Width() - kSpareWidth - kLayoutWidth, kMinimumWidth);
            if (width != m_iWidth) {
                // Stored before AdjustLayout, so a nested size request finds the width unchanged
                // and does not start another layout.
                m_iWidth = width;
                toolBar->AdjustLayout();
            }
        }
    }
    return CFMFCToolBarComboBoxButton::OnCalculateSize(pDC, sizeDefault, bHorz);
}
