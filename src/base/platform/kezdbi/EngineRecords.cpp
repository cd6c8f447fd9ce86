/*
 * Copies users and groups field by field between the library's objects and the engine's records;
 * the objects take C strings, the records hold std::string.
 */
#include "base/platform/kezdbi/EngineRecords.h"

CVDBUser CEngineRecords::ToUser(const kez::engine::UserRecord& record)
{
    CVDBUser user(record.id, record.name.c_str(), record.rights, record.groupId, record.fullName.c_str(),
                  record.active);
    // The constructor takes no group name, so it is set afterwards.
    user.SetGroupName(record.groupName.c_str());
    return user;
}

kez::engine::UserRecord CEngineRecords::FromUser(const CVDBUser& user)
{
    kez::engine::UserRecord record;
    record.id = user.GetID();
    // A null name becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    record.name = user.GetName() ? user.GetName() : "";
    record.fullName = user.GetFullName() ? user.GetFullName() : "";
    record.rights = user.GetRights();
    record.groupId = user.GetGroupID();
    record.active = user.IsActive();
    return record;
}

CVDBGroup CEngineRecords::ToGroup(const kez::engine::GroupRecord& record)
{
    return CVDBGroup(record.name.c_str(), record.id, record.rights, record.active);
}

kez::engine::GroupRecord CEngineRecords::FromGroup(const CVDBGroup& group)
{
    return kez::engine::GroupRecord{group.GetID(), group.GetName() ? group.GetName() : "", group.GetRights(),
                                    group.IsActive()};
}
