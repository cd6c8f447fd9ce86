/*
 * Draws a text-only toolbar button and makes its action, leaving the painting itself to
 * CMFCToolBarButton.
 */
#include "gui/controls/VMFCToolbarLabel.h"

IMPLEMENT_SERIAL(CVMFCToolbarLabel, "CVMFCToolbarLabel", CMFCToolBarButton, 1)

CVMFCToolbarLabel::CVMFCToolbarLabel()
{
    m_iImage = -1;
    m_bImage = FALSE;
    m_bText = TRUE;
}

CVMFCToolbarLabel::CVMFCToolbarLabel(UINT uiID, LPCWSTR lpszText) : CMFCToolBarButton(uiID, -1, lpszText)
{
    m_bText = TRUE;
}

void CVMFCToolbarLabel::OnDraw(CDC* pDC, const CRect& rect, CImageList* pImages, BOOL bHorz, BOOL, BOOL, BOOL, BOOL)
{
    const UINT style = m_nStyle;
    // The base works from m_nStyle, so the two state bits are masked only for the length of its
    // call and the saved style is put back afterwards.
    m_nStyle &= ~(TBBS_PRESSED | TBBS_DISABLED);
    CMFCToolBarButton::OnDraw(pDC, rect, pImages, bHorz, /*bCustomizeMode=*/FALSE, /*bHighlight=*/FALSE,
                              /*bDrawBorder=*/FALSE, /*bGrayDisabledButtons=*/FALSE);
    m_nStyle = style;
}

QAction* CVMFCToolbarLabel::CreateAction(QWidget* pToolBarWidget)
{
    return CreateDrawnAction(pToolBarWidget);
}
