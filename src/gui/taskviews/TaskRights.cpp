#include "gui/taskviews/TaskRights.h"

#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServerBase.h"

namespace kez::taskviews {

bool IsAdministrator(const CKezDbServer& server)
{
    return server.GetUser().GetGroupID() == kAdministratorsGroup;
}

bool MayChangeTask(int groupId, int userId, int ownerId)
{
    return groupId == kAdministratorsGroup || (ownerId != 0 && ownerId == userId);
}

bool MayChangeTask(const CKezDbServer& server, int ownerId)
{
    return MayChangeTask(server.GetUser().GetGroupID(), server.GetUser().GetID(), ownerId);
}

bool MayChangeTask(std::uint16_t serverId, const CKezDbServer& server, const std::wstring& owner)
{
    if (IsAdministrator(server))
        return true;
    const int ownerId = owner.empty() ? 0 : CVQZServersData::GetServerUserIdByName(serverId, owner);
    return MayChangeTask(server, ownerId);
}

std::wstring RefusalText(const CVDBConstants::DBERROR& error)
{
    return CKezDbServerBase::GetErrorString(error, false, true);
}

std::wstring PauseRefusedText(const std::wstring& name, bool pause, const CVDBConstants::DBERROR& error)
{
    return L"Sorry,\nthe deploy task '" + name + L"' could not be " + (pause ? L"paused" : L"continued") +
           L".\n\nThe server refused the change with error\n" + RefusalText(error) + L"!";
}

} // namespace kez::taskviews
