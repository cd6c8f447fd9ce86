#include "base/platform/kezrpc/RemoteServerEngine.h"

#include "base/platform/engineapi/EngineError.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The file pool's shared messages:
//   ObjectRequest    uuid: the object the call is about (DescribeRqlTable: the table or column;
//                    AddContainer: the UUID to keep, empty for a new one);
//                    folder: the container that lists it or is looked into (FindChild's,
//                    AddContainer's and HasSubContainer's parent, CountFiles' folder, MoveFile's
//                    source); target: where it goes (MoveContainer, MoveFile), or ReplaceFile's
//                    file overwritten; name: the name, or ResolvePath's path; value: FindChild's
//                    and ResolvePath's mask, AddContainer's type, CountFiles' typeFilter,
//                    SetRights' rights, SetOwner's owner, SetDate's kind; value64: SetDate's date.
//   UuidListRequest  uuid: the object; values: SetObjectKeywords' keywords; uuids: SetReferences'
//                    references.
//   UuidReply        uuid: the object found, made or copied, or GetParent's parent; found:
//                    FindChild's and ResolvePath's found.

namespace kez::rpc {

bool RemoteServerEngine::GetObject(SessionId session, const CUUID& uuid, const CUUID& folder, ObjectRecord& object,
                                   DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_folder(ToBytes(folder));
    ObjectReply reply;
    if (!Call(&Engine::Stub::GetObject, session, request, reply, error))
        return false;
    ObjectRecord received;
    FromProto(reply.object(), received);
    object = std::move(received);
    return true;
}

bool RemoteServerEngine::GetPath(SessionId session, const CUUID& uuid, std::string& path, DBERROR& error)
{
    path.clear();
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    TextReply reply;
    if (!Call(&Engine::Stub::GetPath, session, request, reply, error))
        return false;
    path = std::move(*reply.mutable_text());
    return true;
}

bool RemoteServerEngine::FindChild(SessionId session, const CUUID& parent, const std::string& name, int mask,
                                   CUUID& uuid, bool& found, DBERROR& error)
{
    uuid.Clear();
    found = false;
    ObjectRequest request;
    request.set_folder(ToBytes(parent));
    request.set_name(name);
    request.set_value(mask);
    UuidReply reply;
    if (!Call(&Engine::Stub::FindChild, session, request, reply, error))
        return false;
    uuid = UuidFrom(reply.uuid());
    found = reply.found();
    return true;
}

bool RemoteServerEngine::ResolvePath(SessionId session, const std::string& path, int mask, CUUID& uuid, bool& found,
                                     DBERROR& error)
{
    uuid.Clear();
    found = false;
    ObjectRequest request;
    request.set_name(path);
    request.set_value(mask);
    UuidReply reply;
    if (!Call(&Engine::Stub::ResolvePath, session, request, reply, error))
        return false;
    uuid = UuidFrom(reply.uuid());
    found = reply.found();
    return true;
}

bool RemoteServerEngine::AddContainer(SessionId session, const CUUID& parent, const std::string& name,
                                      std::uint16_t type, CUUID& uuid, DBERROR& error)
{
    ObjectRequest request;
    request.set_folder(ToBytes(parent));
    request.set_name(name);
    request.set_value(type);
    UuidReply reply;
    if (!Call(&Engine::Stub::AddContainer, session, request, reply, error))
        return false;
    uuid = UuidFrom(reply.uuid());
    return true;
}

bool RemoteServerEngine::AddContainerWithUuid(SessionId session, const CUUID& parent, const std::string& name,
                                              std::uint16_t type, const CUUID& uuid, DBERROR& error)
{
    if (uuid.IsNull())
        return engine::EngineError::Fail(error, engine::EngineError::errInvalidArgument,
                                         "no UUID for the new container");
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_folder(ToBytes(parent));
    request.set_name(name);
    request.set_value(type);
    UuidReply reply;
    if (!Call(&Engine::Stub::AddContainer, session, request, reply, error))
        return false;
    // A server that knows no kept UUID makes one of its own; the container is there, as asked
    // otherwise.
    if (UuidFrom(reply.uuid()) != uuid)
        return engine::EngineError::Fail(error, engine::EngineError::errNotSupported,
                                         "the server made the folder with a UUID of its own: " +
                                             UuidFrom(reply.uuid()).ToString());
    return true;
}

bool RemoteServerEngine::AddFiles(SessionId session, const CUUID& folder, const std::vector<NewFileRecord>& files,
                                  std::vector<CUUID>& uuids, DBERROR& error)
{
    AddFilesRequest request;
    request.set_folder(ToBytes(folder));
    request.mutable_files()->Reserve(static_cast<int>(files.size()));
    for (const NewFileRecord& file : files)
        ToProto(file, *request.add_files());
    // Too many for one message: the same single transaction, uploaded in parts.
    if (request.ByteSizeLong() > RequestLimit() / 2) {
        std::size_t next = 0;
        return AddFilesFrom(
            session, folder,
            [&](NewFileRecord& record) {
                if (next == files.size())
                    return false;
                record = files[next++];
                return true;
            },
            uuids, error);
    }
    UuidsReply reply;
    if (!Call(&Engine::Stub::AddFiles, session, request, reply, error))
        return false;
    std::vector<CUUID> added;
    added.reserve(static_cast<std::size_t>(reply.uuids_size()));
    for (const std::string& bytes : reply.uuids())
        added.push_back(UuidFrom(bytes));
    uuids = std::move(added);
    return true;
}

bool RemoteServerEngine::Rename(SessionId session, const CUUID& uuid, const std::string& name, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_name(name);
    ResultReply reply;
    return Call(&Engine::Stub::Rename, session, request, reply, error);
}

bool RemoteServerEngine::RenameLink(SessionId session, const CUUID& folder, const CUUID& uuid, const std::string& name,
                                    DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_folder(ToBytes(folder));
    request.set_name(name);
    ResultReply reply;
    return Call(&Engine::Stub::RenameLink, session, request, reply, error);
}

bool RemoteServerEngine::MoveContainer(SessionId session, const CUUID& uuid, const CUUID& target, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_target(ToBytes(target));
    ResultReply reply;
    return Call(&Engine::Stub::MoveContainer, session, request, reply, error);
}

bool RemoteServerEngine::MoveFile(SessionId session, const CUUID& uuid, const CUUID& source, const CUUID& target,
                                  DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_folder(ToBytes(source));
    request.set_target(ToBytes(target));
    ResultReply reply;
    return Call(&Engine::Stub::MoveFile, session, request, reply, error);
}

bool RemoteServerEngine::GetParent(SessionId session, const CUUID& uuid, CUUID& parent, DBERROR& error)
{
    parent.Clear();
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    UuidReply reply;
    if (!Call(&Engine::Stub::GetParent, session, request, reply, error))
        return false;
    parent = UuidFrom(reply.uuid());
    return true;
}

bool RemoteServerEngine::HasSubContainer(SessionId session, const CUUID& parent, bool& has, DBERROR& error)
{
    has = false;
    ObjectRequest request;
    request.set_folder(ToBytes(parent));
    BoolReply reply;
    if (!Call(&Engine::Stub::HasSubContainer, session, request, reply, error))
        return false;
    has = reply.value();
    return true;
}

bool RemoteServerEngine::CountFiles(SessionId session, const CUUID& folder, int typeFilter, int& count, DBERROR& error)
{
    count = 0;
    ObjectRequest request;
    request.set_folder(ToBytes(folder));
    request.set_value(typeFilter);
    Int32Reply reply;
    if (!Call(&Engine::Stub::CountFiles, session, request, reply, error))
        return false;
    count = reply.value();
    return true;
}

bool RemoteServerEngine::Remove(SessionId session, const CUUID& uuid, const CUUID& folder, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_folder(ToBytes(folder));
    ResultReply reply;
    return Call(&Engine::Stub::Remove, session, request, reply, error);
}

bool RemoteServerEngine::Kill(SessionId session, const CUUID& uuid, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    ResultReply reply;
    return Call(&Engine::Stub::Kill, session, request, reply, error);
}

bool RemoteServerEngine::SetObjectKeywords(SessionId session, const CUUID& uuid,
                                           const std::vector<std::int16_t>& keywords, DBERROR& error)
{
    UuidListRequest request;
    request.set_uuid(ToBytes(uuid));
    request.mutable_values()->Reserve(static_cast<int>(keywords.size()));
    for (const std::int16_t keyword : keywords)
        request.add_values(keyword);
    ResultReply reply;
    return Call(&Engine::Stub::SetObjectKeywords, session, request, reply, error);
}

bool RemoteServerEngine::DescribeRqlTable(SessionId session, const CUUID& tableOrColumn, CatalogueTable& table,
                                          DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(tableOrColumn));
    DescribeTableReply reply;
    if (!Call(&Engine::Stub::DescribeRqlTable, session, request, reply, error))
        return false;
    CatalogueTable received;
    FromProto(reply.table(), received);
    table = std::move(received);
    return true;
}

