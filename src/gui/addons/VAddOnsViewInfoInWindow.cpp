#include "gui/addons/VAddOnsViewInfoInWindow.h"

namespace kez::addons {

CWnd* CreateTemplateTreeView(CFrameWnd* frame)
{
    return kez::shell::CreateViewOfClass(frame, kez::shell::ViewFactoryOf<CVAddOnsViewInfoInWindow>());
}

} // namespace kez::addons
