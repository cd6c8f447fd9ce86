#pragma once

#include "gui/platform/ui/MenuDefs.h"

#include <optional>
#include <string>
#include <vector>

class CMenu;

namespace kez::ui {

// One entry of a menu template: a command item, a separator, or a popup with entries of
// its own. Item texts keep the platform's forms: '&' marks the mnemonic, and a tab
// separates the shortcut text shown at the right.
struct MenuTemplateItem
{
    // MF_STRING, MF_SEPARATOR or MF_POPUP, with MF_GRAYED, MF_DISABLED and MF_CHECKED for
    // the initial state.
    UINT nFlags = MF_STRING;
    // The command of an item; 0 for separators and popups.
    UINT nID = 0;
    std::wstring strText;
    // The entries of a popup.
    std::vector<MenuTemplateItem> items;
};

using MenuTemplate = std::vector<MenuTemplateItem>;

MenuTemplateItem MenuItem(UINT nID, std::wstring text, UINT nFlags = MF_STRING);
MenuTemplateItem MenuSeparator();
MenuTemplateItem MenuPopup(std::wstring text, std::vector<MenuTemplateItem> items, UINT nFlags = MF_STRING);

// Makes the template known under the resource id. FALSE for id 0 or an id that already
// has one; the first registration stays, so a second table cannot replace a menu in use.
bool RegisterMenuTemplate(UINT nIDResource, MenuTemplate menu);
// Forgets the template of the id; FALSE when there was none.
bool UnregisterMenuTemplate(UINT nIDResource);
// A copy of the registered template; none for an unknown id.
std::optional<MenuTemplate> FindMenuTemplate(UINT nIDResource);

// Appends the template's entries to the menu, popups built as submenus. FALSE, with the
// menu left as far as it got, when the menu is no menu or an entry is malformed: a
// command item with id 0 (it could not be told from a separator), or flags a template
// cannot carry (bitmaps, owner-drawn items).
bool AppendMenuTemplate(CMenu& menu, const MenuTemplate& entries);

// Registers a template while static objects are constructed, so a table can sit in the
// layer that owns its commands, and withdraws it again when destroyed. The linker keeps
// a static registrar only when something in its file is used, so the file of a table
// gives a function that its users call.
class CMenuTemplateRegistrar
{
public:
    CMenuTemplateRegistrar(UINT nIDResource, MenuTemplate menu);
    ~CMenuTemplateRegistrar();
    CMenuTemplateRegistrar(const CMenuTemplateRegistrar&) = delete;
    CMenuTemplateRegistrar& operator=(const CMenuTemplateRegistrar&) = delete;

    UINT GetResourceId() const { return m_nIDResource; }
    // FALSE when the id already had a template.
    bool IsRegistered() const { return m_bRegistered; }

private:
    UINT m_nIDResource;
    bool m_bRegistered;
};

} // namespace kez::ui
