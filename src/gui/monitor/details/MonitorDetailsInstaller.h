#pragma once

// Lets the online sessions window, the monitor overview and the server General page open
// and close the monitor details dialog.

#include "gui/properties/DlgPropPageServerWindows.h"
#include "gui/sessions/MonitorDetailsWindows.h"

#include <cstdint>
#include <string>

namespace kez::monitor {

// The details dialog behind both seams; the server page's comparison windows stay those of
// the windows installed before.
class CMonitorDetailsWindows : public kez::sessions::IMonitorDetailsWindows, public kez::properties::IServerPageWindows
{
public:
    bool IsAvailable() const override { return true; }
    bool Display(std::uint16_t serverId, bool create, int sessionId, std::wstring* notice) override;
    void Close(std::uint16_t serverId) override;

    bool IsMonitorDetailsAvailable() override { return true; }
    bool ShowMonitorDetails(std::uint16_t serverId) override;
    kez::properties::IServerComparison* GetServerComparison() override;
    kez::properties::ITavikComparison* GetTavikComparison() override;

    void SetPreviousPageWindows(kez::properties::IServerPageWindows* previous) { m_pPrevious = previous; }
    kez::properties::IServerPageWindows* GetPreviousPageWindows() const { return m_pPrevious; }

private:
    kez::properties::IServerPageWindows* m_pPrevious = nullptr;
};

void InstallMonitorDetails();
void RemoveMonitorDetails();

} // namespace kez::monitor
