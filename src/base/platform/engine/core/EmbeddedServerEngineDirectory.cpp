#include "base/platform/engine/core/EmbeddedServerEngine.h"

#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engine/core/FilePoolRights.h"
#include "base/platform/engine/core/HexCodec.h"
#include "base/platform/engine/core/PasswordHash.h"
#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/NameRules.h"

#include <openssl/crypto.h>

#include <utility>
#include <vector>

namespace kez::engine {

namespace {
using DBERROR = CVDBConstants::DBERROR;
using EOperation = Rights::EOperation;

// Wipes a text that held a password.
void Wipe(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// What keeps the server administrable when user before becomes after (null: is deleted): the
// Administrator stays active, in the administrators' group, with its write rights, and is never
// deleted; some other active administrator remains when one stops being one. A refusal fails
// with code.
bool KeepsAdministration(const Directory& directory, ITransaction& transaction, const UserRecord& before,
                         const UserRecord* after, int code, StoreError& storeError, DBERROR& failure)
{
    constexpr int kAdministrators = static_cast<int>(GroupRecord::kAdministrators);
    if (before.id == UserRecord::kAdministrator) {
        if (after == nullptr)
            return EngineError::Fail(failure, code, "the Administrator cannot be deleted");
        if (!after->active)
            return EngineError::Fail(failure, code, "the Administrator cannot be deactivated");
        if (after->groupId != kAdministrators)
            return EngineError::Fail(failure, code, "the Administrator cannot leave the administrators' group");
        if (((after->rights ^ before.rights) & UserRecord::kWriteRights) != 0)
            return EngineError::Fail(failure, code, "the Administrator's write rights cannot be changed");
    }
    const bool was = before.active && before.groupId == kAdministrators;
    const bool stays = after != nullptr && after->active && after->groupId == kAdministrators;
    if (!was || stays)
        return true;
    std::int64_t others = 0;
    if (!directory.CountOtherActiveAdministrators(transaction, before.id, others, storeError))
        return false;
    if (others == 0)
        return EngineError::Fail(failure, code,
                                 after == nullptr ? "the last active administrator cannot be deleted"
                                                  : "the last active administrator cannot leave the administrators' "
                                                    "group or be deactivated");
    return true;
}

} // namespace

// Users ---------------------------------------------------------------------------------------

bool EmbeddedServerEngine::MakeSecrets(int id, const std::string& password, Directory::SUserSecrets& secrets,
                                       DBERROR& error) const
{
    PasswordHash hash;
    std::vector<std::uint8_t> sealed;
    if (!PasswordHash::Make(password, m_settings.passwordIterations, hash) ||
        !m_key.Seal(password, SealContext(id), sealed))
        return EngineError::Fail(error, EngineError::errCantSetUserPassWord, "cannot protect the password");
    secrets = Directory::SUserSecrets{hash.ToText(), HexCodec::Encode(sealed)};
    return true;
}

bool EmbeddedServerEngine::OpenSealed(const Directory::SUserSecrets& secrets, int id, std::string& plain) const
{
    std::vector<std::uint8_t> sealed;
    if (HexCodec::Decode(secrets.sealed, sealed) && m_key.Unseal(sealed, SealContext(id), plain))
        return true;
    Wipe(plain);
    return false;
}

bool EmbeddedServerEngine::CheckSealedCopies(ITransaction& transaction, std::vector<std::string>& faults,
                                             StoreError& storeError) const
{
    std::vector<UserRecord> users;
    if (!m_directory.ReadUsers(transaction, users, storeError))
        return false;
    for (const UserRecord& user : users) {
        std::optional<Directory::SUserSecrets> secrets;
        if (!m_directory.ReadUserSecrets(transaction, user.id, secrets, storeError))
            return false;
        std::string plain;
        const bool opens = secrets && OpenSealed(*secrets, user.id, plain);
        Wipe(plain);
        if (!opens)
            faults.push_back("sealed password copy that does not open under the server's key: user " +
                             std::to_string(user.id));
    }
    return true;
}

bool EmbeddedServerEngine::CheckPassword(ITransaction& transaction, int id, const std::string& password, bool& matches,
                                         StoreError& storeError, DBERROR& error) const
{
    std::optional<Directory::SUserSecrets> secrets;
    if (!m_directory.ReadUserSecrets(transaction, id, secrets, storeError))
        return false;
    PasswordHash hash;
    matches = secrets && !PasswordHash::IsStoredForm(password) && PasswordHash::Parse(secrets->hash, hash) &&
              hash.Verify(password);
    return true;
}

bool EmbeddedServerEngine::GetUsers(SessionId session, std::vector<UserRecord>& users, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
        return m_directory.ReadUsers(transaction, users, storeError);
    });
}

