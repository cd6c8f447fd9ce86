#include "base/platform/kezrpc/EngineService.h"

#include "base/platform/engineapi/EngineError.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kez::rpc {

namespace {

// A keyword id travels as int32; one outside int16 breaks the protocol.
bool IsKeywordId(std::int32_t value)
{
    return std::in_range<std::int16_t>(value);
}

grpc::Status BadKeywordId()
{
    return {grpc::StatusCode::INVALID_ARGUMENT, "a keyword id has 16 bits"};
}

// Group ids are unsigned; they travel as their 32 bits in an int32.
unsigned GroupId(std::int32_t value)
{
    return static_cast<unsigned>(value);
}

template <class Record, class Message>
void AddAll(const std::vector<Record>& records, google::protobuf::RepeatedPtrField<Message>& out)
{
    out.Reserve(static_cast<int>(records.size()));
    for (const Record& record : records)
        ToProto(record, *out.Add());
}

} // namespace

// Users ---------------------------------------------------------------------------------------

grpc::Status EngineService::GetUsers(grpc::ServerContext* context, const SessionRequest* request, UsersReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::UserRecord> users;
                     if (!engine.GetUsers(session, users, error))
                         return false;
                     AddAll(users, *reply->mutable_users());
                     return true;
                 });
}

grpc::Status EngineService::GetUser(grpc::ServerContext* context, const Int32Request* request, UserReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::UserRecord user;
                     if (!engine.GetUser(session, request->value(), user, error))
                         return false;
                     ToProto(user, *reply->mutable_user());
                     return true;
                 });
}

grpc::Status EngineService::FindUser(grpc::ServerContext* context, const TextRequest* request, UserReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::UserRecord user;
                     if (!engine.FindUser(session, request->text(), user, error))
                         return false;
                     ToProto(user, *reply->mutable_user());
                     return true;
                 });
}

grpc::Status EngineService::AddUser(grpc::ServerContext* context, const AddUserRequest* request, Int32Reply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::UserRecord user;
                     FromProto(request->user(), user);
                     int newId = request->new_id();
                     if (!engine.AddUser(session, user, request->password(), newId, error))
                         return false;
                     reply->set_value(newId);
                     return true;
                 });
}

grpc::Status EngineService::UpdateUser(grpc::ServerContext* context, const UpdateUserRequest* request,
                                       ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::UserRecord user;
                     FromProto(request->user(), user);
                     // Without set_password the password stays as it is.
                     const std::string* password = request->set_password() ? &request->password() : nullptr;
                     return engine.UpdateUser(session, user, password, error);
                 });
}

grpc::Status EngineService::DeleteUser(grpc::ServerContext* context, const Int32Request* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.DeleteUser(session, request->value(), error);
                 });
}

grpc::Status EngineService::SetUserPassword(grpc::ServerContext* context, const SetUserPasswordRequest* request,
                                            ResultReply* reply)
{
    // The current password is checked as a login's is, and guessed as well: throttled alike.
    const std::string address = PeerAddress(context->peer());
    DBERROR refusal;
    if (!BeginLoginAttempt(address, engine::EngineError::errCantSetUserPassWord, refusal)) {
        SetResult(false, refusal, *reply->mutable_result());
        return grpc::Status::OK;
    }
    DBERROR failure;
    const grpc::Status status = Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            const bool ok = engine.SetUserPassword(session, request->id(), request->new_password(),
                                                   request->current_password(), error);
            failure = error;
            return ok;
        });
    EndLoginAttempt(address, !reply->result().ok() &&
                                 failure.GetCode() == engine::EngineError::errCantSetUserPassWord &&
                                 failure.GetDetail() == engine::EngineError::PasswordChangeWrongCurrent());
    return status;
}

grpc::Status EngineService::ReadUserPassword(grpc::ServerContext* context, const Int32Request* request,
                                             TextReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::string password;
                     if (!engine.ReadUserPassword(session, request->value(), password, error))
                         return false;
                     reply->set_text(std::move(password));
                     return true;
                 });
}

// Groups --------------------------------------------------------------------------------------

grpc::Status EngineService::GetGroups(grpc::ServerContext* context, const SessionRequest* request, GroupsReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::GroupRecord> groups;
                     if (!engine.GetGroups(session, groups, error))
                         return false;
                     AddAll(groups, *reply->mutable_groups());
                     return true;
                 });
}

grpc::Status EngineService::GetGroup(grpc::ServerContext* context, const Int32Request* request, GroupReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::GroupRecord group;
                     if (!engine.GetGroup(session, GroupId(request->value()), group, error))
                         return false;
                     ToProto(group, *reply->mutable_group());
                     return true;
                 });
}

