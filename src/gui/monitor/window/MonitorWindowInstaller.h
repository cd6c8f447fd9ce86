#pragma once

// The monitor servers window as the application keeps it: at most one, made by the main
// frame's command and by the server page's "Monitor" button, told of logins and logouts.

#include "gui/shell/seams/ShellSeams.h"

#include <cstdint>

class CMonitorServersFrame;

namespace kez::monitor {

class CMonitorServersFrameOfApp : public kez::shell::IMonitorServersFrame
{
public:
    bool IsAvailable() override { return true; }
    CFrameWnd* GetFrame() override;
    CFrameWnd* CreateFrame(CWnd* parent) override;
    void RemoveFrame() override;
    void AttachServer(std::uint16_t serverId) override;
    void DetachServer(std::uint16_t serverId) override;

    CMonitorServersFrame* GetMonitorFrame() const;

private:
    // By handle: the frame deletes itself with its window.
    HWND m_hFrame = nullptr;
};

void InstallMonitorServersWindow();
void RemoveMonitorServersWindow();

} // namespace kez::monitor
