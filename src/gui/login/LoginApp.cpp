/*
 * Holds the process-wide pointer to the application object used by the login code.
 * GetKezDbManagerApp falls back to a built-in object that refuses or ignores calls, so callers get
 * a usable reference without testing for null.
 */
#include "gui/login/LoginApp.h"

#include <atomic>

namespace kez::login {

namespace {

class CNoLoginApp : public ILoginApp
{
public:
    bool AddToAvailableServers(CKezDbServer*, bool, int* refusal, CKezDbServer** other) override
    {
        // The optional outputs are filled even on refusal, so a caller that passes them reads
        // defined values.
        if (refusal)
            *refusal = kRefusedGeneral;
        if (other)
            *other = nullptr;
        return false;
    }
    CKezDbServer* GetCurrentServer() const override { return nullptr; }
    void ClearCurrentServer() override {}
    void DetachServer(CKezDbServer*, unsigned) override {}
    bool LogOffServer(unsigned short, bool, bool) override { return false; }
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>&) override { return false; }
    void LogOffAllServersExcept(bool, const std::set<CKezDbServer*>&) override {}
    void RestoreStartupWindows() override {}
    void RestoreToolWindowsAtStart() override {}
    void BuildAndSetMainWindowTitle() override {}
    CWnd* GetMainWindow() const override { return nullptr; }
    void FocusServersAndFoldersView() override {}
    bool DisplayPreferences(int) override { return false; }
    void LogMessage(unsigned, const std::wstring&) override {}
    bool SetServerTextColor(const std::wstring&, unsigned long, unsigned long) override { return false; }
    void SearchForRunningDeployAgents() override {}
};

CNoLoginApp g_noApp;
std::atomic<ILoginApp*> g_app{nullptr};

} // namespace

ILoginApp& GetKezDbManagerApp()
{
    // Loaded once into a local, so the pointer tested is the one dereferenced even if SetLoginApp
    // runs in between.
    ILoginApp* app = g_app.load();
    return app ? *app : g_noApp;
}

// The replaced object is returned, not destroyed; its owner must uninstall it before deleting it.
ILoginApp* SetLoginApp(ILoginApp* app)
{
    return g_app.exchange(app);
}

bool IsLoginAppInstalled()
{
    return g_app.load() != nullptr;
}

} // namespace kez::login
