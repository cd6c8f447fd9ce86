/*
 * Puts a Qt check box behind the platform's button interface. CreateWidget makes the box and turns
 * its clicks into WM_COMMAND for the parent. The other methods reach the box through CheckBox and,
 * when it answers null, fall back to unchecked or to CWnd's own text.
 */
#include "platform/ui/CheckButton.h"

#include <QCheckBox>

namespace {

// The platform's BN_CLICKED notification code.
constexpr WORD kClicked = 0;

} // namespace

CCheckButton::~CCheckButton()
{
    // The click handler captures this, so it is cut off in case the box outlives the object.
    if (m_check)
        QObject::disconnect(m_check, nullptr, nullptr, nullptr);
}

QWidget* CCheckButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* check = new QCheckBox(parentWidget);
    m_check = check;
    if (cs.lpszName)
        check->setText(QString::fromWCharArray(cs.lpszName));
    // Qt does not emit clicked for setChecked, which is what keeps SetCheck silent.
    QObject::connect(check, &QCheckBox::clicked, check, [this] {
        if (CWnd* parent = GetParent(); parent && m_hWnd)
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kClicked),
                                reinterpret_cast<LPARAM>(m_hWnd));
    });
    return check;
}

QCheckBox* CCheckButton::CheckBox() const
{
    return GetWidget() ? m_check.data() : nullptr;
}

int CCheckButton::GetCheck() const
{
    QCheckBox* check = CheckBox();
    return check && check->isChecked() ? static_cast<int>(BST_CHECKED) : static_cast<int>(BST_UNCHECKED);
}

void CCheckButton::SetCheck(int nCheck)
{
    // Any value other than BST_CHECKED clears the box.
    if (QCheckBox* check = CheckBox())
        check->setChecked(nCheck == static_cast<int>(BST_CHECKED));
}

void CCheckButton::SetWindowTextW(LPCWSTR lpszString)
{
    CWnd::SetWindowTextW(lpszString);
    if (QCheckBox* check = CheckBox())
        check->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

void CCheckButton::GetWindowText(std::wstring& text) const
{
    if (QCheckBox* check = CheckBox())
        text = check->text().toStdWString();
    else
        CWnd::GetWindowText(text);
}
