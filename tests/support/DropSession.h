#pragma once

// Ends a client-library session on its server, as an administrator's disconnect does, and
// waits until the library no longer counts it valid. Only for test programs that link the
// client library.

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "support/Wait.h"

#include <memory>
#include <string>

namespace kez::test {

// admin: an administrator's engine session on the victim's server.
inline bool DropSession(kez::engine::IServerEngine& engine, kez::engine::SessionId admin, const CKezDbI& victim,
                        std::string& problem)
{
    CVDBConstants::DBERROR error;
    if (!engine.DisconnectSession(admin, victim.GetSessionID(), error)) {
        problem = "the disconnect fails: " + error.GetText();
        return false;
    }
    if (!WaitUntil([&] { return !victim.IsValid(); })) {
        problem = "the session stays valid";
        return false;
    }
    return true;
}

// admin: an administrator's session of the client library on the victim's server.
inline bool DropSession(const CKezDbI& admin, const CKezDbI& victim, std::string& problem)
{
    std::shared_ptr<kez::engine::IServerEngine> engine;
    kez::engine::SessionId session = 0;
    if (!admin.GetEngineSession(engine, session)) {
        problem = "the administrator's session is not open";
        return false;
    }
    return DropSession(*engine, session, victim, problem);
}

} // namespace kez::test
