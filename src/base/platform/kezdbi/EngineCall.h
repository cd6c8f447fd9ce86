#pragma once

#include "base/platform/engineapi/NameRules.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <memory>
#include <string_view>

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

    // The engine's name rules, checked before a call: a refused name leaves the error the engine
    // would give (code and text) in the session's last error.
    static bool CheckName(const CKezDbI* session, std::string_view name, kez::engine::NameRules::EKind kind, int code)
    {
        CVDBConstants::DBERROR error;
        if (kez::engine::NameRules::Check(name, kind, code, error))
            return true;
        if (session != nullptr)
            session->SetLastError(error);
        return false;
    }
};
