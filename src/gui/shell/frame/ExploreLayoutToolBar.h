#pragma once

#include <string>

class CMFCToolBar;

namespace kez::shell {

// The explore frame's layout toolbar as the main frame and the layout manager reach it; the
// explorer's layout toolbar implements it.
class IExploreLayoutToolBar
{
public:
    // Lists the layouts anew and selects the named one (without regard to case) as after a
    // choice of the user; the list's own selection stays when no entry has the name.
    virtual void SelectLayout(const std::wstring& name) = 0;

protected:
    ~IExploreLayoutToolBar() = default;
};

// The toolbar's layout selection; false for a null toolbar or one without the selection.
bool SelectLayoutInToolBar(CMFCToolBar* toolBar, const std::wstring& name);

} // namespace kez::shell
