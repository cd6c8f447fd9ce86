#pragma once

// The server monitor's details window as the online sessions window opens and closes it.
// Until the monitor windows install theirs, the default opens nothing: the command that opens
// it is disabled, and a call that still comes says once that the monitor is not available.

#include <cstdint>
#include <string>

namespace kez::sessions {

class IMonitorDetailsWindows
{
public:
    virtual ~IMonitorDetailsWindows() = default;

    // Whether the details window can be opened in this build.
    virtual bool IsAvailable() const { return true; }

    // Opens or brings up the server's details window (made when create is set), its function
    // view on the session when sessionId is not 0. False when no window shows; *notice then
    // holds what to tell the user (empty when nothing).
    virtual bool Display(std::uint16_t serverId, bool create, int sessionId, std::wstring* notice) = 0;
    // Closes the server's details window when one is open.
    virtual void Close(std::uint16_t serverId) = 0;
};

// The default: nothing opens; the first Display gives the notice "The session monitor is not
// available.", later ones none.
class CNoMonitorDetailsWindows : public IMonitorDetailsWindows
{
public:
    bool IsAvailable() const override { return false; }
    bool Display(std::uint16_t serverId, bool create, int sessionId, std::wstring* notice) override;
    void Close(std::uint16_t) override {}

private:
    bool m_bNoticeGiven = false;
};

// Installs the windows (not owned; null restores the default); answers the one replaced.
IMonitorDetailsWindows* SetMonitorDetailsWindows(IMonitorDetailsWindows* windows);
IMonitorDetailsWindows& GetMonitorDetailsWindows();

} // namespace kez::sessions
