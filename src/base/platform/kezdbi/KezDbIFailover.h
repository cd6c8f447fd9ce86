#pragma once

// The failover state of a session (CKezDbI::SFailover), for the library's own sources.

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/kezrpc/RemoteChannel.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct CKezDbI::SFailover
{
    // The serves of the session's server: its naming service's own first. One serve, or none
    // (an embedded server), leaves nothing to fail over to.
    std::vector<kez::rpc::SEndpoint> endpoints;
    // The serve the session runs on, and the one it last moved to or from.
    std::size_t current = 0;
    std::optional<std::size_t> partner;

    // What the session logged in with, kept from login to logout or close.
    bool loggedInById = false;
    int userId = 0;
    std::string userName;
    std::string password;
    bool haveCredentials = false;

    // The thread of failovers, started at the first loss; a loss waiting for it.
    std::thread thread;
    bool stop = false;
    bool pending = false;
    std::shared_ptr<kez::engine::IServerEngine> lost;
    kez::engine::SessionId lostSession = 0;
    // A failover runs until deadline; calls wait for it.
    bool running = false;
    // A loss heard while it runs: of the session it tries, or of the one it moved to.
    bool lossHeard = false;
    std::chrono::steady_clock::time_point deadline;
    std::condition_variable changed;

    bool CanFailOver() const noexcept { return endpoints.size() >= 2; }
    // The serve the session runs on when that is not its naming service's own; null otherwise.
    const kez::rpc::SEndpoint* Elsewhere() const noexcept
    {
        return current != 0 && current < endpoints.size() ? &endpoints[current] : nullptr;
    }
};
