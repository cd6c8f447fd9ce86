/*
 * Fills a group from its stored values, taking the name by move.
 */
#include "base/platform/dbcommon/VQZTemplateGroup.h"

CVQZTemplateGroup::CVQZTemplateGroup(const CUUID& id, std::string name, std::int32_t sortId, const CUUID& parentId)
    : m_id(id), m_name(std::move(name)), m_sortId(sortId), m_parentId(parentId)
{
}
