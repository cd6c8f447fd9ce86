/*
 * Names the other serves for servers kept in PostgreSQL and passes an engine's database failure on
 * to the attached service.
 */
#include "ServeFailover.h"

#include "base/platform/engine/core/NamingService.h"
#include "base/platform/engine/core/ServerStore.h"

#include <filesystem>

namespace kez::qzserver {

ServeFailover::Peers ServeFailover::PeersOf(const std::string& server) const
{
    std::filesystem::path folder;
    CVDBConstants::DBERROR error;
    engine::SServerStore store;
    std::string problem;
    // Each test needs the result of the one before. A failure gives no peers, as does a store of
    // another kind.
    if (!engine::NamingService::ResolveServer(engine::NamingService::kDefaultName, server, folder, error) ||
        !engine::SServerStore::Read(folder, store, problem) || store.kind != engine::SServerStore::EKind::pg)
        return {};
    return m_peers;
}

void ServeFailover::Attach(kez::rpc::EngineService& service)
{
    std::lock_guard lock(m_mutex);
    m_service = &service;
}

void ServeFailover::Detach()
{
    std::lock_guard lock(m_mutex);
    m_service = nullptr;
}

void ServeFailover::EndConnectionsOf(const std::string& server)
{
    // Held through the call, not just the null test, so Detach cannot return midway.
    std::lock_guard lock(m_mutex);
    if (m_service != nullptr)
        m_service->EndConnectionsOf(server, "the server's database failed");
}

} // namespace kez::qzserver
