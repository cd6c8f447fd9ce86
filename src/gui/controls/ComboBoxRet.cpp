#include "gui/controls/ComboBoxRet.h"

namespace {

// The platform's BN_CLICKED notification code.
constexpr WORD kClicked = 0;

} // namespace

CComboBoxRet::CComboBoxRet() : m_edit(*this) {}

CComboBoxRet::~CComboBoxRet()
{
    if (m_hWnd)
        DestroyWindow();
}

CEdit* CComboBoxRet::GetEditPartObject()
{
    return &m_edit;
}

void CComboBoxRet::PostReturnCommand() const
{
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd())
        return;
    const CWnd* button = parent->GetDlgItem(static_cast<int>(kCommandId));
    if (button && !button->IsWindowEnabled())
        return;
    parent->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kCommandId), kClicked),
                        reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
}

LRESULT CComboBoxRet::CReturnEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        m_owner.PostReturnCommand();
        return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
