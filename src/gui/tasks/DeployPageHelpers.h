#pragma once

// What the deploy task's sheets and pages share.

#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Wnd.h"

#include <QWidget>

#include <cwctype>
#include <string>

// Brings the page's window to the front.
inline void ActivatePage(CWnd& page)
{
    if (QWidget* widget = page.GetWidget())
        widget->activateWindow();
}

// Enables or disables the control once its window exists.
inline void Enable(CWnd& control, bool enable)
{
    if (control.GetSafeHwnd())
        control.EnableWindow(enable ? TRUE : FALSE);
}

// Whether the box's window exists and shows checked.
inline bool IsChecked(const CCheckButton& box)
{
    return box.GetSafeHwnd() && box.GetCheck() == BST_CHECKED;
}

// text in upper case.
inline std::wstring ToUpper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}
