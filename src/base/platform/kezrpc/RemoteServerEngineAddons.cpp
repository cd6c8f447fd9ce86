/*
 * Carries the engine's add-on calls to the server, one request and one reply at a time. Every
 * method here builds its protobuf request without a session and hands it to Call, which puts in
 * the session's handle, refuses a request that is too large, and turns a transport error or the
 * reply's result into the false and the error the caller sees. Results are copied out of the reply
 * only after Call has answered true. Nothing is kept between calls.
 */
#include "base/platform/kezrpc/RemoteServerEngine.h"

namespace kez::rpc {

bool RemoteServerEngine::GetAddons(SessionId session, const CUUID& object, std::string& addonsXml, DBERROR& error)
{
    addonsXml.clear();
    ObjectRequest request;
    request.set_uuid(ToBytes(object));
    TextReply reply;
    if (!Call(&Engine::Stub::GetAddons, session, request, reply, error))
        return false;
    addonsXml = reply.text();
    return true;
}

bool RemoteServerEngine::UpdateAddons(SessionId session, const CUUID& object, const std::string& addonsXml,
                                      DBERROR& error)
{
    AddonsRequest request;
    request.set_object(ToBytes(object));
    request.set_xml(addonsXml);
    ResultReply reply;
    return Call(&Engine::Stub::UpdateAddons, session, request, reply, error);
}

// stored is the text of the server's reply, not a copy of templateXml made here. It keeps its old
// value when the call fails, whereas GetAddons empties its output first.
bool RemoteServerEngine::AddAddonTemplate(SessionId session, const std::string& templateXml, std::string& stored,
                                          DBERROR& error)
{
    TextRequest request;
    request.set_text(templateXml);
    TextReply reply;
    if (!Call(&Engine::Stub::AddAddonTemplate, session, request, reply, error))
        return false;
    stored = reply.text();
    return true;
}

bool RemoteServerEngine::UpdateAddonTemplate(SessionId session, const std::string& templateXml, DBERROR& error)
{
    TextRequest request;
    request.set_text(templateXml);
    ResultReply reply;
    return Call(&Engine::Stub::UpdateAddonTemplate, session, request, reply, error);
}

bool RemoteServerEngine::RemoveAddonTemplate(SessionId session, const CUUID& id, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(id));
    ResultReply reply;
    return Call(&Engine::Stub::RemoveAddonTemplate, session, request, reply, error);
}

bool RemoteServerEngine::UpdateAddonGroups(SessionId session, const std::vector<CVQZTemplateGroup>& groups,
                                           DBERROR& error)
{
    AddonGroupsRequest request;
    // add_groups returns a message the request owns, so filling it through the pointer is enough.
    // An empty list still makes the call, with no groups in it.
    for (const CVQZTemplateGroup& group : groups) {
        AddonGroup* added = request.add_groups();
        added->set_id(ToBytes(group.GetID()));
        added->set_name(group.GetName());
        added->set_sort_id(group.GetSortID());
        added->set_parent(ToBytes(group.GetParentID()));
    }
    ResultReply reply;
    return Call(&Engine::Stub::UpdateAddonGroups, session, request, reply, error);
}

bool RemoteServerEngine::GetAddonAssignments(SessionId session, const CUUID& templateId, std::uint32_t& count,
                                             std::vector<CUUID>* objects, DBERROR& error)
{
    count = 0;
    if (objects != nullptr)
        objects->clear();
    AddonAssignmentsRequest request;
    request.set_template_id(ToBytes(templateId));
    // A null objects asks for the count alone; count has its own field in the reply and is not
    // derived from the list's length.
    request.set_with_objects(objects != nullptr);
    AddonAssignmentsReply reply;
    if (!Call(&Engine::Stub::GetAddonAssignments, session, request, reply, error))
        return false;
    count = reply.count();
    if (objects != nullptr) {
        objects->reserve(static_cast<std::size_t>(reply.objects_size()));
        for (const std::string& object : reply.objects())
            objects->push_back(UuidFrom(object));
    }
    return true;
}

} // namespace kez::rpc
