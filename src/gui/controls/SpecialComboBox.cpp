/*
 * Puts a typed edit into the edit part of a combo box and finds list entries by exact text.
 * EnsureEdit is the one place that asks the derived class for its edit; window creation, the
 * lookup of the edit part and the colour setters all go through it. The validity checks use the
 * edit only if it is already there. When the combo's window has gone, the edit is dropped and the
 * next window can get a new one.
 */
#include "gui/controls/SpecialComboBox.h"

#include "gui/controls/EditTyped.h"
#include "gui/controls/EditUUIDDropable.h"

#include <string>

int ComboBoxFindStringExactCS(const CComboBox* pComboBox, LPCWSTR lpszText, bool bStopAtEmpty)
{
    if (!pComboBox || !lpszText || !pComboBox->GetSafeHwnd())
        return -1;
    const std::wstring wanted(lpszText);
    const int count = static_cast<int>(pComboBox->SendMessage(CB_GETCOUNT));
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        pComboBox->GetLBText(i, text);
        // Comes before the comparison, so with bStopAtEmpty a search for an empty text gives -1
        // too. In the list "a", "", "b" a search for "b" then also ends with -1.
        if (bStopAtEmpty && text.empty())
            return -1;
        if (text == wanted)
            return i;
    }
    return -1;
}

BEGIN_MESSAGE_MAP(CSpecialComboBox, CComboBoxCS)
ON_MESSAGE(WM_CREATE, &CSpecialComboBox::OnCreateSpecial)
END_MESSAGE_MAP()

CSpecialComboBox::~CSpecialComboBox()
{
    // The inner edit is the edit part's window: the combo's window goes first.
    if (m_hWnd)
        DestroyWindow();
}

bool CSpecialComboBox::EnsureEdit()
{
    if (!m_pEdit && !m_bEditCreationTried) {
        // Set before CreateEdit runs, so a derived class that leaves the pointer null is asked
        // once, not again on each later call.
        m_bEditCreationTried = true;
        CSpecialEdit* edit = nullptr;
        CreateEdit(edit);
        m_pEdit.reset(edit);
    }
    return m_pEdit != nullptr;
}

CEdit* CSpecialComboBox::GetEditPartObject()
{
    return EnsureEdit() ? m_pEdit.get() : nullptr;
}

LRESULT CSpecialComboBox::OnCreateSpecial(WPARAM, LPARAM)
{
    // Answering -1 to WM_CREATE makes Windows give up creating the window.
    return EnsureEdit() ? 0 : -1;
}

LRESULT CSpecialComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CComboBoxCS::WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The edit part's window is gone with the combo's; a new window makes a new edit.
        m_pEdit.reset();
        m_bEditCreationTried = false;
    }
    return result;
}

void CSpecialComboBox::SetEditBkColor(COLORREF crBk)
{
    if (!EnsureEdit())
        return;
    m_pEdit->SetBkColor(crBk, FALSE);
    if (m_pEdit->GetSafeHwnd()) {
        m_pEdit->Invalidate(TRUE);
        m_pEdit->UpdateWindow();
    }
}

void CSpecialComboBox::SetEditTextColor(COLORREF crText)
{
    if (!EnsureEdit())
        return;
    m_pEdit->SetTextColor(crText, FALSE);
    if (m_pEdit->GetSafeHwnd()) {
        m_pEdit->Invalidate(TRUE);
        m_pEdit->UpdateWindow();
    }
}

bool CSpecialComboBox::Validate(bool bMark, bool bEmptyIsValid)
{
    if (!m_pEdit || !m_pEdit->GetSafeHwnd())
        return true;
    return m_pEdit->Validate(bMark, bEmptyIsValid);
}

bool CSpecialComboBox::IsValid(bool bEmptyIsValid)
{
    if (!m_pEdit || !m_pEdit->GetSafeHwnd())
        return true;
    return m_pEdit->IsValid(bEmptyIsValid);
}

void CSpecialStringComboBox::CreateEdit(CSpecialEdit*& pEdit)
{
    pEdit = new CEditString;
}

void CSpecialLongComboBox::CreateEdit(CSpecialEdit*& pEdit)
{
    pEdit = new CEditLong;
}

void CSpecialUUIDDropableComboBox::CreateEdit(CSpecialEdit*& pEdit)
{
    pEdit = new CEditUUIDDropable;
}
