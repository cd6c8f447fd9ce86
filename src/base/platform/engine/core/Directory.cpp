#include "base/platform/engine/core/Directory.h"

#include "base/platform/engine/core/FilePool.h"
#include "base/platform/engineapi/NameRules.h"

#include <algorithm>

namespace kez::engine {

namespace {
constexpr std::int64_t kMaxUserId = 65535;
constexpr std::int64_t kMaxGroupId = 0xFFFFFFFF;
constexpr std::int64_t kMaxKeywordId = 32767;

const char* const kUserSelect = "SELECT u.id, u.name, u.full_name, u.rights, u.group_id, g.name, u.active "
                                "FROM engine_users u JOIN engine_groups g ON g.id = u.group_id";

UserRecord ReadUserRow(const IStatement& statement)
{
    UserRecord user;
    user.id = static_cast<int>(EngineSql::Int(statement, 0));
    user.name = EngineSql::Text(statement, 1);
    user.fullName = EngineSql::Text(statement, 2);
    user.rights = static_cast<std::uint32_t>(EngineSql::Int(statement, 3));
    user.groupId = static_cast<int>(EngineSql::Int(statement, 4));
    user.groupName = EngineSql::Text(statement, 5);
    user.active = EngineSql::Int(statement, 6) != 0;
    return user;
}

GroupRecord ReadGroupRow(const IStatement& statement)
{
    GroupRecord group;
    group.id = static_cast<unsigned>(EngineSql::Int(statement, 0));
    group.name = EngineSql::Text(statement, 1);
    group.rights = static_cast<std::uint32_t>(EngineSql::Int(statement, 2));
    group.active = EngineSql::Int(statement, 3) != 0;
    return group;
}

template <typename Record, typename Reader>
bool ReadAll(IStatement& statement, std::vector<Record>& records, Reader reader, StoreError& error)
{
    records.clear();
    return statement.ForEachRow(error, [&](const IStatement& row) {
        records.push_back(reader(row));
        return true;
    });
}

template <typename Record> void TakeFirst(std::vector<Record>& records, std::optional<Record>& record)
{
    record.reset();
    if (!records.empty())
        record = std::move(records.front());
}
} // namespace

bool Directory::NextFreeId(ITransaction& transaction, const std::string& table, std::int64_t limit, std::int64_t& id,
                           StoreError& error) const
{
    std::int64_t highest = 0;
    bool found = false;
    if (!m_sql.ReadInt(transaction, "SELECT MAX(id) FROM " + table, {}, highest, found, error))
        return false;
    if (!found || highest < limit) {
        id = found ? std::max<std::int64_t>(highest + 1, 1) : 1;
        return true;
    }
    // Ids run out only after many deletions; the lowest gap is then as good as any.
    std::int64_t gap = 0;
    if (!m_sql.ReadInt(transaction,
                       "SELECT MIN(t.id + 1) FROM " + table +
                           " t WHERE t.id >= 0 AND t.id < ?1 AND NOT EXISTS "
                           "(SELECT 1 FROM " +
                           table + " n WHERE n.id = t.id + 1)",
                       {StoreValue::Int64(limit)}, gap, found, error))
        return false;
    bool oneTaken = false;
    std::int64_t one = 0;
    if (!m_sql.ReadInt(transaction, "SELECT id FROM " + table + " WHERE id = 1", {}, one, oneTaken, error))
        return false;
    id = !oneTaken ? 1 : (found ? gap : 0);
    return true;
}

bool Directory::ReadUsersWhere(ITransaction& transaction, const std::string& condition,
                               const std::vector<StoreValue>& parameters, std::vector<UserRecord>& users,
                               StoreError& error) const
{
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, kUserSelect + condition + " ORDER BY u.id", parameters, error);
    return statement && ReadAll(*statement, users, ReadUserRow, error);
}

bool Directory::ReadUsers(ITransaction& transaction, std::vector<UserRecord>& users, StoreError& error) const
{
    return ReadUsersWhere(transaction, "", {}, users, error);
}

bool Directory::ReadUser(ITransaction& transaction, int id, std::optional<UserRecord>& user, StoreError& error) const
{
    std::vector<UserRecord> users;
    if (!ReadUsersWhere(transaction, " WHERE u.id = ?1", {StoreValue::Int64(id)}, users, error))
        return false;
    TakeFirst(users, user);
    return true;
}

