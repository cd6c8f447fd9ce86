#pragma once

#include "gui/platform/ui/ToolBarButton.h"

// A toolbar button that only shows a text label ("Address:", "Type:", ...) in front of a
// combo. It has no picture and no window of its own, and never looks pressed or
// disabled.
class CVMFCToolbarLabel : public CMFCToolBarButton
{
    DECLARE_SERIAL(CVMFCToolbarLabel)

public:
    CVMFCToolbarLabel();
    CVMFCToolbarLabel(UINT uiID, LPCWSTR lpszText);

    // Draws through the base with the pressed and disabled states taken away, and with
    // customize mode, highlight, border and greying off; the style is kept as it was.
    void OnDraw(CDC* pDC, const CRect& rect, CImageList* pImages, BOOL bHorz = TRUE, BOOL bCustomizeMode = FALSE,
                BOOL bHighlight = FALSE, BOOL bDrawBorder = TRUE, BOOL bGrayDisabledButtons = TRUE) override;
    QAction* CreateAction(QWidget* pToolBarWidget) override;
};
