#include "gui/explore/search/ExploreViewSearchMenu.h"

#include "gui/platform/ui/MenuTemplate.h"

namespace kez::explore::searchmenu {

namespace {

using kez::ui::MenuItem;
using kez::ui::MenuPopup;
using kez::ui::MenuTemplate;

MenuTemplate MakeContextMenus()
{
    return {
        MenuPopup(L"References",
                  {
                      MenuItem(kReferencesRemoveSelected, L"&Remove selected"),
                      MenuItem(kReferencesOpenInExplorer, L"Open in &explorer"),
                      MenuItem(kReferencesProperties, L"&Properties..."),
                  }),
        MenuPopup(L"Folders",
                  {
                      MenuItem(kFoldersRefresh, L"&Refresh"),
                      MenuItem(kFoldersProperties, L"&Properties..."),
                  }),
    };
}

} // namespace

void RegisterContextMenus()
{
    static const bool registered = kez::ui::RegisterMenuTemplate(kMenuResource, MakeContextMenus());
    (void)registered;
}

} // namespace kez::explore::searchmenu
