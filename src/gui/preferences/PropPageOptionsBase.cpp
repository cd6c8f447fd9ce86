/*
 * Supplies what the Preferences pages have in common: the header setup with a tree icon, a
 * validation that accepts by default, access to the enclosing sheet, and one way to refuse an
 * entry.
 */
#include "gui/preferences/PropPageOptionsBase.h"

#include "base/platform/win/MessageBox.h"
#include "gui/platform/ui/Resources.h"
#include "gui/preferences/PropSheetOptions.h"

#include <QWidget>

CPropPageOptionsBase::CPropPageOptionsBase(UINT nIDTemplate, const wchar_t* caption, UINT nIDTreeIcon)
    : CResizablePage(nIDTemplate), m_nIDTreeIcon(nIDTreeIcon)
{
    m_strCaption = caption ? caption : L"";
    m_psp.dwFlags &= ~PSP_HASHELP;
    m_psp.dwFlags |= PSP_USEHICON;
    m_psp.hIcon = ::LoadIcon(nIDTreeIcon);
}

CPropPageOptionsBase::~CPropPageOptionsBase() = default;

bool CPropPageOptionsBase::OnValidate()
{
    return true;
}

CPropSheetOptions* CPropPageOptionsBase::GetOptionsSheet() const
{
    return dynamic_cast<CPropSheetOptions*>(GetSheet());
}

bool CPropPageOptionsBase::IsApplyEnabled() const
{
    return IsButtonEnabled(ID_APPLY_NOW) != FALSE;
}

bool CPropPageOptionsBase::RefuseInput(const std::wstring& message, UINT nIDControl)
{
    // The page comes forward before the box opens, so the message appears with the entry it is
    // about; the focus moves once the box is closed. The constant false lets OnValidate return
    // this call directly.
    if (CPropertySheet* sheet = GetSheet())
        sheet->SetActivePage(this);
    AfxMessageBox(message.c_str(), MB_OK);
    CWnd* control = m_hWnd ? GetDlgItem(static_cast<int>(nIDControl)) : nullptr;
    if (QWidget* widget = control ? control->GetWidget() : nullptr)
        widget->setFocus(Qt::OtherFocusReason);
    return false;
}