bool EmbeddedServerEngine::GetUser(SessionId session, int id, UserRecord& user, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        std::optional<UserRecord> found;
        if (!m_directory.ReadUser(transaction, id, found, storeError))
            return false;
        if (!found)
            return EngineError::Fail(failure, EngineError::errCantGetUserID, "there is no user " + std::to_string(id));
        user = *found;
        return true;
    });
}

bool EmbeddedServerEngine::FindUser(SessionId session, const std::string& name, UserRecord& user, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        std::optional<UserRecord> found;
        if (!m_directory.ReadUserByName(transaction, name, found, storeError))
            return false;
        if (!found)
            return EngineError::Fail(failure, EngineError::errCantGetUserID, "there is no user '" + name + "'");
        user = *found;
        return true;
    });
}

bool EmbeddedServerEngine::AddUser(SessionId session, const UserRecord& user, const std::string& password, int& newId,
                                   DBERROR& error)
{
    if (!NameRules::Check(user.name, NameRules::EKind::user, EngineError::errCantAddUser, error) ||
        !NameRules::Check(user.fullName, NameRules::EKind::fullName, EngineError::errCantAddUser, error) ||
        !CheckPlainPassword(password, EngineError::errCantAddUser, error))
        return false;
    if (user.id < 0 || user.id > 0xFFFF)
        return EngineError::Fail(error, EngineError::errCantAddUser, "a user id has 16 bits");
    // The hash is made before the write transaction, so other writers do not wait for it; its
    // sealed copy is bound to the id, which is known only inside.
    PasswordHash hash;
    if (!PasswordHash::Make(password, m_settings.passwordIterations, hash))
        return EngineError::Fail(error, EngineError::errCantAddUser, "cannot protect the password");
    int id = 0;
    if (!AuthorizedWrite(
            session, EOperation::writeUser, error,
            [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError,
                DBERROR& failure) {
                std::optional<GroupRecord> group;
                std::optional<UserRecord> existing;
                if (!m_directory.ReadGroup(transaction, static_cast<unsigned>(user.groupId), group, storeError) ||
                    !m_directory.ReadUserByFoldedName(transaction, user.name, existing, storeError))
                    return false;
                if (!group)
                    return EngineError::Fail(failure, EngineError::errCantAddUser,
                                             "there is no group " + std::to_string(user.groupId));
                if (existing)
                    return EngineError::Fail(failure, EngineError::errCantAddUser,
                                             "there is a user '" + existing->name + "' already");
                id = user.id;
                if (id == 0) {
                    if (!m_directory.NextUserId(transaction, id, storeError))
                        return false;
                    if (id == 0)
                        return EngineError::Fail(failure, EngineError::errCantAddUser, "no user id is free");
                } else {
                    std::optional<UserRecord> taken;
                    if (!m_directory.ReadUser(transaction, id, taken, storeError))
                        return false;
                    if (taken)
                        return EngineError::Fail(failure, EngineError::errCantAddUser,
                                                 "the user id " + std::to_string(id) + " is taken");
                }
                std::vector<std::uint8_t> sealed;
                if (!m_key.Seal(password, SealContext(id), sealed))
                    return EngineError::Fail(failure, EngineError::errCantAddUser, "cannot protect the password");
                UserRecord row = user;
                row.id = id;
                if (!m_directory.InsertUser(
                        transaction, row, Directory::SUserSecrets{hash.ToText(), HexCodec::Encode(sealed)}, storeError))
                    return false;
                notes.push_back(Notification::Changed(Notification::kUserChanged, id, Notification::kAdded, session));
                return true;
            }))
        return false;
    newId = id;
    return true;
}