bool Directory::ReadUserByName(ITransaction& transaction, const std::string& name, std::optional<UserRecord>& user,
                               StoreError& error) const
{
    std::vector<UserRecord> users;
    if (!ReadUsersWhere(transaction, " WHERE u.name = ?1", {StoreValue::Text(name)}, users, error))
        return false;
    TakeFirst(users, user);
    return true;
}

bool Directory::ReadUserByFoldedName(ITransaction& transaction, const std::string& name,
                                     std::optional<UserRecord>& user, StoreError& error) const
{
    user.reset();
    std::vector<UserRecord> users;
    if (!ReadUsers(transaction, users, error))
        return false;
    const std::string key = NameRules::FoldedKey(name);
    const auto found = std::find_if(users.begin(), users.end(),
                                    [&](const UserRecord& row) { return NameRules::FoldedKey(row.name) == key; });
    if (found != users.end())
        user = std::move(*found);
    return true;
}

bool Directory::ReadUserSecrets(ITransaction& transaction, int id, std::optional<SUserSecrets>& secrets,
                                StoreError& error) const
{
    secrets.reset();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, "SELECT password_hash, password_sealed FROM engine_users WHERE id = ?1",
                    {StoreValue::Int64(id)}, error);
    if (!statement)
        return false;
    const EStepResult step = statement->Step(error);
    if (step == EStepResult::error)
        return false;
    if (step == EStepResult::row)
        secrets = SUserSecrets{EngineSql::Text(*statement, 0), EngineSql::Text(*statement, 1)};
    return true;
}

bool Directory::NextUserId(ITransaction& transaction, int& id, StoreError& error) const
{
    std::int64_t next = 0;
    if (!NextFreeId(transaction, "engine_users", kMaxUserId, next, error))
        return false;
    id = static_cast<int>(next);
    return true;
}

bool Directory::InsertUser(ITransaction& transaction, const UserRecord& user, const SUserSecrets& secrets,
                           StoreError& error) const
{
    return m_sql.Run(transaction,
                     "INSERT INTO engine_users (id, name, full_name, rights, group_id, active, password_hash, "
                     "password_sealed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     {StoreValue::Int64(user.id), StoreValue::Text(user.name), StoreValue::Text(user.fullName),
                      StoreValue::Int64(user.rights), StoreValue::Int64(user.groupId),
                      StoreValue::Int64(user.active ? 1 : 0), StoreValue::Text(secrets.hash),
                      StoreValue::Text(secrets.sealed)},
                     error);
}

bool Directory::UpdateUser(ITransaction& transaction, const UserRecord& user, bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction,
                   "UPDATE engine_users SET name = ?2, full_name = ?3, rights = ?4, group_id = ?5, active = ?6 "
                   "WHERE id = ?1",
                   {StoreValue::Int64(user.id), StoreValue::Text(user.name), StoreValue::Text(user.fullName),
                    StoreValue::Int64(user.rights), StoreValue::Int64(user.groupId),
                    StoreValue::Int64(user.active ? 1 : 0)},
                   error, &changed))
        return false;
    found = changed > 0;
    return true;
}

bool Directory::UpdateUserSecrets(ITransaction& transaction, int id, const SUserSecrets& secrets,
                                  StoreError& error) const
{
    return m_sql.Run(transaction, "UPDATE engine_users SET password_hash = ?2, password_sealed = ?3 WHERE id = ?1",
                     {StoreValue::Int64(id), StoreValue::Text(secrets.hash), StoreValue::Text(secrets.sealed)}, error);
}

bool Directory::DeleteUser(ITransaction& transaction, int id, bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "DELETE FROM engine_users WHERE id = ?1", {StoreValue::Int64(id)}, error, &changed))
        return false;
    found = changed > 0;
    return true;
}

bool Directory::ReadGroupsWhere(ITransaction& transaction, const std::string& condition,
                                const std::vector<StoreValue>& parameters, std::vector<GroupRecord>& groups,
                                StoreError& error) const
{
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, "SELECT id, name, rights, active FROM engine_groups" + condition + " ORDER BY id",
                    parameters, error);
    return statement && ReadAll(*statement, groups, ReadGroupRow, error);
}

bool Directory::ReadGroups(ITransaction& transaction, std::vector<GroupRecord>& groups, StoreError& error) const
{
    return ReadGroupsWhere(transaction, "", {}, groups, error);
}

bool Directory::ReadGroup(ITransaction& transaction, unsigned id, std::optional<GroupRecord>& group,
                          StoreError& error) const
{
    std::vector<GroupRecord> groups;
    if (!ReadGroupsWhere(transaction, " WHERE id = ?1", {StoreValue::Int64(id)}, groups, error))
        return false;
    TakeFirst(groups, group);
    return true;
}

