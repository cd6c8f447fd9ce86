/*
 * Steps through objects that share a checksum, one per call, with the caller's cursor marking the
 * place; false means either that no further one was found or that the call failed.
 */
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBFileCall.h"

using kez::engine::IServerEngine;
using kez::engine::SessionId;

bool CVDBFile::GetNextDuplicate(const GUID& uuid, CUUID& cursor, bool /*flag*/) const
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return false;
    bool found = false;
    // The engine works on a copy, so the caller's cursor keeps its place unless a duplicate is
    // found.
    CUUID next = cursor;
    if (!Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
            CCRC64 checksum;
            // The checksum is fetched anew on each step; if that fails, the search is skipped.
            return e.GetChecksum(s, id, checksum, err) && e.NextDuplicate(s, checksum, -1, id, next, found, err);
        }))
        return false;
    if (found)
        cursor = next;
    return found;
}

bool CVDBFile::GetNextDuplicate(const CCRC64& checksum, int type, CUUID& cursor) const
{
    bool found = false;
    CUUID next = cursor;
    if (!Run([&](IServerEngine& e, SessionId s, CVDBConstants::DBERROR& err) {
            return e.NextDuplicate(s, checksum, type, CUUID(), next, found, err);
        }))
        return false;
    if (found)
        cursor = next;
    return found;
}