bool EmbeddedServerEngine::UpdateUser(SessionId session, const UserRecord& user, const std::string* password,
                                      DBERROR& error)
{
    if (!NameRules::Check(user.name, NameRules::EKind::user, EngineError::errCantSetUserNickName, error) ||
        !NameRules::Check(user.fullName, NameRules::EKind::fullName, EngineError::errCantSetUserFullName, error) ||
        (password != nullptr && !CheckPlainPassword(*password, EngineError::errCantSetUserPassWord, error)))
        return false;
    Directory::SUserSecrets secrets;
    if (password != nullptr && !MakeSecrets(user.id, *password, secrets, error))
        return false;
    return AuthorizedWrite(
        session, EOperation::writeUser, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            std::optional<UserRecord> existing;
            std::optional<UserRecord> sameName;
            std::optional<GroupRecord> group;
            if (!m_directory.ReadUser(transaction, user.id, existing, storeError) ||
                !m_directory.ReadUserByFoldedName(transaction, user.name, sameName, storeError) ||
                !m_directory.ReadGroup(transaction, static_cast<unsigned>(user.groupId), group, storeError))
                return false;
            if (!existing)
                return EngineError::Fail(failure, EngineError::errCantGetUserID,
                                         "there is no user " + std::to_string(user.id),
                                         EngineError::UserToUpdateMissing());
            if (sameName && sameName->id != user.id)
                return EngineError::Fail(failure, EngineError::errCantSetUserNickName,
                                         "there is a user '" + sameName->name + "' already");
            if (!group)
                return EngineError::Fail(failure, EngineError::errCantSetUserNickName,
                                         "there is no group " + std::to_string(user.groupId));
            if (!KeepsAdministration(m_directory, transaction, *existing, &user, EngineError::errAccessDenied,
                                     storeError, failure))
                return false;
            bool found = false;
            if (!m_directory.UpdateUser(transaction, user, found, storeError) ||
                (password != nullptr && !m_directory.UpdateUserSecrets(transaction, user.id, secrets, storeError)))
                return false;
            notes.push_back(
                Notification::Changed(Notification::kUserChanged, user.id, Notification::kModified, session));
            return true;
        });
}

bool EmbeddedServerEngine::DeleteUser(SessionId session, int id, DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::writeUser, error,
        [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes, StoreError& storeError,
            DBERROR& failure) {
            std::optional<UserRecord> existing;
            if (!m_directory.ReadUser(transaction, id, existing, storeError))
                return false;
            if (!existing)
                return EngineError::Fail(failure, EngineError::errCantDeleteUser,
                                         "there is no user " + std::to_string(id));
            if (!KeepsAdministration(m_directory, transaction, *existing, nullptr, EngineError::errCantDeleteUser,
                                     storeError, failure))
                return false;
            if (id == caller.userId)
                return EngineError::Fail(failure, EngineError::errCantDeleteUser,
                                         "a user cannot delete the account they are logged in with");
            // Objects without their owner would be left to nobody: they go to another owner first.
            std::int64_t owned = 0;
            bool counted = false;
            if (!m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_objects WHERE owner = ?1",
                               {StoreValue::Int64(id)}, owned, counted, storeError))
                return false;
            if (owned > 0)
                return EngineError::Fail(failure, EngineError::errCantDeleteUser,
                                         "the user '" + existing->name + "' owns " + std::to_string(owned) +
                                             (owned == 1 ? " object" : " objects") +
                                             ": give them to another owner first",
                                         EngineError::UserOwnsObjects());
            bool found = false;
            if (!m_directory.DeleteUser(transaction, id, found, storeError))
                return false;
            notes.push_back(Notification::Changed(Notification::kUserChanged, id, Notification::kDeleted, session));
            // A user who is gone holds nothing: the files become free for everyone again.
            std::vector<std::pair<CUUID, int>> released;
            std::unique_ptr<IStatement> held = m_sql.Query(
                transaction,
                "SELECT uuid, (CASE WHEN locked_by = ?1 THEN 1 ELSE 0 END) + (CASE WHEN checked_out_by = ?1 THEN 2 "
                "ELSE 0 END) FROM engine_objects WHERE locked_by = ?1 OR checked_out_by = ?1",
                {StoreValue::Int64(id)}, storeError);
            if (!held || !held->ForEachRow(storeError, [&](const IStatement& row) {
                    released.emplace_back(EngineSql::Uuid(row, 0), static_cast<int>(EngineSql::Int(row, 1)));
                    return true;
                }))
                return false;
            held.reset();
            if (!m_sql.Run(transaction, "UPDATE engine_objects SET locked_by = 0 WHERE locked_by = ?1",
                           {StoreValue::Int64(id)}, storeError) ||
                !m_sql.Run(transaction, "UPDATE engine_objects SET checked_out_by = 0 WHERE checked_out_by = ?1",
                           {StoreValue::Int64(id)}, storeError))
                return false;
            for (const auto& [uuid, holds] : released) {
                if ((holds & 1) != 0)
                    notes.push_back(Notification::Update(Notification::kFileUnlocked, uuid, CUUID(), CUUID(), session));
                if ((holds & 2) != 0)
                    notes.push_back(
                        Notification::Update(Notification::kFileCheckedIn, uuid, CUUID(), CUUID(), session));
            }
            return true;
        });
}

