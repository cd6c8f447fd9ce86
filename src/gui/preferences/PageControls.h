#pragma once

// What the Preferences pages need beside the shared layer's controls: a group box and the
// creation of a control at a template rectangle.

#include "gui/platform/ui/Wnd.h"

#include <QGroupBox>
#include <QPointer>

#include <string>

namespace kez::preferences {

// A frame with a title around other controls of the page (which stay the page's children).
class CGroupBox : public CWnd
{
public:
    CGroupBox() = default;
    ~CGroupBox() override;

    void SetWindowTextW(LPCWSTR lpszString) override;

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"Button"; }

private:
    QPointer<QGroupBox> m_group;
};

// A control of a page at a template rectangle in dialog units.
bool CreatePageControl(CWnd& control, CWnd& page, LPCWSTR className, const std::wstring& text, DWORD style, UINT nID,
                       int x, int y, int cx, int cy);

} // namespace kez::preferences
