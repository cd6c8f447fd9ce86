#include "base/abstractdata/ServerConnections.h"

#include <atomic>

namespace KezAD {

namespace {
std::atomic<const IServerConnections*> g_pConnections{nullptr};

constexpr unsigned short kNoConnectedServer = 255;

const IServerConnections* ConnectionsFor(unsigned short serverIndex)
{
    if (serverIndex == 0 || serverIndex >= kNoConnectedServer)
        return nullptr;
    return GetServerConnections();
}
} // namespace

void SetServerConnections(const IServerConnections* connections)
{
    g_pConnections.store(connections, std::memory_order_release);
}

const IServerConnections* GetServerConnections()
{
    return g_pConnections.load(std::memory_order_acquire);
}

CKezDbI* GetConnectedServer(unsigned short serverIndex)
{
    const IServerConnections* connections = ConnectionsFor(serverIndex);
    return connections ? connections->GetServer(serverIndex) : nullptr;
}

std::wstring GetServerNameAndUser(unsigned short serverIndex)
{
    const IServerConnections* connections = ConnectionsFor(serverIndex);
    return connections ? connections->GetNameAndUser(serverIndex) : std::wstring();
}

} // namespace KezAD