bool EmbeddedServerEngine::SetUserPassword(SessionId session, int id, const std::string& newPassword,
                                           const std::string& currentPassword, DBERROR& error)
{
    if (!CheckPlainPassword(newPassword, EngineError::errCantSetUserPassWord, error))
        return false;
    Directory::SUserSecrets secrets;
    if (!MakeSecrets(id, newPassword, secrets, error))
        return false;
    const auto operation = [id](const Rights::Caller& caller) {
        return caller.loggedIn && caller.userId == id ? EOperation::changeOwnPassword : EOperation::writeUser;
    };
    return AuthorizedWrite(
        session, operation, error,
        [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes, StoreError& storeError,
            DBERROR& failure) {
            std::optional<UserRecord> target;
            if (!m_directory.ReadUser(transaction, id, target, storeError))
                return false;
            if (!target)
                return EngineError::Fail(failure, EngineError::errCantSetUserPassWord,
                                         "there is no user " + std::to_string(id));
            // An administrator sets another user's password without knowing it; the own
            // password, an administrator's too, needs the current one.
            const bool reset = caller.userId != id && Rights::IsAllowed(EOperation::writeUser, caller);
            bool matches = reset;
            if (!reset && !CheckPassword(transaction, id, currentPassword, matches, storeError, failure))
                return false;
            if (!matches)
                return EngineError::Fail(failure, EngineError::errCantSetUserPassWord,
                                         "the current password is not the user's password",
                                         EngineError::PasswordChangeWrongCurrent());
            if (!m_directory.UpdateUserSecrets(transaction, id, secrets, storeError))
                return false;
            notes.push_back(Notification::Changed(Notification::kUserChanged, id, Notification::kModified, session));
            return true;
        });
}

bool EmbeddedServerEngine::ReadUserPassword(SessionId session, int id, std::string& password, DBERROR& error)
{
    if (!CheckActive(session, error))
        return false;
    std::optional<Directory::SUserSecrets> secrets;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
            Rights::Caller caller;
            if (!Authorize(transaction, session, EOperation::readCredential, caller, storeError, failure))
                return false;
            if (!m_directory.ReadUserSecrets(transaction, id, secrets, storeError))
                return false;
            if (!secrets)
                return EngineError::Fail(failure, EngineError::errCantGetUserPassWord,
                                         "there is no user " + std::to_string(id));
            return true;
        }))
        return false;
    std::string plain;
    if (!OpenSealed(*secrets, id, plain))
        return EngineError::Fail(error, EngineError::errCantGetUserPassWord, "the stored password does not open");
    password = std::move(plain);
    return true;
}

// Groups --------------------------------------------------------------------------------------

bool EmbeddedServerEngine::GetGroups(SessionId session, std::vector<GroupRecord>& groups, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
        return m_directory.ReadGroups(transaction, groups, storeError);
    });
}

bool EmbeddedServerEngine::GetGroup(SessionId session, unsigned id, GroupRecord& group, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        std::optional<GroupRecord> found;
        if (!m_directory.ReadGroup(transaction, id, found, storeError))
            return false;
        if (!found)
            return EngineError::Fail(failure, EngineError::errCantGetGroupID,
                                     "there is no group " + std::to_string(id));
        group = *found;
        return true;
    });
}

