#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/EngineCall.h"
#include "base/platform/kezdbi/KezDbI.h"

#include <string>
#include <utility>

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;

int CKezDbI::DeleteItems(const std::vector<CUUID>& uuids, std::vector<SDeleteFailure>& failed,
                         DeleteContinueCallback shouldContinue, void* context)
{
    ClearLastError();
    failed.clear();
    for (const CUUID& uuid : uuids) {
        // A null object would stand for the whole top level.
        if (uuid.IsNull()) {
            Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level cannot be deleted");
            return -1;
        }
    }
    std::vector<IServerEngine::DeleteFailure> failures;
    int deleted = 0;
    const IServerEngine::ContinueCheck check = [&] { return shouldContinue == nullptr || shouldContinue(context); };
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.DeleteItems(s, uuids, check, failures, deleted, err);
        }))
        return -1;
    for (IServerEngine::DeleteFailure& failure : failures) {
        SDeleteFailure record;
        record.item = failure.path.empty() ? failure.uuid.ToString() : std::move(failure.path);
        record.reason = failure.error.GetText();
        record.error = failure.error;
        failed.push_back(std::move(record));
    }
    if (!failed.empty())
        SetLastError(failed.back().error);
    return deleted;
}

CUUID CKezDbI::Duplicate(const GUID& source, const GUID& uuid, const GUID& target, const char* name)
{
    const CUUID id(uuid);
    const CUUID sourceId(source);
    const CUUID targetId(target);
    if (id.IsNull() || name == nullptr) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: a file and a name are needed");
        return CUUID();
    }
    CUUID copy;
    const std::string text = name;
    if (!CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.Duplicate(s, sourceId, id, targetId, text, copy, err);
        }))
        return CUUID();
    return copy;
}

CUUID CKezDbI::Duplicate(const GUID& folder, const GUID& uuid, const char* name)
{
    return Duplicate(folder, uuid, folder, name);
}

bool CKezDbI::ReplaceReference(const GUID& file, const GUID& replacement, const GUID& original)
{
    const CUUID id(file);
    const CUUID newId(replacement);
    const CUUID oldId(original);
    if (id.IsNull() || newId.IsNull() || oldId.IsNull())
        return Fail(EngineError::errInvalidArgument, "invalid argument to function: three objects are needed");
    if (newId == oldId)
        return Fail(EngineError::errInvalidArgument, "Replacement is same as original!");
    return CEngineCall::Run(this, [&](IServerEngine& e, SessionId s, DBERROR& err) {
        return e.ReplaceReference(s, id, newId, oldId, err);
    });
}

int CKezDbI::DeleteFileI(const GUID& uuid, const GUID* folder, int flags)
{
    return DeleteFileW(uuid, folder != nullptr ? CUUID(*folder) : CUUID(), flags);
}

int CKezDbI::DeleteFolder(const GUID& uuid, bool /*flag*/, DeleteContinueCallback shouldContinue, void* context)
{
    const CUUID id(uuid);
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level cannot be deleted");
        return 0;
    }
    kez::engine::ObjectRecord object;
    if (!CEngineCall::Run(
            this, [&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetObject(s, id, {}, object, err); }))
        return 0;
    if (!kez::engine::ObjectRecord::IsContainerType(object.type)) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: not a folder or project");
        return 0;
    }
    std::vector<SDeleteFailure> failed;
    const int deleted = DeleteItems({id}, failed, shouldContinue, context);
    return deleted > 0 && failed.empty() ? 1 : 0;
}
