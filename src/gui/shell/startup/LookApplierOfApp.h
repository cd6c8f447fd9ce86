#pragma once

// The Preferences' look applier: the application's visual style step, run at once.

#include "gui/preferences/LookApplier.h"

class CKezDbManagerShellApp;

namespace kez::shell {

class CLookApplierOfApp : public kez::preferences::ILookApplier
{
public:
    explicit CLookApplierOfApp(CKezDbManagerShellApp& app) : m_app(app) {}

    void ApplyVisualStyle() override;

private:
    CKezDbManagerShellApp& m_app;
};

// Installs the applier of the application for the Preferences (one for the process);
// RemoveLookApplier takes it out again.
void InstallLookApplier(CKezDbManagerShellApp& app);
void RemoveLookApplier();

} // namespace kez::shell
