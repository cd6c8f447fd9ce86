/*
 * Builds a user, storing null texts as empty ones, which the getters turn back into null.
 */
#include "base/platform/kezdbi/VDBUser.h"

CVDBUser::CVDBUser(int id, const char* name, std::uint32_t rights, int groupId, const char* fullName, bool active)
    : m_id(id), m_name(name ? name : ""), m_fullName(fullName ? fullName : ""), m_rights(rights), m_groupId(groupId),
      m_active(active)
{
}

void CVDBUser::SetGroup(int groupId)
{
    // Setting the same id again keeps the name already known.
    if (groupId != m_groupId)
        m_groupName.clear();
    m_groupId = groupId;
}
