/*
 * Stands in for the login application for as long as the object lives: the constructor installs it
 * through SetLoginApp and the destructor puts the former one back. Code under test then reaches it
 * as the current ILoginApp, and a test steers the answers through public fields such as
 * m_refuseWith and reads the counters and lists afterwards. Accepted connections are owned in
 * m_servers, while m_current points to one of them without owning it.
 */
#pragma once

// The application side of logging in as the login tests see it: every connection handed
// over is recorded (and owned, as the application owns it), and so are the events-log lines.

#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "gui/login/LoginApp.h"

#include <algorithm>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kez::test {

class FakeLoginApp : public kez::login::ILoginApp
{
public:
    // The former application is kept so that fakes can nest; they must end in the reverse order of
    // their making, or a dead one would be installed again.
    FakeLoginApp() { m_previous = kez::login::SetLoginApp(this); }
    ~FakeLoginApp() override
    {
        // Unregistering needs the display name of a living connection, so it happens here, before
        // the member m_servers deletes the connections.
        for (const auto& server : m_servers)
            CKezDbServers::GetInstance()->UnregisterServer(CKezDbServerBase::GetDisplayName(server.get()));
        kez::login::SetLoginApp(m_previous);
    }
    FakeLoginApp(const FakeLoginApp&) = delete;
    FakeLoginApp& operator=(const FakeLoginApp&) = delete;

    // Takes ownership only when it returns true; after a refusal the connection is not recorded
    // and stays with the caller.
    bool AddToAvailableServers(CKezDbServer* server, bool openShutdown, int* refusal, CKezDbServer** other) override
    {
        ++m_addCalls;
        m_lastOpenShutdown = openShutdown;
        // Any code from 0 up refuses before the registry is touched, so a scripted refusal leaves
        // no registration behind.
        if (m_refuseWith >= 0) {
            if (refusal)
                *refusal = m_refuseWith;
            if (other)
                *other = m_refusedOther;
            return false;
        }
        // As the application does: registered, then owned.
        if (CKezDbServers::GetInstance()->RegisterServer(server) == 0) {
            if (refusal)
                *refusal = kRefusedNoFreeSlot;
            return false;
        }
        m_servers.emplace_back(server);
        m_current = server;
        return true;
    }
    CKezDbServer* GetCurrentServer() const override { return m_current; }
    void ClearCurrentServer() override { m_current = nullptr; }
    // The caller takes the detached connection back.
    void DetachServer(CKezDbServer* server, unsigned) override
    {
        ++m_detachCalls;
        auto found = std::find_if(m_servers.begin(), m_servers.end(),
                                  [server](const auto& owned) { return owned.get() == server; });
        if (found != m_servers.end()) {
            // Released before the erase, since erasing the unique_ptr while it still held the
            // connection would delete what the caller takes back.
            found->release();
            m_servers.erase(found);
        }
        // Runs even for a connection that is not in m_servers, so that m_current does not keep
        // pointing to a detached one.
        if (m_current == server)
            m_current = nullptr;
    }
    bool LogOffServer(unsigned short, bool, bool) override { return false; }
    bool CanLogOffAllServersExcept(const std::set<CKezDbServer*>&) override { return true; }
    void LogOffAllServersExcept(bool, const std::set<CKezDbServer*>&) override {}
    void RestoreStartupWindows() override { ++m_restoreCalls; }
    void RestoreToolWindowsAtStart() override {}
    void BuildAndSetMainWindowTitle() override {}
    CWnd* GetMainWindow() const override { return m_mainWindow; }
    void FocusServersAndFoldersView() override { ++m_focusCalls; }
    bool DisplayPreferences(int page) override
    {
        m_preferencesPages.push_back(page);
        return true;
    }
    void LogMessage(unsigned kind, const std::wstring& text) override { m_log.emplace_back(kind, text); }
    bool SetServerTextColor(const std::wstring& server, unsigned long color, unsigned long oldColor) override
    {
        m_textColors.push_back({server, color, oldColor});
        // The call is recorded whatever the answer, so a test can check the colours even when no
        // explorer takes them.
        return m_hasExplorer;
    }
    void SearchForRunningDeployAgents() override { ++m_agentSearches; }

    struct STextColor
    {
        std::wstring server;
        unsigned long color = 0;
        unsigned long oldColor = 0;
        bool operator==(const STextColor&) const = default;
    };

    // A refusal code to answer with; -1 accepts.
    int m_refuseWith = -1;
    // Handed out with a scripted refusal only, and not owned here.
    CKezDbServer* m_refusedOther = nullptr;

    std::vector<std::unique_ptr<CKezDbServer>> m_servers;
    CKezDbServer* m_current = nullptr;
    int m_addCalls = 0;
    bool m_lastOpenShutdown = false;
    int m_restoreCalls = 0;
    int m_detachCalls = 0;
    CWnd* m_mainWindow = nullptr;
    int m_focusCalls = 0;
    std::vector<int> m_preferencesPages;
    std::vector<std::pair<unsigned, std::wstring>> m_log;
    // Whether an explorer takes the server colours.
    bool m_hasExplorer = false;
    std::vector<STextColor> m_textColors;
    int m_agentSearches = 0;

private:
    kez::login::ILoginApp* m_previous = nullptr;
};

} // namespace kez::test
