/*
 * Answers four unary calls about checksums, duplicates and replacing or restoring files. Each
 * handler hands Unary a lambda that turns the request's uuids into CUUID values, makes one engine
 * call and reports its bool, while the engine fills error. The two calls with data to return write
 * it into the reply only after the engine has succeeded.
 */
#include "base/platform/kezrpc/EngineService.h"

namespace kez::rpc {

grpc::Status EngineService::GetChecksum(grpc::ServerContext* context, const ObjectRequest* request,
                                        ChecksumReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     CCRC64 checksum;
                     if (!engine.GetChecksum(session, UuidFrom(request->uuid()), checksum, error))
                         return false;
                     reply->mutable_checksum()->set_value(checksum.ToUInt64());
                     return true;
                 });
}

grpc::Status EngineService::NextDuplicate(grpc::ServerContext* context, const NextDuplicateRequest* request,
                                          UuidReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     // The cursor goes into the engine call holding the request's value and may
                     // come out changed. What it holds afterwards is sent back together with
                     // found, even when found is false, so a reader of the reply must look at
                     // found before using the uuid.
                     CUUID cursor = UuidFrom(request->cursor());
                     bool found = false;
                     if (!engine.NextDuplicate(session, CCRC64(request->checksum().value()), request->type(),
                                               UuidFrom(request->exclude()), cursor, found, error))
                         return false;
                     reply->set_uuid(ToBytes(cursor));
                     reply->set_found(found);
                     return true;
                 });
}

grpc::Status EngineService::RestoreFile(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.RestoreFile(session, UuidFrom(request->uuid()), error);
                 });
}

grpc::Status EngineService::ReplaceFile(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     // The order of the two uuids matters: the request's uuid goes first and its
                     // target second. Both are CUUID values, so swapping them would still compile.
                     return engine.ReplaceFile(session, UuidFrom(request->uuid()), UuidFrom(request->target()), error);
                 });
}

} // namespace kez::rpc
