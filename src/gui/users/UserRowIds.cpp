#include "gui/users/UserRowIds.h"

#include "base/servers/KezDbServers.h"

namespace kez::users {

const unsigned short& GetUserID(const CRowDbUser& row)
{
    return row.GetColumn<unsigned short>(CRowDbUser::eColId);
}

std::uint16_t GetServerID(const CRowDbBasePrimaryKey& row)
{
    const std::wstring* name = row.GetName();
    if (name == nullptr || name->empty())
        return 0;
    return CKezDbServers::Instance()->GetServerIdByName(*name);
}

} // namespace kez::users
