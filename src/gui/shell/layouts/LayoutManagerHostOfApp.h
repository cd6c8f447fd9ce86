#pragma once

#include "gui/shell/layouts/LayoutManager.h"

class CKezDbManagerShellApp;

namespace kez::shell {

// The layout manager's host over the application object: its registry key, instance
// number, save-state switch and state store, and its main frame.
class CLayoutManagerHostOfApp : public ILayoutManagerHost
{
public:
    explicit CLayoutManagerHostOfApp(CKezDbManagerShellApp& app) : m_app(app) {}

    // The manager whose current layout the main frame's own state goes under.
    void SetManager(CVLayoutManager* manager) { m_manager = manager; }

    std::wstring GetAppRegistryPath() override;
    std::wstring GetInstanceNumber() override;
    bool GetSaveState() override;
    void SetSaveState(bool on) override;
    bool CleanState(const std::wstring& section) override;
    bool HasMainWindow() override;
    void ShowMainWindow(int showCommand) override;
    void SaveWindowStates() override;
    void LoadWindowStates() override;
    void RebuildMainWindowTitle() override;
    void SelectLayoutInToolbar(CWnd* frame, const std::wstring& name) override;

private:
    CKezDbManagerShellApp& m_app;
    CVLayoutManager* m_manager = nullptr;
};

} // namespace kez::shell