bool Directory::NextGroupId(ITransaction& transaction, unsigned& id, StoreError& error) const
{
    std::int64_t next = 0;
    if (!NextFreeId(transaction, "engine_groups", kMaxGroupId, next, error))
        return false;
    id = static_cast<unsigned>(next);
    return true;
}

bool Directory::InsertGroup(ITransaction& transaction, const GroupRecord& group, StoreError& error) const
{
    return m_sql.Run(transaction, "INSERT INTO engine_groups (id, name, rights, active) VALUES (?1, ?2, ?3, ?4)",
                     {StoreValue::Int64(group.id), StoreValue::Text(group.name), StoreValue::Int64(group.rights),
                      StoreValue::Int64(group.active ? 1 : 0)},
                     error);
}

bool Directory::UpdateGroup(ITransaction& transaction, const GroupRecord& group, bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "UPDATE engine_groups SET name = ?2, rights = ?3, active = ?4 WHERE id = ?1",
                   {StoreValue::Int64(group.id), StoreValue::Text(group.name), StoreValue::Int64(group.rights),
                    StoreValue::Int64(group.active ? 1 : 0)},
                   error, &changed))
        return false;
    found = changed > 0;
    return true;
}

bool Directory::CountOtherActiveAdministrators(ITransaction& transaction, int exceptId, std::int64_t& count,
                                               StoreError& error) const
{
    bool found = false;
    return m_sql.ReadInt(
        transaction, "SELECT COUNT(*) FROM engine_users WHERE group_id = ?1 AND active <> 0 AND id <> ?2",
        {StoreValue::Int64(GroupRecord::kAdministrators), StoreValue::Int64(exceptId)}, count, found, error);
}

bool Directory::CountGroupMembers(ITransaction& transaction, unsigned id, std::int64_t& members,
                                  StoreError& error) const
{
    bool found = false;
    return m_sql.ReadInt(transaction, "SELECT COUNT(*) FROM engine_users WHERE group_id = ?1", {StoreValue::Int64(id)},
                         members, found, error);
}

bool Directory::DeleteGroup(ITransaction& transaction, unsigned id, bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "DELETE FROM engine_groups WHERE id = ?1", {StoreValue::Int64(id)}, error, &changed))
        return false;
    found = changed > 0;
    return true;
}

bool Directory::ReadKeywordsWhere(ITransaction& transaction, const std::string& condition,
                                  const std::vector<StoreValue>& parameters, std::vector<KeywordRecord>& keywords,
                                  StoreError& error) const
{
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction,
                    "SELECT id, name, (SELECT COUNT(*) FROM engine_object_keywords o WHERE o.keyword = k.id) "
                    "FROM engine_keywords k" +
                        condition + " ORDER BY id",
                    parameters, error);
    return statement &&
           ReadAll(
               *statement, keywords,
               [](const IStatement& row) {
                   return KeywordRecord{static_cast<std::int16_t>(EngineSql::Int(row, 0)), EngineSql::Text(row, 1),
                                        static_cast<std::uint32_t>(EngineSql::Int(row, 2))};
               },
               error);
}

bool Directory::ReadKeywords(ITransaction& transaction, std::vector<KeywordRecord>& keywords, StoreError& error) const
{
    return ReadKeywordsWhere(transaction, "", {}, keywords, error);
}

bool Directory::ReadKeyword(ITransaction& transaction, std::int16_t id, std::optional<KeywordRecord>& keyword,
                            StoreError& error) const
{
    std::vector<KeywordRecord> keywords;
    if (!ReadKeywordsWhere(transaction, " WHERE id = ?1", {StoreValue::Int64(id)}, keywords, error))
        return false;
    TakeFirst(keywords, keyword);
    return true;
}

bool Directory::ReadKeywordByName(ITransaction& transaction, const std::string& name,
                                  std::optional<KeywordRecord>& keyword, StoreError& error) const
{
    std::vector<KeywordRecord> keywords;
    if (!ReadKeywordsWhere(transaction, " WHERE name = ?1", {StoreValue::Text(name)}, keywords, error))
        return false;
    TakeFirst(keywords, keyword);
    return true;
}

bool Directory::NextKeywordId(ITransaction& transaction, std::int16_t& id, StoreError& error) const
{
    std::int64_t next = 0;
    if (!NextFreeId(transaction, "engine_keywords", kMaxKeywordId, next, error))
        return false;
    id = static_cast<std::int16_t>(next);
    return true;
}

