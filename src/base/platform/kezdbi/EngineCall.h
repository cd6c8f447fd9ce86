#pragma once

#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <memory>

// How the library's table and administration classes call the engine of a session: a failure
// (also a missing or unopened session) goes to the session's last error.
class CEngineCall
{
public:
    template <typename Call> static bool Run(const CKezDbI* session, Call call)
    {
        if (session == nullptr)
            return false;
        std::shared_ptr<kez::engine::IServerEngine> engine;
        kez::engine::SessionId id = 0;
        if (!session->GetEngineSession(engine, id))
            return false;
        CVDBConstants::DBERROR error;
        if (call(*engine, id, error))
            return true;
        session->SetLastError(error);
        return false;
    }
};
