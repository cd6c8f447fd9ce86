#include "gui/platform/ui/MenuTemplate.h"

#include "gui/platform/ui/Menu.h"

#include <map>
#include <mutex>
#include <utility>

namespace kez::ui {

namespace {

// The state bits an entry may carry besides its kind.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED;

class TemplateRegistry
{
public:
    static TemplateRegistry& Instance()
    {
        static TemplateRegistry registry;
        return registry;
    }

    bool Add(UINT nIDResource, MenuTemplate menu)
    {
        std::scoped_lock lock(m_mutex);
        return nIDResource != 0 && m_templates.try_emplace(nIDResource, std::move(menu)).second;
    }
    bool Remove(UINT nIDResource)
    {
        std::scoped_lock lock(m_mutex);
        return m_templates.erase(nIDResource) != 0;
    }
    std::optional<MenuTemplate> Find(UINT nIDResource)
    {
        std::scoped_lock lock(m_mutex);
        const auto it = m_templates.find(nIDResource);
        if (it == m_templates.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::mutex m_mutex;
    std::map<UINT, MenuTemplate> m_templates;
};

bool AppendEntry(CMenu& menu, const MenuTemplateItem& entry)
{
    if ((entry.nFlags & ~(kStateFlags | MF_SEPARATOR | MF_POPUP)) != 0)
        return false;
    if (entry.nFlags & MF_SEPARATOR)
        return menu.AppendMenu(MF_SEPARATOR) != FALSE;
    const UINT state = entry.nFlags & kStateFlags;
    if (entry.nFlags & MF_POPUP) {
        CMenu sub;
        if (!sub.CreatePopupMenu() || !AppendMenuTemplate(sub, entry.items))
            return false;
        // Once appended the parent owns the submenu; before, the wrapper destroys it.
        return menu.AppendMenu(MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()),
                               entry.strText.c_str()) != FALSE;
    }
    if (entry.nID == 0)
        return false;
    return menu.AppendMenu(MF_STRING | state, entry.nID, entry.strText.c_str()) != FALSE;
}

} // namespace

MenuTemplateItem MenuItem(UINT nID, std::wstring text, UINT nFlags)
{
    return MenuTemplateItem{nFlags, nID, std::move(text), {}};
}

MenuTemplateItem MenuSeparator()
{
    return MenuTemplateItem{MF_SEPARATOR, 0, {}, {}};
}

MenuTemplateItem MenuPopup(std::wstring text, std::vector<MenuTemplateItem> items, UINT nFlags)
{
    return MenuTemplateItem{nFlags | MF_POPUP, 0, std::move(text), std::move(items)};
}

bool RegisterMenuTemplate(UINT nIDResource, MenuTemplate menu)
{
    return TemplateRegistry::Instance().Add(nIDResource, std::move(menu));
}

bool UnregisterMenuTemplate(UINT nIDResource)
{
    return TemplateRegistry::Instance().Remove(nIDResource);
}

std::optional<MenuTemplate> FindMenuTemplate(UINT nIDResource)
{
    return TemplateRegistry::Instance().Find(nIDResource);
}

bool AppendMenuTemplate(CMenu& menu, const MenuTemplate& entries)
{
    if (!CMenu::IsMenu(menu.GetSafeHmenu()))
        return false;
    for (const MenuTemplateItem& entry : entries) {
        if (!AppendEntry(menu, entry))
            return false;
    }
    return true;
}

CMenuTemplateRegistrar::CMenuTemplateRegistrar(UINT nIDResource, MenuTemplate menu)
    : m_nIDResource(nIDResource), m_bRegistered(RegisterMenuTemplate(nIDResource, std::move(menu)))
{
}

CMenuTemplateRegistrar::~CMenuTemplateRegistrar()
{
    if (m_bRegistered)
        UnregisterMenuTemplate(m_nIDResource);
}

} // namespace kez::ui