bool Directory::InsertKeyword(ITransaction& transaction, const KeywordRecord& keyword, StoreError& error) const
{
    return m_sql.Run(transaction, "INSERT INTO engine_keywords (id, name) VALUES (?1, ?2)",
                     {StoreValue::Int64(keyword.id), StoreValue::Text(keyword.name)}, error);
}

bool Directory::RenameKeyword(ITransaction& transaction, std::int16_t id, const std::string& name, bool& found,
                              StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "UPDATE engine_keywords SET name = ?2 WHERE id = ?1",
                   {StoreValue::Int64(id), StoreValue::Text(name)}, error, &changed))
        return false;
    found = changed > 0;
    return true;
}

bool Directory::ReadKeywordCarriers(ITransaction& transaction, std::int16_t id, std::vector<CUUID>& carriers,
                                    StoreError& error) const
{
    carriers.clear();
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, "SELECT object FROM engine_object_keywords WHERE keyword = ?1 ORDER BY object",
                    {StoreValue::Int64(id)}, error);
    return statement && ReadAll(
                            *statement, carriers, [](const IStatement& row) { return EngineSql::Uuid(row, 0); }, error);
}

bool Directory::DeleteKeyword(ITransaction& transaction, std::int16_t id, bool& found, std::vector<CUUID>& carriers,
                              StoreError& error) const
{
    carriers.clear();
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "DELETE FROM engine_keywords WHERE id = ?1", {StoreValue::Int64(id)}, error, &changed))
        return false;
    found = changed > 0;
    if (!found)
        return true;
    // A later keyword may get the id again: no object may keep carrying it.
    if (!ReadKeywordCarriers(transaction, id, carriers, error))
        return false;
    if (!m_sql.Run(transaction, "DELETE FROM engine_object_keywords WHERE keyword = ?1", {StoreValue::Int64(id)},
                   error))
        return false;
    const std::string list =
        "UPDATE engine_objects SET keywords = " + FilePool::KeywordListOf(m_sql.GetDialect(), "engine_objects.uuid") +
        " WHERE uuid = ?1";
    for (const CUUID& carrier : carriers) {
        if (!m_sql.Run(transaction, list, {StoreValue::Uuid(carrier)}, error))
            return false;
    }
    return true;
}

bool Directory::ReadObjectTypes(ITransaction& transaction, std::vector<ObjectTypeRecord>& types,
                                StoreError& error) const
{
    std::unique_ptr<IStatement> statement =
        m_sql.Query(transaction, "SELECT id, name FROM engine_object_types ORDER BY id", {}, error);
    return statement &&
           ReadAll(
               *statement, types,
               [](const IStatement& row) {
                   return ObjectTypeRecord{static_cast<int>(EngineSql::Int(row, 0)), EngineSql::Text(row, 1)};
               },
               error);
}

bool Directory::ReadObjectType(ITransaction& transaction, int id, std::optional<ObjectTypeRecord>& type,
                               StoreError& error) const
{
    type.reset();
    std::unique_ptr<IStatement> statement = m_sql.Query(
        transaction, "SELECT id, name FROM engine_object_types WHERE id = ?1", {StoreValue::Int64(id)}, error);
    if (!statement)
        return false;
    const EStepResult step = statement->Step(error);
    if (step == EStepResult::error)
        return false;
    if (step == EStepResult::row)
        type = ObjectTypeRecord{static_cast<int>(EngineSql::Int(*statement, 0)), EngineSql::Text(*statement, 1)};
    return true;
}

bool Directory::WriteObjectType(ITransaction& transaction, const ObjectTypeRecord& type, bool& added,
                                StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "UPDATE engine_object_types SET name = ?2 WHERE id = ?1",
                   {StoreValue::Int64(type.id), StoreValue::Text(type.name)}, error, &changed))
        return false;
    added = changed == 0;
    if (!added)
        return true;
    return m_sql.Run(transaction, "INSERT INTO engine_object_types (id, name) VALUES (?1, ?2)",
                     {StoreValue::Int64(type.id), StoreValue::Text(type.name)}, error);
}

bool Directory::DeleteObjectType(ITransaction& transaction, int id, bool& found, StoreError& error) const
{
    std::int64_t changed = 0;
    if (!m_sql.Run(transaction, "DELETE FROM engine_object_types WHERE id = ?1", {StoreValue::Int64(id)}, error,
                   &changed))
        return false;
    found = changed > 0;
    return true;
}

} // namespace kez::engine
