/*
 * Implements the page side of a property sheet: window creation on demand, default answers to the
 * sheet's activation, apply and cancel calls, and requests sent to the sheet. The sheet calls the
 * handlers, while SetModified, QuerySiblings and IsButtonEnabled go the other way, through the
 * parent window, and so need the page's window to exist.
 */
#include "gui/platform/ui/PropertyPage.h"

#include "gui/platform/ui/PropertySheet.h"
#include "gui/platform/ui/StringTable.h"

#include <QWidget>

#include <algorithm>
#include <iterator>

CPropertyPage::CPropertyPage() : CPropertyPage(0, 0) {}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate), m_nIDCaption(nIDCaption)
{
    // The sheet enables its Help button by this flag when it shows the page.
    m_psp.dwFlags = PSP_HASHELP;
    m_dwStyle = WS_CHILD;
    if (nIDCaption != 0) {
        wchar_t caption[256];
        if (::LoadStringW(nIDCaption, caption, static_cast<int>(std::size(caption))) > 0)
            m_strCaption = caption;
    }
}

CPropertyPage::~CPropertyPage()
{
    // Takes the page out of the sheet's list, which holds plain pointers; a sheet destroyed first
    // has set m_pSheet to null.
    if (m_pSheet)
        m_pSheet->ForgetPage(this);
}

QWidget* CPropertyPage::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    // A plain child: Enter and Escape travel up to the sheet's dialog.
    auto* widget = new QWidget(parentWidget);
    // The sheet reads this minimum to grow itself to the page.
    widget->setMinimumSize(std::max(cs.cx, 0), std::max(cs.cy, 0));
    return widget;
}

BOOL CPropertyPage::CreatePage(CPropertySheet* pSheet)
{
    if (m_hWnd)
        return TRUE;
    // Created hidden, since OnSetActive may still refuse the page.
    m_dwStyle = (m_dwStyle | WS_CHILD) & ~(WS_POPUP | WS_VISIBLE);
    return CDialog::Create(GetTemplateID(), pSheet);
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // Runs on leaving the page and again before OnApply, so the members are current when OnOK is
    // called.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL bChanged)
{
    CWnd* sheet = m_hWnd ? GetParent() : nullptr;
    if (!sheet)
        return;
    // The page is named by its window handle, which the sheet maps back to the object.
    sheet->SendMessage(bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    CWnd* sheet = m_hWnd ? GetParent() : nullptr;
    return sheet ? sheet->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::IsButtonEnabled(int iButton) const
{
    CWnd* sheet = m_hWnd ? GetParent() : nullptr;
    if (!sheet)
        return FALSE;
    const CWnd* button = sheet->GetDlgItem(iButton);
    return button && button->IsWindowEnabled() ? TRUE : FALSE;
}
