#include "gui/shell/startup/LookApplierOfApp.h"

#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <optional>

namespace kez::shell {

namespace {

std::optional<CLookApplierOfApp> g_applier;

} // namespace

void CLookApplierOfApp::ApplyVisualStyle()
{
    m_app.ApplyVisualStyle();
}

void InstallLookApplier(CKezDbManagerShellApp& app)
{
    kez::preferences::SetLookApplier(nullptr);
    g_applier.emplace(app);
    kez::preferences::SetLookApplier(&*g_applier);
}

void RemoveLookApplier()
{
    kez::preferences::SetLookApplier(nullptr);
    g_applier.reset();
}

} // namespace kez::shell
