#include "gui/monitor/details/MonitorDetailsInstaller.h"

#include "gui/monitor/details/MonitorDetailsDialog.h"

namespace kez::monitor {
namespace {

CMonitorDetailsWindows g_windows;
kez::sessions::IMonitorDetailsWindows* g_previousSessionWindows = nullptr;
bool g_installed = false;

} // namespace

bool CMonitorDetailsWindows::Display(std::uint16_t serverId, bool create, int sessionId, std::wstring* notice)
{
    if (notice)
        notice->clear();
    return CMonitorDetailsDialog::Display(serverId, create, static_cast<std::uint32_t>(sessionId)) != nullptr;
}

void CMonitorDetailsWindows::Close(std::uint16_t serverId)
{
    CMonitorDetailsDialog::Close(serverId);
}

bool CMonitorDetailsWindows::ShowMonitorDetails(std::uint16_t serverId)
{
    return CMonitorDetailsDialog::Display(serverId, true, 0) != nullptr;
}

kez::properties::IServerComparison* CMonitorDetailsWindows::GetServerComparison()
{
    return m_pPrevious ? m_pPrevious->GetServerComparison() : nullptr;
}

kez::properties::ITavikComparison* CMonitorDetailsWindows::GetTavikComparison()
{
    return m_pPrevious ? m_pPrevious->GetTavikComparison() : nullptr;
}

void InstallMonitorDetails()
{
    if (g_installed)
        return;
    // The close message is registered with the dialog's class; naming it here keeps it linked.
    (void)CMonitorDetailsDialog::m_msgClose;
    g_previousSessionWindows = kez::sessions::SetMonitorDetailsWindows(&g_windows);
    g_windows.SetPreviousPageWindows(kez::properties::SetServerPageWindows(&g_windows));
    g_installed = true;
}

void RemoveMonitorDetails()
{
    if (!g_installed)
        return;
    kez::sessions::SetMonitorDetailsWindows(g_previousSessionWindows);
    kez::properties::SetServerPageWindows(g_windows.GetPreviousPageWindows());
    g_windows.SetPreviousPageWindows(nullptr);
    g_previousSessionWindows = nullptr;
    g_installed = false;
}

} // namespace kez::monitor
