#pragma once

#include "base/platform/engine/core/EngineSql.h"
#include "base/platform/engineapi/GroupRecord.h"
#include "base/platform/engineapi/KeywordRecord.h"
#include "base/platform/engineapi/ObjectTypeRecord.h"
#include "base/platform/engineapi/UserRecord.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace kez::engine {

// The rows of users, groups, keywords and object types, read and written inside the caller's
// transaction (so a change and its notification commit together). Rights, passwords and error
// codes are the engine's business; this class only keeps the rows.
class Directory
{
public:
    // The secrets of a user row: the hash a login is checked against and the sealed copy.
    struct SUserSecrets
    {
        std::string hash;
        std::string sealed;
    };

    explicit Directory(const EngineSql& sql) : m_sql(sql) {}

    bool ReadUsers(ITransaction& transaction, std::vector<UserRecord>& users, StoreError& error) const;
    bool ReadUser(ITransaction& transaction, int id, std::optional<UserRecord>& user, StoreError& error) const;
    bool ReadUserByName(ITransaction& transaction, const std::string& name, std::optional<UserRecord>& user,
                        StoreError& error) const;
    // The user whose name is name without regard to case (NameRules::FoldedKey).
    bool ReadUserByFoldedName(ITransaction& transaction, const std::string& name, std::optional<UserRecord>& user,
                              StoreError& error) const;
    bool ReadUserSecrets(ITransaction& transaction, int id, std::optional<SUserSecrets>& secrets,
                         StoreError& error) const;
    // The lowest free id from 1 on; 0 when all 16-bit ids are taken.
    bool NextUserId(ITransaction& transaction, int& id, StoreError& error) const;
    bool InsertUser(ITransaction& transaction, const UserRecord& user, const SUserSecrets& secrets,
                    StoreError& error) const;
    // Name, full name, rights, group and active flag; found is false for no such user.
    bool UpdateUser(ITransaction& transaction, const UserRecord& user, bool& found, StoreError& error) const;
    bool UpdateUserSecrets(ITransaction& transaction, int id, const SUserSecrets& secrets, StoreError& error) const;
    bool DeleteUser(ITransaction& transaction, int id, bool& found, StoreError& error) const;
    // The active members of the administrators' group other than user exceptId.
    bool CountOtherActiveAdministrators(ITransaction& transaction, int exceptId, std::int64_t& count,
                                        StoreError& error) const;

    bool ReadGroups(ITransaction& transaction, std::vector<GroupRecord>& groups, StoreError& error) const;
    bool ReadGroup(ITransaction& transaction, unsigned id, std::optional<GroupRecord>& group, StoreError& error) const;
    bool NextGroupId(ITransaction& transaction, unsigned& id, StoreError& error) const;
    bool InsertGroup(ITransaction& transaction, const GroupRecord& group, StoreError& error) const;
    bool UpdateGroup(ITransaction& transaction, const GroupRecord& group, bool& found, StoreError& error) const;
    bool CountGroupMembers(ITransaction& transaction, unsigned id, std::int64_t& members, StoreError& error) const;
    bool DeleteGroup(ITransaction& transaction, unsigned id, bool& found, StoreError& error) const;

    bool ReadKeywords(ITransaction& transaction, std::vector<KeywordRecord>& keywords, StoreError& error) const;
    bool ReadKeyword(ITransaction& transaction, std::int16_t id, std::optional<KeywordRecord>& keyword,
                     StoreError& error) const;
    bool ReadKeywordByName(ITransaction& transaction, const std::string& name, std::optional<KeywordRecord>& keyword,
                           StoreError& error) const;
    // The lowest free id from 1 on; 0 when all positive 16-bit ids are taken.
    bool NextKeywordId(ITransaction& transaction, std::int16_t& id, StoreError& error) const;
    bool InsertKeyword(ITransaction& transaction, const KeywordRecord& keyword, StoreError& error) const;
    bool RenameKeyword(ITransaction& transaction, std::int16_t id, const std::string& name, bool& found,
                       StoreError& error) const;
    // The objects that carry the keyword, in UUID order.
    bool ReadKeywordCarriers(ITransaction& transaction, std::int16_t id, std::vector<CUUID>& carriers,
                             StoreError& error) const;
    // Also takes the keyword off every object; carriers receives those objects.
    bool DeleteKeyword(ITransaction& transaction, std::int16_t id, bool& found, std::vector<CUUID>& carriers,
                       StoreError& error) const;

    bool ReadObjectTypes(ITransaction& transaction, std::vector<ObjectTypeRecord>& types, StoreError& error) const;
    bool ReadObjectType(ITransaction& transaction, int id, std::optional<ObjectTypeRecord>& type,
                        StoreError& error) const;
    // Inserts or renames.
    bool WriteObjectType(ITransaction& transaction, const ObjectTypeRecord& type, bool& added, StoreError& error) const;
    bool DeleteObjectType(ITransaction& transaction, int id, bool& found, StoreError& error) const;

private:
    bool ReadUsersWhere(ITransaction& transaction, const std::string& condition,
                        const std::vector<StoreValue>& parameters, std::vector<UserRecord>& users,
                        StoreError& error) const;
    bool ReadGroupsWhere(ITransaction& transaction, const std::string& condition,
                         const std::vector<StoreValue>& parameters, std::vector<GroupRecord>& groups,
                         StoreError& error) const;
    bool ReadKeywordsWhere(ITransaction& transaction, const std::string& condition,
                           const std::vector<StoreValue>& parameters, std::vector<KeywordRecord>& keywords,
                           StoreError& error) const;
    bool NextFreeId(ITransaction& transaction, const std::string& table, std::int64_t limit, std::int64_t& id,
                    StoreError& error) const;

    const EngineSql& m_sql;
};

} // namespace kez::engine
