/*
 * Selects a layout through an interface the toolbar may implement, found by a cross-cast that also
 * accepts null.
 */
#include "gui/shell/frame/ExploreLayoutToolBar.h"

#include "gui/platform/ui/ToolBar.h"

namespace kez::shell {

bool SelectLayoutInToolBar(CMFCToolBar* toolBar, const std::wstring& name)
{
    auto* layout = dynamic_cast<IExploreLayoutToolBar*>(toolBar);
    if (!layout)
        return false;
    layout->SelectLayout(name);
    return true;
}

} // namespace kez::shell