grpc::Status EngineService::AddGroup(grpc::ServerContext* context, const GroupRequest* request, Int32Reply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::GroupRecord group;
                     FromProto(request->group(), group);
                     unsigned newId = request->new_id();
                     if (!engine.AddGroup(session, group, newId, error))
                         return false;
                     reply->set_value(static_cast<std::int32_t>(newId));
                     return true;
                 });
}

grpc::Status EngineService::UpdateGroup(grpc::ServerContext* context, const GroupRequest* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::GroupRecord group;
                     FromProto(request->group(), group);
                     return engine.UpdateGroup(session, group, error);
                 });
}

grpc::Status EngineService::DeleteGroup(grpc::ServerContext* context, const Int32Request* request, ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.DeleteGroup(session, GroupId(request->value()), error);
                 });
}

// Keywords ------------------------------------------------------------------------------------

grpc::Status EngineService::GetKeywords(grpc::ServerContext* context, const TextRequest* request, KeywordsReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::KeywordRecord> keywords;
                     if (!engine.GetKeywords(session, request->text(), keywords, error))
                         return false;
                     AddAll(keywords, *reply->mutable_keywords());
                     return true;
                 });
}

grpc::Status EngineService::GetKeyword(grpc::ServerContext* context, const Int32Request* request, KeywordReply* reply)
{
    if (!IsKeywordId(request->value()))
        return BadKeywordId();
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::KeywordRecord keyword;
                     if (!engine.GetKeyword(session, static_cast<std::int16_t>(request->value()), keyword, error))
                         return false;
                     ToProto(keyword, *reply->mutable_keyword());
                     return true;
                 });
}

grpc::Status EngineService::GetObjectKeywords(grpc::ServerContext* context, const ObjectRequest* request,
                                              KeywordsReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::KeywordRecord> keywords;
                     if (!engine.GetObjectKeywords(session, UuidFrom(request->uuid()), keywords, error))
                         return false;
                     AddAll(keywords, *reply->mutable_keywords());
                     return true;
                 });
}

grpc::Status EngineService::FindKeyword(grpc::ServerContext* context, const TextRequest* request, KeywordReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::KeywordRecord keyword;
                     if (!engine.FindKeyword(session, request->text(), keyword, error))
                         return false;
                     ToProto(keyword, *reply->mutable_keyword());
                     return true;
                 });
}

grpc::Status EngineService::AddKeyword(grpc::ServerContext* context, const TextRequest* request, Int32Reply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::int16_t newId = 0;
                     if (!engine.AddKeyword(session, request->text(), newId, error))
                         return false;
                     reply->set_value(newId);
                     return true;
                 });
}

grpc::Status EngineService::RenameKeyword(grpc::ServerContext* context, const KeywordRequest* request,
                                          ResultReply* reply)
{
    if (!IsKeywordId(request->id()))
        return BadKeywordId();
    return Unary(
        *context, *request, *reply, [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
            return engine.RenameKeyword(session, static_cast<std::int16_t>(request->id()), request->name(), error);
        });
}

grpc::Status EngineService::DeleteKeyword(grpc::ServerContext* context, const Int32Request* request, ResultReply* reply)
{
    if (!IsKeywordId(request->value()))
        return BadKeywordId();
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.DeleteKeyword(session, static_cast<std::int16_t>(request->value()), error);
                 });
}

// Object types --------------------------------------------------------------------------------

grpc::Status EngineService::GetObjectTypes(grpc::ServerContext* context, const SessionRequest* request,
                                           ObjectTypesReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     std::vector<engine::ObjectTypeRecord> types;
                     if (!engine.GetObjectTypes(session, types, error))
                         return false;
                     AddAll(types, *reply->mutable_types());
                     return true;
                 });
}

grpc::Status EngineService::WriteObjectType(grpc::ServerContext* context, const ObjectTypeRequest* request,
                                            ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     engine::ObjectTypeRecord type;
                     FromProto(request->type(), type);
                     return engine.WriteObjectType(session, type, error);
                 });
}

grpc::Status EngineService::DeleteObjectType(grpc::ServerContext* context, const Int32Request* request,
                                             ResultReply* reply)
{
    return Unary(*context, *request, *reply,
                 [&](engine::IServerEngine& engine, engine::SessionId session, DBERROR& error) {
                     return engine.DeleteObjectType(session, request->value(), error);
                 });
}

} // namespace kez::rpc
