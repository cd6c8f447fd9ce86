#include "gui/users/ToolBarTextButton.h"

#include "gui/platform/ui/ToolBar.h"
#include "gui/platform/ui/ToolBarButton.h"

namespace kez::users {

bool ReplaceByTextButton(CMFCToolBar& toolBar, UINT id, const std::wstring& text)
{
    CMFCToolBarButton button(id, -1, text.c_str());
    button.m_bText = TRUE;
    button.m_bImage = FALSE;
    return toolBar.ReplaceButton(id, button) > 0;
}

} // namespace kez::users
