#pragma once

#include "gui/login/LoginApp.h"

class CKezDbManagerShellApp;

namespace kez::shell {

// What logging in and out calls on the application object and its main frame, answered by
// the application; the main frame's part does nothing (or refuses) while there is no main
// frame.
class CLoginAppOfShell : public kez::login::ILoginApp
{
public:
    explicit CLoginAppOfShell(CKezDbManagerShellApp& app) : m_app(app) {}

    bool AddToAvailableServers(CKezDbServer* server, bool openShutdown, int* refusal = nullptr,
                               CKezDbServer** other = nullptr) override;
    CKezDbServer* GetCurrentServer() const override;
    void ClearCurrentServer() override;
    void DetachServer(CKezDbServer* server, unsigned flags) override;
    bool LogOffServer(unsigned short serverId, bool ask, bool check) override;
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>& keep) override;
    void LogOffAllServersExcept(bool ask, const std::set<CKezDbServer*>& keep) override;
    void RestoreStartupWindows() override;
    void RestoreToolWindowsAtStart() override;
    void BuildAndSetMainWindowTitle() override;
    CWnd* GetMainWindow() const override;
    void FocusServersAndFoldersView() override;
    bool DisplayPreferences(int page) override;
    void LogMessage(unsigned kind, const std::wstring& text) override;
    bool SetServerTextColor(const std::wstring& server, unsigned long color, unsigned long oldColor) override;
    void SearchForRunningDeployAgents() override;

private:
    CKezDbManagerShellApp& m_app;
    bool m_startupWindowsRestored = false;
};

} // namespace kez::shell
