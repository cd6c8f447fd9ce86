#pragma once

#include "base/platform/engineapi/GroupRecord.h"
#include "base/platform/engineapi/UserRecord.h"
#include "base/platform/kezdbi/VDBGroup.h"
#include "base/platform/kezdbi/VDBUser.h"

// Conversions between the library's user and group objects and the engine's records.
class CEngineRecords
{
public:
    static CVDBUser ToUser(const kez::engine::UserRecord& record);
    static kez::engine::UserRecord FromUser(const CVDBUser& user);
    static CVDBGroup ToGroup(const kez::engine::GroupRecord& record);
    static kez::engine::GroupRecord FromGroup(const CVDBGroup& group);
};
