/*
 * Fills the group's fields; the name is moved in, not copied.
 */
#include "base/platform/kezdbi/VQZTemplateGroup.h"

CVQZTemplateGroup::CVQZTemplateGroup(const CUUID& id, std::string name, std::int32_t sortId, const CUUID& parentId)
    : m_id(id), m_name(std::move(name)), m_sortId(sortId), m_parentId(parentId)
{
}
