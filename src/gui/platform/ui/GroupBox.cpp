/*
 * Wraps a QGroupBox as a window whose title follows the window text, at creation and on later
 * changes.
 */
#include "gui/platform/ui/GroupBox.h"

#include <QGroupBox>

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
    // Null before creation and again once Qt has deleted the widget.
    if (m_group)
        m_group->setTitle(QString::fromWCharArray(lpszString ? lpszString : L""));
}
