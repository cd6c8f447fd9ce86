#include "base/platform/kezrpc/EngineService.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kez::rpc {

namespace {

// A value the protocol carries wider than the engine takes it: one that does not fit breaks
// the protocol.
grpc::Status OutOfRange(const char* what)
{
    return {grpc::StatusCode::INVALID_ARGUMENT, std::string(what) + " is out of range"};
}

std::vector<CUUID> UuidsFrom(const google::protobuf::RepeatedPtrField<std::string>& list)
{
    std::vector<CUUID> uuids;
    uuids.reserve(static_cast<std::size_t>(list.size()));
    for (const std::string& bytes : list)
        uuids.push_back(UuidFrom(bytes));
    return uuids;
}

} // namespace

grpc::Status EngineService::GetObject(grpc::ServerContext* context, const ObjectRequest* request, ObjectReply* reply)
{
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            engine::ObjectRecord object;
            if (!engine.GetObject(session, UuidFrom(request->uuid()), UuidFrom(request->folder()), object, error))
                return false;
            ToProto(object, *reply->mutable_object());
            return true;
        });
}

grpc::Status EngineService::GetPath(grpc::ServerContext* context, const ObjectRequest* request, TextReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::string path;
                     if (!engine.GetPath(session, UuidFrom(request->uuid()), path, error))
                         return false;
                     reply->set_text(std::move(path));
                     return true;
                 });
}

grpc::Status EngineService::FindChild(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     CUUID uuid;
                     bool found = false;
                     if (!engine.FindChild(session, UuidFrom(request->folder()), request->name(), request->value(),
                                           uuid, found, error))
                         return false;
                     reply->set_uuid(ToBytes(uuid));
                     reply->set_found(found);
                     return true;
                 });
}

grpc::Status EngineService::ResolvePath(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     CUUID uuid;
                     bool found = false;
                     if (!engine.ResolvePath(session, request->name(), request->value(), uuid, found, error))
                         return false;
                     reply->set_uuid(ToBytes(uuid));
                     reply->set_found(found);
                     return true;
                 });
}

grpc::Status EngineService::AddContainer(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply)
{
    if (!std::in_range<std::uint16_t>(request->value()))
        return OutOfRange("the container type");
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            const auto type = static_cast<std::uint16_t>(request->value());
            CUUID uuid;
            if (!request->uuid().empty()) {
                uuid = UuidFrom(request->uuid());
                if (!engine.AddContainerWithUuid(session, UuidFrom(request->folder()), request->name(), type, uuid,
                                                 error))
                    return false;
            } else if (!engine.AddContainer(session, UuidFrom(request->folder()), request->name(), type, uuid, error))
                return false;
            reply->set_uuid(ToBytes(uuid));
            return true;
        });
}

grpc::Status EngineService::AddFiles(grpc::ServerContext* context, const AddFilesRequest* request, UuidsReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::NewFileRecord> files;
                     files.reserve(static_cast<std::size_t>(request->files_size()));
                     for (const NewFile& file : request->files())
                         FromProto(file, files.emplace_back());
                     std::vector<CUUID> uuids;
                     if (!engine.AddFiles(session, UuidFrom(request->folder()), files, uuids, error))
                         return false;
                     reply->mutable_uuids()->Reserve(static_cast<int>(uuids.size()));
                     for (const CUUID& uuid : uuids)
                         reply->add_uuids(ToBytes(uuid));
                     return true;
                 });
}

grpc::Status EngineService::Rename(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.Rename(session, UuidFrom(request->uuid()), request->name(), error);
                 });
}

grpc::Status EngineService::RenameLink(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.RenameLink(session, UuidFrom(request->folder()), UuidFrom(request->uuid()),
                                              request->name(), error);
                 });
}

grpc::Status EngineService::MoveContainer(grpc::ServerContext* context, const ObjectRequest* request,
                                          ResultReply* reply)
{
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            return engine.MoveContainer(session, UuidFrom(request->uuid()), UuidFrom(request->target()), error);
        });
}

grpc::Status EngineService::MoveFile(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.MoveFile(session, UuidFrom(request->uuid()), UuidFrom(request->folder()),
                                            UuidFrom(request->target()), error);
                 });
}

grpc::Status EngineService::GetParent(grpc::ServerContext* context, const ObjectRequest* request, UuidReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     CUUID parent;
                     if (!engine.GetParent(session, UuidFrom(request->uuid()), parent, error))
                         return false;
                     reply->set_uuid(ToBytes(parent));
                     return true;
                 });
}

