#pragma once

// The server diff window in the running console: the main menu's "&Differences..." opens
// it, and the server checksum page drives it through the server comparison seam (the
// monitor details and the Tavik comparison stay those of the windows installed before).

#include "gui/properties/DlgPropPageServerWindows.h"

#include <cstdint>
#include <vector>

namespace kez::shell {
class CFeatureWindowsTable;
}

namespace kez::serverdiff {

// The comparison seam over the open server diff window; Display opens it.
class CServerDiffComparison : public kez::properties::IServerComparison
{
public:
    bool Display() override;
    bool IsRunning() override;
    bool HasOptionsPane() override;
    bool HasView() override;
    void SetServers(std::uint16_t leftId, std::uint16_t rightId) override;
    void SelectTab(int tab, const std::vector<std::uint16_t>& types) override;
    void DiffAll() override;
    void DiffSelected() override;
    void CancelRunning(bool startNew) override;
};

class CServerDiffPageWindows : public kez::properties::IServerPageWindows
{
public:
    bool IsMonitorDetailsAvailable() override;
    bool ShowMonitorDetails(std::uint16_t serverId) override;
    kez::properties::IServerComparison* GetServerComparison() override { return &m_comparison; }
    kez::properties::ITavikComparison* GetTavikComparison() override;

    void SetPrevious(kez::properties::IServerPageWindows* previous) { m_pPrevious = previous; }
    kez::properties::IServerPageWindows* GetPrevious() const { return m_pPrevious; }

private:
    CServerDiffComparison m_comparison;
    kez::properties::IServerPageWindows* m_pPrevious = nullptr;
};

// The menu command and the page seam; again is harmless.
void InstallServerDiffWindow(kez::shell::CFeatureWindowsTable& table);
void RemoveServerDiffWindow();

} // namespace kez::serverdiff
