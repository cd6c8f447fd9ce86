#include "base/abstractdata/UserTablesPropertiesDisplay.h"

#include <atomic>

namespace KezAD {

namespace {
std::atomic<const IUserTablesServerView*> g_pServerView{nullptr};
std::atomic<IUserTablesPropertiesDisplay*> g_pDisplay{nullptr};
} // namespace

void SetUserTablesServerView(const IUserTablesServerView* view)
{
    g_pServerView.store(view, std::memory_order_release);
}

const IUserTablesServerView* GetUserTablesServerView()
{
    return g_pServerView.load(std::memory_order_acquire);
}

void SetUserTablesPropertiesDisplay(IUserTablesPropertiesDisplay* display)
{
    g_pDisplay.store(display, std::memory_order_release);
}

IUserTablesPropertiesDisplay* GetUserTablesPropertiesDisplay()
{
    return g_pDisplay.load(std::memory_order_acquire);
}

} // namespace KezAD
