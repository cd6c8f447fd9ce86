/*
 * Keeps one process-wide pointer to the installed layout access and answers from a built-in
 * fallback while it is null, so callers get a usable reference before installation and after
 * removal.
 */
#include "gui/shell/layouts/LayoutManagerAccess.h"

#include "gui/shell/frame/MainWindowTitle.h"

#include <atomic>

namespace kez::shell {

namespace {

class CDefaultLayoutOnly : public ILayoutManagerAccess
{
public:
    std::wstring GetCurrentLayoutName() const override { return kDefaultLayoutName; }
    bool IsLayoutLocked(const std::wstring&) const override { return false; }
    bool SetCurrentLayout(const std::wstring& name, bool) override { return name == kDefaultLayoutName; }
    bool ExistsLayout(const std::wstring& name) const override { return name == kDefaultLayoutName; }
    bool SaveLayoutAs(const std::wstring&, bool, bool) override { return false; }
};

CDefaultLayoutOnly g_defaultLayouts;
std::atomic<ILayoutManagerAccess*> g_layouts{nullptr};

} // namespace

ILayoutManagerAccess* SetLayoutManagerAccess(ILayoutManagerAccess* access)
{
    return g_layouts.exchange(access);
}

ILayoutManagerAccess& GetLayoutManagerAccess()
{
    // Loaded once into a local, so the null test and the dereference see the same pointer even if
    // another thread exchanges it in between.
    ILayoutManagerAccess* access = g_layouts.load();
    return access ? *access : g_defaultLayouts;
}

bool IsLayoutManagerAccessInstalled()
{
    return g_layouts.load() != nullptr;
}

} // namespace kez::shell