grpc::Status EngineService::HasSubContainer(grpc::ServerContext* context, const ObjectRequest* request,
                                            BoolReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     bool has = false;
                     if (!engine.HasSubContainer(session, UuidFrom(request->folder()), has, error))
                         return false;
                     reply->set_value(has);
                     return true;
                 });
}

grpc::Status EngineService::CountFiles(grpc::ServerContext* context, const ObjectRequest* request, Int32Reply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     int count = 0;
                     if (!engine.CountFiles(session, UuidFrom(request->folder()), request->value(), count, error))
                         return false;
                     reply->set_value(count);
                     return true;
                 });
}

grpc::Status EngineService::Remove(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.Remove(session, UuidFrom(request->uuid()), UuidFrom(request->folder()), error);
                 });
}

grpc::Status EngineService::Kill(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.Kill(session, UuidFrom(request->uuid()), error);
                 });
}

grpc::Status EngineService::SetObjectKeywords(grpc::ServerContext* context, const UuidListRequest* request,
                                              ResultReply* reply)
{
    std::vector<std::int16_t> keywords;
    keywords.reserve(static_cast<std::size_t>(request->values_size()));
    for (const std::int32_t keyword : request->values()) {
        if (!std::in_range<std::int16_t>(keyword))
            return OutOfRange("a keyword id");
        keywords.push_back(static_cast<std::int16_t>(keyword));
    }
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.SetObjectKeywords(session, UuidFrom(request->uuid()), keywords, error);
                 });
}

grpc::Status EngineService::SetReferences(grpc::ServerContext* context, const UuidListRequest* request,
                                          ResultReply* reply)
{
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            return engine.SetReferences(session, UuidFrom(request->uuid()), UuidsFrom(request->uuids()), error);
        });
}

grpc::Status EngineService::SetHold(grpc::ServerContext* context, const HoldRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     const auto kind = request->check_out() ? engine::IServerEngine::EHold::checkOut
                                                            : engine::IServerEngine::EHold::lock;
                     return engine.SetHold(session, UuidFrom(request->file()), kind, request->take(), error);
                 });
}

grpc::Status EngineService::Duplicate(grpc::ServerContext* context, const DuplicateRequest* request, UuidReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     CUUID copy;
                     if (!engine.Duplicate(session, UuidFrom(request->source()), UuidFrom(request->uuid()),
                                           UuidFrom(request->target()), request->name(), copy, error))
                         return false;
                     reply->set_uuid(ToBytes(copy));
                     return true;
                 });
}

grpc::Status EngineService::ReplaceReference(grpc::ServerContext* context, const ReplaceReferenceRequest* request,
                                             ResultReply* reply)
{
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            return engine.ReplaceReference(session, UuidFrom(request->file()), UuidFrom(request->replacement()),
                                           UuidFrom(request->original()), error);
        });
}

grpc::Status EngineService::CheckIntegrity(grpc::ServerContext* context, const SessionRequest* request,
                                           LinesReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<std::string> faults;
                     if (!engine.CheckIntegrity(session, faults, error))
                         return false;
                     reply->mutable_lines()->Reserve(static_cast<int>(faults.size()));
                     for (std::string& fault : faults)
                         reply->add_lines(std::move(fault));
                     return true;
                 });
}

grpc::Status EngineService::SetRights(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    if (!std::in_range<std::uint16_t>(request->value()))
        return OutOfRange("the rights");
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.SetRights(session, UuidFrom(request->uuid()),
                                             static_cast<std::uint16_t>(request->value()), error);
                 });
}

grpc::Status EngineService::SetOwner(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.SetOwner(session, UuidFrom(request->uuid()), request->value(), error);
                 });
}

grpc::Status EngineService::SetDate(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            return engine.SetDate(session, UuidFrom(request->uuid()), request->value(), request->value64(), error);
        });
}

grpc::Status EngineService::AddLink(grpc::ServerContext* context, const ObjectRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.AddLink(session, UuidFrom(request->uuid()), UuidFrom(request->folder()),
                                           request->name(), error);
                 });
}

grpc::Status EngineService::DescribeRqlTable(grpc::ServerContext* context, const ObjectRequest* request,
                                             DescribeTableReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::CatalogueTable table;
                     if (!engine.DescribeRqlTable(session, UuidFrom(request->uuid()), table, error))
                         return false;
                     ToProto(table, *reply->mutable_table());
                     return true;
                 });
}

} // namespace kez::rpc