bool EmbeddedServerEngine::AddGroup(SessionId session, const GroupRecord& group, unsigned& newId, DBERROR& error)
{
    if (!NameRules::Check(group.name, NameRules::EKind::group, EngineError::errCantAddGroup, error))
        return false;
    unsigned id = 0;
    if (!AuthorizedWrite(session, EOperation::writeGroup, error,
                         [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError,
                             DBERROR& failure) {
                             std::vector<GroupRecord> groups;
                             if (!m_directory.ReadGroups(transaction, groups, storeError))
                                 return false;
                             for (const GroupRecord& existing : groups) {
                                 if (NameRules::IsSameName(existing.name, group.name))
                                     return EngineError::Fail(failure, EngineError::errCantAddGroup,
                                                              "there is a group '" + existing.name + "' already");
                                 if (group.id != 0 && existing.id == group.id)
                                     return EngineError::Fail(failure, EngineError::errCantAddGroup,
                                                              "the group id " + std::to_string(group.id) + " is taken");
                             }
                             id = group.id;
                             if (id == 0) {
                                 if (!m_directory.NextGroupId(transaction, id, storeError))
                                     return false;
                                 if (id == 0)
                                     return EngineError::Fail(failure, EngineError::errCantAddGroup,
                                                              "no group id is free");
                             }
                             GroupRecord row = group;
                             row.id = id;
                             if (!m_directory.InsertGroup(transaction, row, storeError))
                                 return false;
                             notes.push_back(Notification::Changed(Notification::kGroupChanged, static_cast<int>(id),
                                                                   Notification::kAdded, session));
                             return true;
                         }))
        return false;
    newId = id;
    return true;
}

bool EmbeddedServerEngine::UpdateGroup(SessionId session, const GroupRecord& group, DBERROR& error)
{
    if (!NameRules::Check(group.name, NameRules::EKind::group, EngineError::errCantSetGroupName, error))
        return false;
    return AuthorizedWrite(
        session, EOperation::writeGroup, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            std::vector<GroupRecord> groups;
            if (!m_directory.ReadGroups(transaction, groups, storeError))
                return false;
            const GroupRecord* before = nullptr;
            for (const GroupRecord& existing : groups) {
                if (existing.id == group.id)
                    before = &existing;
                if (NameRules::IsSameName(existing.name, group.name) && existing.id != group.id)
                    return EngineError::Fail(failure, EngineError::errCantSetGroupName,
                                             "there is a group '" + existing.name + "' already");
            }
            if (before == nullptr)
                return EngineError::Fail(failure, EngineError::errCantGetGroupID,
                                         "there is no group " + std::to_string(group.id),
                                         EngineError::GroupToUpdateMissing());
            // Every administrator check tests group 1, so it stays active and keeps its writes.
            if (group.id == GroupRecord::kAdministrators) {
                if (!group.active)
                    return EngineError::Fail(failure, EngineError::errAccessDenied,
                                             "the administrators' group cannot be deactivated");
                if (((group.rights ^ before->rights) & GroupRecord::kWriteRights) != 0)
                    return EngineError::Fail(failure, EngineError::errAccessDenied,
                                             "the administrators' group's write rights cannot be changed");
            }
            bool found = false;
            if (!m_directory.UpdateGroup(transaction, group, found, storeError))
                return false;
            notes.push_back(Notification::Changed(Notification::kGroupChanged, static_cast<int>(group.id),
                                                  Notification::kModified, session));
            return true;
        });
}

