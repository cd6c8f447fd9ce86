#pragma once

#include "base/platform/win/WinTypes.h"

#include <optional>
#include <vector>

namespace kez::ui {

// A toolbar resource: the button commands in order (0 for a separator) and the picture
// strip, one 16 x 16 picture per non-separator button in button order, followed by the
// extra pictures that buttons switch to later (a start button's cancel face).
struct ToolBarTemplate
{
    std::vector<UINT> buttons;
    // The strip's bitmap resource; 0 takes the toolbar's resource id.
    UINT nIDBitmap = 0;
    int nExtraImages = 0;

    // The pictures the strip holds: one per non-separator button plus the extras.
    int GetImageCount() const;
};

// Makes the template known under the resource id. FALSE for id 0, an id that already has
// one (the first registration stays), or a negative extra count.
bool RegisterToolBarTemplate(UINT nIDResource, ToolBarTemplate toolBar);
bool UnregisterToolBarTemplate(UINT nIDResource);
// A copy of the registered template; none for an unknown id.
std::optional<ToolBarTemplate> FindToolBarTemplate(UINT nIDResource);

// Registers a template while static objects are constructed and withdraws it when
// destroyed; a table's file gives a function its users call, so the linker keeps it.
class CToolBarTemplateRegistrar
{
public:
    CToolBarTemplateRegistrar(UINT nIDResource, ToolBarTemplate toolBar);
    ~CToolBarTemplateRegistrar();
    CToolBarTemplateRegistrar(const CToolBarTemplateRegistrar&) = delete;
    CToolBarTemplateRegistrar& operator=(const CToolBarTemplateRegistrar&) = delete;

    UINT GetResourceId() const { return m_nIDResource; }
    bool IsRegistered() const { return m_bRegistered; }

private:
    UINT m_nIDResource;
    bool m_bRegistered;
};

} // namespace kez::ui
