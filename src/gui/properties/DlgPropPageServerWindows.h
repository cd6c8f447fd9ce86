#pragma once

// The windows the server pages open that other parts of the console own: the monitor
// details of a server, the comparison of two servers and the comparison of their Tavik
// tables. Installed by the application once they exist; the default has none, so the pages
// refuse those commands.

#include <cstdint>
#include <vector>

namespace kez::properties {

// The comparison window of two servers.
class IServerComparison
{
public:
    virtual ~IServerComparison() = default;
    // Opens or brings up the window; false when none can be had.
    virtual bool Display() = 0;
    // Whether a comparison runs now.
    virtual bool IsRunning() = 0;
    // Whether the window has its options pane and its comparison view.
    virtual bool HasOptionsPane() = 0;
    virtual bool HasView() = 0;
    virtual void SetServers(std::uint16_t leftId, std::uint16_t rightId) = 0;
    // The tab (0 files, 1 folders) with the object types to compare (empty: all).
    virtual void SelectTab(int tab, const std::vector<std::uint16_t>& types) = 0;
    virtual void DiffAll() = 0;
    virtual void DiffSelected() = 0;
    // Cancels the running comparison; with startNew the set-up one starts once it stopped.
    virtual void CancelRunning(bool startNew) = 0;
};

// The comparison window of two servers' Tavik tables.
class ITavikComparison
{
public:
    virtual ~ITavikComparison() = default;
    virtual bool Display() = 0;
    // Locking, unlocking or holding the databases locked.
    virtual bool IsBusy() = 0;
    virtual void SelectServers(std::uint16_t leftId, std::uint16_t rightId) = 0;
};

class IServerPageWindows
{
public:
    virtual ~IServerPageWindows() = default;
    virtual bool IsMonitorDetailsAvailable() = 0;
    // False when the dialog cannot be made now.
    virtual bool ShowMonitorDetails(std::uint16_t serverId) = 0;
    // Null when there is no such window.
    virtual IServerComparison* GetServerComparison() = 0;
    virtual ITavikComparison* GetTavikComparison() = 0;
};

// Null restores the default; returns the one it replaced. Not owned.
IServerPageWindows* SetServerPageWindows(IServerPageWindows* windows);
IServerPageWindows& GetServerPageWindows();

} // namespace kez::properties