bool EmbeddedServerEngine::DeleteGroup(SessionId session, unsigned id, DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::writeGroup, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            // Every administrator check tests group 1: without it nobody could administer the
            // server again.
            if (id == GroupRecord::kAdministrators)
                return EngineError::Fail(failure, EngineError::errCantDeleteGroup,
                                         "the administrators' group cannot be deleted");
            std::int64_t members = 0;
            if (!m_directory.CountGroupMembers(transaction, id, members, storeError))
                return false;
            if (members > 0)
                return EngineError::Fail(failure, EngineError::errCantDeleteGroup, "the group has members",
                                         EngineError::GroupHasMembers());
            bool found = false;
            if (!m_directory.DeleteGroup(transaction, id, found, storeError))
                return false;
            if (!found)
                return EngineError::Fail(failure, EngineError::errCantDeleteGroup,
                                         "there is no group " + std::to_string(id));
            notes.push_back(Notification::Changed(Notification::kGroupChanged, static_cast<int>(id),
                                                  Notification::kDeleted, session));
            return true;
        });
}

// Keywords ------------------------------------------------------------------------------------

bool EmbeddedServerEngine::GetKeywords(SessionId session, const std::string& pattern,
                                       std::vector<KeywordRecord>& keywords, DBERROR& error)
{
    // Keywords match as names do: without regard to case (the pages upper-case what is typed).
    std::optional<rql::LikePattern> compiled;
    if (!pattern.empty() && pattern != "*") {
        compiled = rql::LikePattern::Compile(FilePool::NameKey(pattern));
        if (!compiled)
            return EngineError::Fail(error, EngineError::errInvalidArgument,
                                     "the keyword pattern '" + pattern + "' is not a pattern");
    }
    std::vector<KeywordRecord> all;
    if (!Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
            return m_directory.ReadKeywords(transaction, all, storeError);
        }))
        return false;
    keywords.clear();
    for (KeywordRecord& keyword : all) {
        if (!compiled || compiled->Matches(FilePool::NameKey(keyword.name)))
            keywords.push_back(std::move(keyword));
    }
    return true;
}

bool EmbeddedServerEngine::GetKeyword(SessionId session, std::int16_t id, KeywordRecord& keyword, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        std::optional<KeywordRecord> found;
        if (!m_directory.ReadKeyword(transaction, id, found, storeError))
            return false;
        if (!found)
            return EngineError::Fail(failure, EngineError::errCantGetKeyword,
                                     "there is no keyword " + std::to_string(id));
        keyword = *found;
        return true;
    });
}

bool EmbeddedServerEngine::FindKeyword(SessionId session, const std::string& name, KeywordRecord& keyword,
                                       DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR& failure) {
        std::optional<KeywordRecord> found;
        if (!m_directory.ReadKeywordByName(transaction, name, found, storeError))
            return false;
        if (!found)
            return EngineError::Fail(failure, EngineError::errCantGetKeyword, "there is no keyword '" + name + "'");
        keyword = *found;
        return true;
    });
}

bool EmbeddedServerEngine::AddKeyword(SessionId session, const std::string& name, std::int16_t& newId, DBERROR& error)
{
    if (!NameRules::Check(name, NameRules::EKind::keyword, EngineError::errCantAddKeyword, error))
        return false;
    std::int16_t id = 0;
    if (!AuthorizedWrite(session, EOperation::writeKeyword, error,
                         [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError,
                             DBERROR& failure) {
                             std::optional<KeywordRecord> existing;
                             if (!m_directory.ReadKeywordByName(transaction, name, existing, storeError))
                                 return false;
                             if (existing)
                                 return EngineError::Fail(failure, EngineError::errCantAddKeyword,
                                                          "there is a keyword '" + name + "' already");
                             if (!m_directory.NextKeywordId(transaction, id, storeError))
                                 return false;
                             if (id == 0)
                                 return EngineError::Fail(failure, EngineError::errCantAddKeyword,
                                                          "no keyword id is free");
                             if (!m_directory.InsertKeyword(transaction, KeywordRecord{id, name, 0}, storeError))
                                 return false;
                             notes.push_back(Notification::Changed(Notification::kKeywordChanged, id,
                                                                   Notification::kAdded, session));
                             return true;
                         }))
        return false;
    newId = id;
    return true;
}