bool RemoteServerEngine::SetReferences(SessionId session, const CUUID& uuid, const std::vector<CUUID>& references,
                                       DBERROR& error)
{
    UuidListRequest request;
    request.set_uuid(ToBytes(uuid));
    request.mutable_uuids()->Reserve(static_cast<int>(references.size()));
    for (const CUUID& reference : references)
        request.add_uuids(ToBytes(reference));
    ResultReply reply;
    return Call(&Engine::Stub::SetReferences, session, request, reply, error);
}

bool RemoteServerEngine::SetHold(SessionId session, const CUUID& file, EHold kind, bool take, DBERROR& error)
{
    HoldRequest request;
    request.set_file(ToBytes(file));
    request.set_check_out(kind == EHold::checkOut);
    request.set_take(take);
    ResultReply reply;
    return Call(&Engine::Stub::SetHold, session, request, reply, error);
}

bool RemoteServerEngine::Duplicate(SessionId session, const CUUID& source, const CUUID& uuid, const CUUID& target,
                                   const std::string& name, CUUID& copy, DBERROR& error)
{
    copy.Clear();
    DuplicateRequest request;
    request.set_source(ToBytes(source));
    request.set_uuid(ToBytes(uuid));
    request.set_target(ToBytes(target));
    request.set_name(name);
    UuidReply reply;
    if (!Call(&Engine::Stub::Duplicate, session, request, reply, error))
        return false;
    copy = UuidFrom(reply.uuid());
    return true;
}

