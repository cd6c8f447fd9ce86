/*
 * Wraps a Qt group box as a CWnd and places page controls by dialog-unit rectangles. CreateWidget
 * builds the frame and keeps a guarded pointer, through which later title changes reach it.
 */
#include "gui/preferences/PageControls.h"

#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/UiThread.h"

#include <QGroupBox>

namespace kez::preferences {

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
    // m_group is null until the widget is created and again once Qt has destroyed it. A null text
    // clears the title.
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
