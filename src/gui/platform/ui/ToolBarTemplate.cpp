#include "gui/platform/ui/ToolBarTemplate.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace kez::ui {

namespace {

struct Registry
{
    std::mutex mutex;
    std::map<UINT, ToolBarTemplate> templates;
};

Registry& Templates()
{
    static Registry registry;
    return registry;
}

} // namespace

int ToolBarTemplate::GetImageCount() const
{
    const auto pictures = std::count_if(buttons.begin(), buttons.end(), [](UINT id) { return id != 0; });
    return static_cast<int>(pictures) + std::max(nExtraImages, 0);
}

bool RegisterToolBarTemplate(UINT nIDResource, ToolBarTemplate toolBar)
{
    if (nIDResource == 0 || toolBar.nExtraImages < 0)
        return false;
    Registry& registry = Templates();
    std::scoped_lock lock(registry.mutex);
    return registry.templates.emplace(nIDResource, std::move(toolBar)).second;
}

bool UnregisterToolBarTemplate(UINT nIDResource)
{
    Registry& registry = Templates();
    std::scoped_lock lock(registry.mutex);
    return registry.templates.erase(nIDResource) != 0;
}

std::optional<ToolBarTemplate> FindToolBarTemplate(UINT nIDResource)
{
    Registry& registry = Templates();
    std::scoped_lock lock(registry.mutex);
    const auto it = registry.templates.find(nIDResource);
    if (it == registry.templates.end())
        return std::nullopt;
    return it->second;
}

CToolBarTemplateRegistrar::CToolBarTemplateRegistrar(UINT nIDResource, ToolBarTemplate toolBar)
    : m_nIDResource(nIDResource), m_bRegistered(RegisterToolBarTemplate(nIDResource, std::move(toolBar)))
{
}

CToolBarTemplateRegistrar::~CToolBarTemplateRegistrar()
{
    if (m_bRegistered)
        UnregisterToolBarTemplate(m_nIDResource);
}

} // namespace kez::ui