bool EmbeddedServerEngine::RenameKeyword(SessionId session, std::int16_t id, const std::string& name, DBERROR& error)
{
    if (!NameRules::Check(name, NameRules::EKind::keyword, EngineError::errCantSetKeyword, error))
        return false;
    return AuthorizedWrite(
        session, EOperation::writeKeyword, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            std::optional<KeywordRecord> existing;
            if (!m_directory.ReadKeywordByName(transaction, name, existing, storeError))
                return false;
            if (existing && existing->id != id)
                return EngineError::Fail(failure, EngineError::errCantSetKeyword,
                                         "there is a keyword '" + name + "' already");
            bool found = false;
            if (!m_directory.RenameKeyword(transaction, id, name, found, storeError))
                return false;
            if (!found)
                return EngineError::Fail(failure, EngineError::errCantSetKeyword,
                                         "there is no keyword " + std::to_string(id));
            notes.push_back(Notification::Changed(Notification::kKeywordChanged, id, Notification::kModified, session));
            return true;
        });
}

bool EmbeddedServerEngine::DeleteKeyword(SessionId session, std::int16_t id, DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::writeKeyword, error,
        [&](ITransaction& transaction, const Rights::Caller& caller, Notes& notes, StoreError& storeError,
            DBERROR& failure) {
            bool found = false;
            std::vector<CUUID> carriers;
            // Deleting takes the keyword off its carriers: a change of each, refused as a change of
            // its keywords would be.
            if (!m_directory.ReadKeywordCarriers(transaction, id, carriers, storeError))
                return false;
            const FilePool pool(m_sql);
            for (const CUUID& object : carriers) {
                std::optional<FilePool::SAccess> access;
                if (!pool.ReadAccess(transaction, object, access, storeError))
                    return false;
                if (!access)
                    continue;
                if (!filepool::MayWrite(caller, *access))
                    return EngineError::Fail(failure, EngineError::errAccessDenied,
                                             "the keyword is carried by an object the caller may not change",
                                             EngineError::NoWriteRight());
                if (const int holder = filepool::OtherHolder(caller, *access); holder != 0)
                    return filepool::HeldByOther(*access, holder, failure);
            }
            if (!m_directory.DeleteKeyword(transaction, id, found, carriers, storeError))
                return false;
            if (!found)
                return EngineError::Fail(failure, EngineError::errCantDeleteKeyword,
                                         "there is no keyword " + std::to_string(id));
            notes.push_back(Notification::Changed(Notification::kKeywordChanged, id, Notification::kDeleted, session));
            for (const CUUID& object : carriers)
                notes.push_back(
                    Notification::Update(Notification::kFileKeywordChanged, object, CUUID(), CUUID(), session));
            return true;
        });
}

// Object types --------------------------------------------------------------------------------

bool EmbeddedServerEngine::GetObjectTypes(SessionId session, std::vector<ObjectTypeRecord>& types, DBERROR& error)
{
    return Read(session, error, [&](ITransaction& transaction, StoreError& storeError, DBERROR&) {
        return m_directory.ReadObjectTypes(transaction, types, storeError);
    });
}

bool EmbeddedServerEngine::WriteObjectType(SessionId session, const ObjectTypeRecord& type, DBERROR& error)
{
    if (type.id <= 0 || type.id > 0xFFFF)
        return EngineError::Fail(error, EngineError::errCantSetType, "an object type needs a 16-bit id");
    if (!NameRules::Check(type.name, NameRules::EKind::objectType, EngineError::errCantSetType, error))
        return false;
    return AuthorizedWrite(
        session, EOperation::writeObjectType, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            bool added = false;
            if (!m_directory.WriteObjectType(transaction, type, added, storeError))
                return false;
            notes.push_back(Notification::Changed(Notification::kTypeChanged, type.id,
                                                  added ? Notification::kAdded : Notification::kModified, session));
            return true;
        });
}

bool EmbeddedServerEngine::DeleteObjectType(SessionId session, int id, DBERROR& error)
{
    return AuthorizedWrite(
        session, EOperation::writeObjectType, error,
        [&](ITransaction& transaction, const Rights::Caller&, Notes& notes, StoreError& storeError, DBERROR& failure) {
            bool found = false;
            if (!m_directory.DeleteObjectType(transaction, id, found, storeError))
                return false;
            if (!found)
                return EngineError::Fail(failure, EngineError::errCantGetObjectType,
                                         "there is no object type " + std::to_string(id));
            notes.push_back(Notification::Changed(Notification::kTypeChanged, id, Notification::kDeleted, session));
            return true;
        });
}

} // namespace kez::engine
