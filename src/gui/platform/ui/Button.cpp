#include "gui/platform/ui/Button.h"

#include "gui/platform/ui/ControlColors.h"
#include "gui/platform/ui/UiThread.h"

#include <QPushButton>

namespace {

// The platform's BN_CLICKED notification code.
constexpr WORD kClicked = 0;

} // namespace

void kez::ui::NotifyParentClicked(CWnd& control)
{
    if (CWnd* parent = control.GetParent(); parent && control.GetSafeHwnd())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.GetDlgCtrlID()), kClicked),
                            reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
}

CButton::~CButton()
{
    if (m_button)
        QObject::disconnect(m_button, nullptr, nullptr, nullptr);
}

QWidget* CButton::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* button = new QPushButton(parentWidget);
    m_button = button;
    button->setAutoDefault(false);
    if (cs.lpszName)
        button->setText(QString::fromWCharArray(cs.lpszName));
    QObject::connect(button, &QPushButton::clicked, button, [this] { kez::ui::NotifyParentClicked(*this); });
    return button;
}

LRESULT CButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE && m_button)
        kez::ui::AskColorsBeforePaint(
            *this, *m_button, [](const CWnd&) { return kez::ui::ToMessage(kez::ui::ControlColorMessage::Button); });
    return CWnd::WindowProc(message, wParam, lParam);
}

void CButton::SetWindowTextW(LPCWSTR lpszString)
{
    if (!kez::ui::IsUiThread()) {
        kez::ui::RunOnUiThread([&] { SetWindowTextW(lpszString); });
        return;
    }
    CWnd::SetWindowTextW(lpszString);
    if (QPushButton* button = Button())
        button->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

QPushButton* CButton::Button() const
{
    return GetWidget() ? m_button.data() : nullptr;
}
