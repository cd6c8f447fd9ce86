#include "platform/ui/CheckButton.h"

#include "platform/ui/UiThread.h"

#include <QCheckBox>

CCheckButton::~CCheckButton()
{
    if (m_box)
        QObject::disconnect(m_box, nullptr, nullptr, nullptr);
}

QWidget* CCheckButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* box = new QCheckBox(parentWidget);
    m_box = box;
    if (cs.lpszName)
        box->setText(QString::fromWCharArray(cs.lpszName));
    QObject::connect(box, &QCheckBox::clicked, box, [this] {
        constexpr WORD kClicked = 0;
        if (CWnd* parent = GetParent(); parent && m_hWnd)
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kClicked),
                                reinterpret_cast<LPARAM>(m_hWnd));
    });
    return box;
}

QCheckBox* CCheckButton::CheckBox() const
{
    return GetWidget() ? m_box.data() : nullptr;
}

int CCheckButton::GetCheck() const
{
    int check = BST_UNCHECKED;
    auto read = [&] {
        if (QCheckBox* box = CheckBox())
            check = box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    };
    if (kez::ui::IsUiThread())
        read();
    else
        kez::ui::RunOnUiThread(read);
    return check;
}

void CCheckButton::SetCheck(int nCheck)
{
    auto write = [&] {
        if (QCheckBox* box = CheckBox())
            box->setChecked(nCheck == BST_CHECKED);
    };
    if (kez::ui::IsUiThread())
        write();
    else
        kez::ui::RunOnUiThread(write);
}

void CCheckButton::SetWindowTextW(LPCWSTR lpszString)
{
    if (!kez::ui::IsUiThread()) {
        kez::ui::RunOnUiThread([&] { SetWindowTextW(lpszString); });
        return;
    }
    CWnd::SetWindowTextW(lpszString);
    if (QCheckBox* box = CheckBox())
        box->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

LRESULT CCheckButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK:
        return GetCheck();
    case BM_SETCHECK:
        SetCheck(static_cast<int>(wParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
