/*
 * Asks the server for a file's checksum and for files that share one, and passes on the calls to
 * restore or replace a file. All go through Call, which adds the session's handle and reports
 * failure. No state is kept here, so a walk over duplicates lives in the caller's cursor.
 */
#include "base/platform/kezrpc/RemoteServerEngine.h"

namespace kez::rpc {

bool RemoteServerEngine::GetChecksum(SessionId session, const CUUID& file, CCRC64& checksum, DBERROR& error)
{
    checksum.clear();
    ObjectRequest request;
    request.set_uuid(ToBytes(file));
    ChecksumReply reply;
    if (!Call(&Engine::Stub::GetChecksum, session, request, reply, error))
        return false;
    checksum = CCRC64(reply.checksum().value());
    return true;
}

bool RemoteServerEngine::NextDuplicate(SessionId session, const CCRC64& checksum, int type, const CUUID& exclude,
                                       CUUID& cursor, bool& found, DBERROR& error)
{
    found = false;
    NextDuplicateRequest request;
    request.mutable_checksum()->set_value(checksum.ToUInt64());
    request.set_type(type);
    request.set_exclude(ToBytes(exclude));
    request.set_cursor(ToBytes(cursor));
    UuidReply reply;
    if (!Call(&Engine::Stub::NextDuplicate, session, request, reply, error))
        return false;
    // An answer of true with found false means there is no further file, and cursor keeps its
    // value. Otherwise cursor becomes the file just found, and passing it back asks for the next
    // one.
    found = reply.found();
    if (found)
        cursor = UuidFrom(reply.uuid());
    return true;
}

bool RemoteServerEngine::RestoreFile(SessionId session, const CUUID& file, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(file));
    ResultReply reply;
    return Call(&Engine::Stub::RestoreFile, session, request, reply, error);
}

bool RemoteServerEngine::ReplaceFile(SessionId session, const CUUID& source, const CUUID& target, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(source));
    request.set_target(ToBytes(target));
    ResultReply reply;
    return Call(&Engine::Stub::ReplaceFile, session, request, reply, error);
}

} // namespace kez::rpc
