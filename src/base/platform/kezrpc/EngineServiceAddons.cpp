#include "base/platform/kezrpc/EngineService.h"

namespace kez::rpc {

// The engine reads the documents itself: the service passes them on as they came.

grpc::Status EngineService::GetAddons(grpc::ServerContext* context, const ObjectRequest* request, TextReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::string xml;
                     if (!engine.GetAddons(session, UuidFrom(request->uuid()), xml, error))
                         return false;
                     reply->set_text(std::move(xml));
                     return true;
                 });
}

grpc::Status EngineService::UpdateAddons(grpc::ServerContext* context, const AddonsRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.UpdateAddons(session, UuidFrom(request->object()), request->xml(), error);
                 });
}

grpc::Status EngineService::AddAddonTemplate(grpc::ServerContext* context, const TextRequest* request, TextReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::string stored;
                     if (!engine.AddAddonTemplate(session, request->text(), stored, error))
                         return false;
                     reply->set_text(std::move(stored));
                     return true;
                 });
}

grpc::Status EngineService::UpdateAddonTemplate(grpc::ServerContext* context, const TextRequest* request,
                                                ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.UpdateAddonTemplate(session, request->text(), error);
                 });
}

grpc::Status EngineService::RemoveAddonTemplate(grpc::ServerContext* context, const ObjectRequest* request,
                                                ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.RemoveAddonTemplate(session, UuidFrom(request->uuid()), error);
                 });
}

grpc::Status EngineService::UpdateAddonGroups(grpc::ServerContext* context, const AddonGroupsRequest* request,
                                              ResultReply* reply)
{
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            std::vector<CVQZTemplateGroup> groups;
            groups.reserve(static_cast<std::size_t>(request->groups_size()));
            for (const AddonGroup& group : request->groups())
                groups.emplace_back(UuidFrom(group.id()), group.name(), group.sort_id(), UuidFrom(group.parent()));
            return engine.UpdateAddonGroups(session, groups, error);
        });
}

grpc::Status EngineService::GetAddonAssignments(grpc::ServerContext* context, const AddonAssignmentsRequest* request,
                                                AddonAssignmentsReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::uint32_t count = 0;
                     std::vector<CUUID> objects;
                     if (!engine.GetAddonAssignments(session, UuidFrom(request->template_id()), count,
                                                     request->with_objects() ? &objects : nullptr, error))
                         return false;
                     reply->set_count(count);
                     for (const CUUID& object : objects)
                         reply->add_objects(ToBytes(object));
                     return true;
                 });
}

} // namespace kez::rpc
