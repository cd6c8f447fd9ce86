#include "base/platform/kezdbi/VDBGroup.h"

CVDBGroup::CVDBGroup(const char* name, unsigned id, std::uint32_t rights, bool active)
    : m_name(name ? name : ""), m_id(id), m_rights(rights), m_active(active)
{
}
