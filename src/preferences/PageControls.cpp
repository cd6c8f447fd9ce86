/*
 * Wraps Qt's check box and group box as CWnd controls and creates page controls from dialog units.
 * CreateWidget keeps the Qt widget in a QPointer, which becomes null when the widget is deleted,
 * so later calls test it first.
 */
#include "preferences/PageControls.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/UiThread.h"

#include <QCheckBox>
#include <QGroupBox>

namespace kez::preferences {

namespace {

// The notification code in the high word of WM_COMMAND's wParam.
constexpr WORD kClicked = 0;

} // namespace

CCheckBox::~CCheckBox() = default;

QWidget* CCheckBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* check = new QCheckBox(parentWidget);
    m_check = check;
    if (cs.lpszName)
        check->setText(QString::fromWCharArray(cs.lpszName));
    // Qt emits clicked for the user's clicks but not for setChecked, which keeps SetCheck silent.
    // With the widget as context, the connection ends when the widget is deleted.
    QObject::connect(check, &QCheckBox::clicked, check, [this] {
        if (CWnd* parent = GetParent(); parent && m_hWnd)
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kClicked),
                                reinterpret_cast<LPARAM>(m_hWnd));
    });
    return check;
}

void CCheckBox::SetWindowTextW(LPCWSTR lpszString)
{
    // CWnd gets the pointer as passed; the Qt widget gets an empty text for null.
    CWnd::SetWindowTextW(lpszString);
    if (m_check)
        m_check->setText(QString::fromWCharArray(lpszString ? lpszString : L""));
}

int CCheckBox::GetCheck() const
{
    return m_check && m_check->isChecked() ? 1 : 0;
}

void CCheckBox::SetCheck(int nCheck)
{
    // Only 1 checks the box; 0 and any other value, such as 2, uncheck it.
    if (m_check)
        m_check->setChecked(nCheck == 1);
}

CGroupBox::~CGroupBox() = default;

QWidget* CGroupBox::CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget)
{
    auto* group = new QGroupBox(parentWidget);
    m_group = group;
    if (cs.lpszName)
        group->setTitle(QString::fromWCharArray(cs.lpszName));
    return group;
}

void CGroupBox::SetWindowTextW(LPCWSTR lpszString)
{
    CWnd::SetWindowTextW(lpszString);
    if (m_group)
        m_group->setTitle(QString::fromWCharArray(lpszString ? lpszString : L""));
}

bool CreatePageControl(CWnd& control, CWnd& page, LPCWSTR className, const std::wstring& text, DWORD style, UINT nID,
                       int x, int y, int cx, int cy)
{
    return control.Create(className, text.c_str(), WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy),
                          &page, nID) != FALSE;
}

} // namespace kez::preferences
