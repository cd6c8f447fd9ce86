/*
 * Sets and clears two kinds of hold on an object, check-out and lock, and removes objects, each by
 * a single engine call made through Run. The hold methods differ only in the kind and the boolean
 * they hand to SetHold. When one returns false, the reason is in the last error.
 */
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBFileCall.h"

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::SessionId;

namespace {

using EHold = IServerEngine::EHold;

} // namespace

bool CVDBFile::CheckOut(const GUID& uuid)
{
    const CUUID id(uuid);
    // Run invokes the lambda before returning, so capturing the local id by reference holds.
    return Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
        return e.SetHold(s, id, EHold::checkOut, true, err);
    });
}

bool CVDBFile::CheckIn(const GUID& uuid)
{
    const CUUID id(uuid);
    return Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
        return e.SetHold(s, id, EHold::checkOut, false, err);
    });
}

bool CVDBFile::Lock(const GUID& uuid)
{
    const CUUID id(uuid);
    return Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
        return e.SetHold(s, id, EHold::lock, true, err);
    });
}

bool CVDBFile::Unlock(const GUID& uuid)
{
    const CUUID id(uuid);
    return Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
        return e.SetHold(s, id, EHold::lock, false, err);
    });
}

bool CVDBFile::Delete(const GUID& folder, const GUID& uuid, int flags)
{
    static_cast<void>(flags);
    const CUUID id(uuid);
    const CUUID folderId(folder);
    // A null uuid means the top level and is refused before the engine is asked; a null folder is
    // passed on.
    if (id.IsNull()) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: the top level cannot be deleted");
        return false;
    }
    return Run(
        [&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) { return e.Remove(s, id, folderId, err); });
}
