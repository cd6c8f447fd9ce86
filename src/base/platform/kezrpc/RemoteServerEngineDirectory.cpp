#include "base/platform/kezrpc/RemoteServerEngine.h"

#include <openssl/crypto.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The directory's shared messages:
//   Int32Request.value  the user's, group's (its 32 bits), keyword's or object type's id;
//   TextRequest.text    the user's or keyword's name, or the keyword pattern;
//   Int32Reply.value    the id AddUser, AddGroup (its 32 bits) or AddKeyword gave;
//   GroupRequest        the group, and for AddGroup new_id as AddGroup's newId.

namespace kez::rpc {

namespace {

// Wipes a request's copy of a password once it is sent.
void Wipe(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

template <class Record, class Message>
std::vector<Record> RecordsFrom(const google::protobuf::RepeatedPtrField<Message>& messages)
{
    std::vector<Record> records;
    records.reserve(static_cast<std::size_t>(messages.size()));
    for (const Message& message : messages)
        FromProto(message, records.emplace_back());
    return records;
}

template <class Record, class Message> Record RecordFrom(const Message& message)
{
    Record record;
    FromProto(message, record);
    return record;
}

} // namespace

// Users ---------------------------------------------------------------------------------------

bool RemoteServerEngine::GetUsers(SessionId session, std::vector<UserRecord>& users, DBERROR& error)
{
    SessionRequest request;
    UsersReply reply;
    if (!Call(&Engine::Stub::GetUsers, session, request, reply, error))
        return false;
    users = RecordsFrom<UserRecord>(reply.users());
    return true;
}

bool RemoteServerEngine::GetUser(SessionId session, int id, UserRecord& user, DBERROR& error)
{
    Int32Request request;
    request.set_value(id);
    UserReply reply;
    if (!Call(&Engine::Stub::GetUser, session, request, reply, error))
        return false;
    user = RecordFrom<UserRecord>(reply.user());
    return true;
}

bool RemoteServerEngine::FindUser(SessionId session, const std::string& name, UserRecord& user, DBERROR& error)
{
    TextRequest request;
    request.set_text(name);
    UserReply reply;
    if (!Call(&Engine::Stub::FindUser, session, request, reply, error))
        return false;
    user = RecordFrom<UserRecord>(reply.user());
    return true;
}

bool RemoteServerEngine::AddUser(SessionId session, const UserRecord& user, const std::string& password, int& newId,
                                 DBERROR& error)
{
    AddUserRequest request;
    ToProto(user, *request.mutable_user());
    request.set_password(password);
    request.set_new_id(newId);
    Int32Reply reply;
    const bool ok = Call(&Engine::Stub::AddUser, session, request, reply, error);
    Wipe(*request.mutable_password());
    if (!ok)
        return false;
    newId = reply.value();
    return true;
}

bool RemoteServerEngine::UpdateUser(SessionId session, const UserRecord& user, const std::string* password,
                                    DBERROR& error)
{
    UpdateUserRequest request;
    ToProto(user, *request.mutable_user());
    if (password != nullptr) {
        request.set_set_password(true);
        request.set_password(*password);
    }
    ResultReply reply;
    const bool ok = Call(&Engine::Stub::UpdateUser, session, request, reply, error);
    Wipe(*request.mutable_password());
    return ok;
}

bool RemoteServerEngine::DeleteUser(SessionId session, int id, DBERROR& error)
{
    Int32Request request;
    request.set_value(id);
    ResultReply reply;
    return Call(&Engine::Stub::DeleteUser, session, request, reply, error);
}

bool RemoteServerEngine::SetUserPassword(SessionId session, int id, const std::string& newPassword,
                                         const std::string& currentPassword, DBERROR& error)
{
    SetUserPasswordRequest request;
    request.set_id(id);
    request.set_new_password(newPassword);
    request.set_current_password(currentPassword);
    ResultReply reply;
    const bool ok = Call(&Engine::Stub::SetUserPassword, session, request, reply, error);
    Wipe(*request.mutable_new_password());
    Wipe(*request.mutable_current_password());
    return ok;
}

bool RemoteServerEngine::ReadUserPassword(SessionId session, int id, std::string& password, DBERROR& error)
{
    Int32Request request;
    request.set_value(id);
    TextReply reply;
    if (!Call(&Engine::Stub::ReadUserPassword, session, request, reply, error))
        return false;
    password = std::move(*reply.mutable_text());
    return true;
}

// Groups --------------------------------------------------------------------------------------

bool RemoteServerEngine::GetGroups(SessionId session, std::vector<GroupRecord>& groups, DBERROR& error)
{
    SessionRequest request;
    GroupsReply reply;
    if (!Call(&Engine::Stub::GetGroups, session, request, reply, error))
        return false;
    groups = RecordsFrom<GroupRecord>(reply.groups());
    return true;
}

bool RemoteServerEngine::GetGroup(SessionId session, unsigned id, GroupRecord& group, DBERROR& error)
{
    Int32Request request;
    request.set_value(static_cast<std::int32_t>(id));
    GroupReply reply;
    if (!Call(&Engine::Stub::GetGroup, session, request, reply, error))
        return false;
    group = RecordFrom<GroupRecord>(reply.group());
    return true;
}

bool RemoteServerEngine::AddGroup(SessionId session, const GroupRecord& group, unsigned& newId, DBERROR& error)
{
    GroupRequest request;
    ToProto(group, *request.mutable_group());
    request.set_new_id(newId);
    Int32Reply reply;
    if (!Call(&Engine::Stub::AddGroup, session, request, reply, error))
        return false;
    newId = static_cast<unsigned>(reply.value());
    return true;
}

bool RemoteServerEngine::UpdateGroup(SessionId session, const GroupRecord& group, DBERROR& error)
{
    GroupRequest request;
    ToProto(group, *request.mutable_group());
    ResultReply reply;
    return Call(&Engine::Stub::UpdateGroup, session, request, reply, error);
}

bool RemoteServerEngine::DeleteGroup(SessionId session, unsigned id, DBERROR& error)
{
    Int32Request request;
    request.set_value(static_cast<std::int32_t>(id));
    ResultReply reply;
    return Call(&Engine::Stub::DeleteGroup, session, request, reply, error);
}

// Keywords ------------------------------------------------------------------------------------

bool RemoteServerEngine::GetKeywords(SessionId session, const std::string& pattern,
                                     std::vector<KeywordRecord>& keywords, DBERROR& error)
{
    TextRequest request;
    request.set_text(pattern);
    KeywordsReply reply;
    if (!Call(&Engine::Stub::GetKeywords, session, request, reply, error))
        return false;
    keywords = RecordsFrom<KeywordRecord>(reply.keywords());
    return true;
}

bool RemoteServerEngine::GetKeyword(SessionId session, std::int16_t id, KeywordRecord& keyword, DBERROR& error)
{
    Int32Request request;
    request.set_value(id);
    KeywordReply reply;
    if (!Call(&Engine::Stub::GetKeyword, session, request, reply, error))
        return false;
    keyword = RecordFrom<KeywordRecord>(reply.keyword());
    return true;
}

bool RemoteServerEngine::GetObjectKeywords(SessionId session, const CUUID& uuid, std::vector<KeywordRecord>& keywords,
                                           DBERROR& error)
{
    ObjectRequest request;
    request.set_uuid(ToBytes(uuid));
    KeywordsReply reply;
    if (!Call(&Engine::Stub::GetObjectKeywords, session, request, reply, error))
        return false;
    keywords = RecordsFrom<KeywordRecord>(reply.keywords());
    return true;
}

bool RemoteServerEngine::FindKeyword(SessionId session, const std::string& name, KeywordRecord& keyword, DBERROR& error)
{
    TextRequest request;
    request.set_text(name);
    KeywordReply reply;
    if (!Call(&Engine::Stub::FindKeyword, session, request, reply, error))
        return false;
    keyword = RecordFrom<KeywordRecord>(reply.keyword());
    return true;
}

bool RemoteServerEngine::AddKeyword(SessionId session, const std::string& name, std::int16_t& newId, DBERROR& error)
{
    TextRequest request;
    request.set_text(name);
    Int32Reply reply;
    if (!Call(&Engine::Stub::AddKeyword, session, request, reply, error))
        return false;
    newId = static_cast<std::int16_t>(reply.value());
    return true;
}

bool RemoteServerEngine::RenameKeyword(SessionId session, std::int16_t id, const std::string& name, DBERROR& error)
{
    KeywordRequest request;
    request.set_id(id);
    request.set_name(name);
    ResultReply reply;
    return Call(&Engine::Stub::RenameKeyword, session, request, reply, error);
}

bool RemoteServerEngine::DeleteKeyword(SessionId session, std::int16_t id, DBERROR& error)
{
    Int32Request request;
    request.set_value(id);
    ResultReply reply;
    return Call(&Engine::Stub::DeleteKeyword, session, request, reply, error);
}

// Object types --------------------------------------------------------------------------------

bool RemoteServerEngine::GetObjectTypes(SessionId session, std::vector<ObjectTypeRecord>& types, DBERROR& error)
{
    SessionRequest request;
    ObjectTypesReply reply;
    if (!Call(&Engine::Stub::GetObjectTypes, session, request, reply, error))
        return false;
    types = RecordsFrom<ObjectTypeRecord>(reply.types());
    return true;
}

bool RemoteServerEngine::WriteObjectType(SessionId session, const ObjectTypeRecord& type, DBERROR& error)
{
    ObjectTypeRequest request;
    ToProto(type, *request.mutable_type());
    ResultReply reply;
    return Call(&Engine::Stub::WriteObjectType, session, request, reply, error);
}

bool RemoteServerEngine::DeleteObjectType(SessionId session, int id, DBERROR& error)
{
    Int32Request request;
    request.set_value(id);
    ResultReply reply;
    return Call(&Engine::Stub::DeleteObjectType, session, request, reply, error);
}

} // namespace kez::rpc
