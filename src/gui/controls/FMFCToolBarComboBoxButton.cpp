/*
 * Works out the size of a combo button and, along the way, shows or hides its combo and edit
 * windows. An invisible button and a vertical toolbar are settled by early returns. On a
 * horizontal toolbar the combo of a non-flat button is shown before measuring, because the height
 * depends on whether that window is shown.
 */
#include "gui/controls/FMFCToolBarComboBoxButton.h"

#include "gui/controls/WindowExists.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Gdi.h"

IMPLEMENT_SERIAL(CFMFCToolBarComboBoxButton, "CFMFCToolBarComboBoxButton", CMFCToolBarComboBoxButton, 1)

namespace {

// Shown by its own style, whatever the toolbar's visibility.
bool Shown(const CWnd* wnd)
{
    // The style is read only from a window that exists.
    return WindowExists(wnd) && (wnd->GetStyle() & WS_VISIBLE);
}

void HideWhenShown(CWnd* wnd)
{
    if (Shown(wnd))
        wnd->ShowWindow(SW_HIDE);
}

} // namespace

SIZE CFMFCToolBarComboBoxButton::OnCalculateSize(CDC* pDC, const CSize& sizeDefault, BOOL bHorz)
{
    m_bHorz = bHorz;
    m_sizeText = CSize(0, 0);

    if (!IsVisible()) {
        if (m_bFlat)
            HideWhenShown(m_pWndEdit);
        HideWhenShown(m_pWndCombo);
        return CSize(0, 0);
    }

    if (m_bFlat)
        HideWhenShown(m_pWndCombo);

    if (!bHorz) {
        HideWhenShown(m_pWndCombo);
        HideWhenShown(m_pWndEdit);
        return CMFCToolBarButton::OnCalculateSize(pDC, sizeDefault, FALSE);
    }

    if (!m_bFlat && WindowExists(m_pWndCombo) && !IsHidden())
        m_pWndCombo->ShowWindow(SW_SHOWNOACTIVATE);

    // DT_CALCRECT draws nothing; it fits the rectangle to the text wrapped at m_iWidth.
    if (m_bTextBelow && !m_strText.empty() && pDC) {
        CRect text(0, 0, m_iWidth, sizeDefault.cy);
        pDC->DrawText(m_strText, &text, DT_CENTER | DT_CALCRECT | DT_WORDBREAK);
        m_sizeText = text.Size();
    }

    int height = sizeDefault.cy;
    // With a default height of 30, a shown combo 22 high and text 13 high, the total is 35;
    // without a shown combo it is 43.
    if (Shown(m_pWndCombo)) {
        CRect window;
        m_pWndCombo->GetWindowRect(&window);
        height = window.Height();
    }

    if (!IsHidden()) {
        if (WindowExists(m_pWndEdit) && !Shown(m_pWndCombo))
            m_pWndEdit->ShowWindow(SW_SHOWNOACTIVATE);
        // The combo stands in only when there is no edit window at all.
        if (WindowExists(m_pWndCombo) && !Shown(m_pWndCombo) && !m_pWndEdit)
            m_pWndCombo->ShowWindow(SW_SHOWNOACTIVATE);
    }

    return CSize(m_iWidth, height + m_sizeText.cy);
}