bool RemoteServerEngine::ReplaceReference(SessionId session, const CUUID& file, const CUUID& replacement,
                                          const CUUID& original, DBERROR& error)
{
    ReplaceReferenceRequest request;
    request.set_file(ToBytes(file));
    request.set_replacement(ToBytes(replacement));
    request.set_original(ToBytes(original));
    ResultReply reply;
    return Call(&Engine::Stub::ReplaceReference, session, request, reply, error);
}

bool RemoteServerEngine::CheckIntegrity(SessionId session, std::vector<std::string>& faults, DBERROR& error)
{
    faults.clear();
    SessionRequest request;
    LinesReply reply;
    if (!Call(&Engine::Stub::CheckIntegrity, session, request, reply, error))
        return false;
    faults.reserve(static_cast<std::size_t>(reply.lines_size()));
    for (std::string& line : *reply.mutable_lines())
        faults.push_back(std::move(line));
    return true;
}

bool RemoteServerEngine::SetRights(SessionId session, const CUUID& uuid, std::uint16_t rights, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_value(rights);
    ResultReply reply;
    return Call(&Engine::Stub::SetRights, session, request, reply, error);
}

bool RemoteServerEngine::SetOwner(SessionId session, const CUUID& uuid, int owner, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_value(owner);
    ResultReply reply;
    return Call(&Engine::Stub::SetOwner, session, request, reply, error);
}

bool RemoteServerEngine::SetDate(SessionId session, const CUUID& uuid, int kind, std::int64_t value, DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_value(kind);
    request.set_value64(value);
    ResultReply reply;
    return Call(&Engine::Stub::SetDate, session, request, reply, error);
}

bool RemoteServerEngine::AddLink(SessionId session, const CUUID& uuid, const CUUID& folder, const std::string& name,
                                 DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    request.set_folder(ToBytes(folder));
    request.set_name(name);
    ResultReply reply;
    return Call(&Engine::Stub::AddLink, session, request, reply, error);
}

} // namespace kez::rpc
