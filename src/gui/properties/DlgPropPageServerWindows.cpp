/*
 * Holds the process's one slot for the page windows; the setter and the getter both go through
 * g_windows, whose default is the class below.
 */
#include "gui/properties/DlgPropPageServerWindows.h"

#include "base/utilities/SeamSlot.h"

namespace kez::properties {
namespace {

// Refuses with false or null, so callers must test both comparison pointers before use.
class CNoServerPageWindows : public IServerPageWindows
{
public:
    bool IsMonitorDetailsAvailable() override { return false; }
    bool ShowMonitorDetails(std::uint16_t) override { return false; }
    IServerComparison* GetServerComparison() override { return nullptr; }
    ITavikComparison* GetTavikComparison() override { return nullptr; }
};

TSeamSlot<IServerPageWindows, CNoServerPageWindows> g_windows;

} // namespace

IServerPageWindows* SetServerPageWindows(IServerPageWindows* windows)
{
    return g_windows.Set(windows);
}

IServerPageWindows& GetServerPageWindows()
{
    return g_windows.Get();
}

} // namespace kez::properties
