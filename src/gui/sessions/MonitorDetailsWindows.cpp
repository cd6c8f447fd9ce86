#include "gui/sessions/MonitorDetailsWindows.h"

#include "base/utilities/SeamSlot.h"

namespace kez::sessions {
namespace {

TSeamSlot<IMonitorDetailsWindows, CNoMonitorDetailsWindows>& DetailsWindowsSlot()
{
    static TSeamSlot<IMonitorDetailsWindows, CNoMonitorDetailsWindows> slot;
    return slot;
}

} // namespace

bool CNoMonitorDetailsWindows::Display(std::uint16_t, bool, int, std::wstring* notice)
{
    if (notice)
        *notice = m_bNoticeGiven ? std::wstring() : std::wstring(L"The session monitor is not available.");
    m_bNoticeGiven = true;
    return false;
}

IMonitorDetailsWindows* SetMonitorDetailsWindows(IMonitorDetailsWindows* windows)
{
    return DetailsWindowsSlot().Set(windows);
}

IMonitorDetailsWindows& GetMonitorDetailsWindows()
{
    return DetailsWindowsSlot().Get();
}

} // namespace kez::sessions
