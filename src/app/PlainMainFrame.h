#pragma once

#include "platform/ui/Wnd.h"
#include "shell/MainFrameForApp.h"

// A main window with no panes: what the program shows while no full main frame is linked
// in. Closing it ends the program.
class CPlainMainFrame : public CWnd, public kez::shell::IMainFrameForApp
{
public:
    CWnd* GetFrameWnd() override { return this; }
    bool LoadMainFrame(UINT resourceId, DWORD style) override;
    void SyncPaneStates() override {}
    void UpdatePaneActivity() override {}
    void OpenStartupWindows() override {}
    void RestoreToolWindowsAtStart() override {}
    void LoadPaneStates(bool) override {}
    void LoadLayoutPaneStates(bool) override {}
    void ApplyLook(bool) override {}
    void ApplyTabLook() override {}
    void SetAutoLoginRunning(bool running) override { m_autoLoginRunning = running; }
    bool IsAutoLoginRunning() const override { return m_autoLoginRunning; }
    void SetImport2xEnabled(bool enabled) override { m_import2xEnabled = enabled; }
    bool IsImport2xEnabled() const override { return m_import2xEnabled; }
    bool ProcessJournalOnIdle(LONG) override { return false; }
    void SelectLayoutInExploreToolbar(const std::wstring&) override {}
    void FocusServersAndFoldersView() override {}
    void RemoveMainMenuItem(UINT) override {}
    void AttachServer(unsigned short*, CKezDbServer*, bool) override {}
    HWND GetLogRowTarget() const override { return GetSafeHwnd(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool m_loaded = false;
    bool m_autoLoginRunning = false;
    bool m_import2xEnabled = true;
};

// Installs the plain frame's factory.
void InstallPlainMainFrameFactory();
