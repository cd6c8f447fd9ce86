/*
 * Builds a template from its two halves, the values and the entry list. The probe form fills in
 * only the identifier, which is all that ordering needs.
 */
#include "base/platform/dbcommon/VQZTemplate.h"

CVQZTemplate::CVQZTemplate(const CUUID& id) : m_values(id) {}

CVQZTemplate::CVQZTemplate(const CVQZTemplateValues& values, const CVQZTemplateData& data)
    : m_values(values), m_data(data)
{
}

CVQZTemplate::CVQZTemplate(const CUUID& id, std::string name, std::int32_t sortId, NVQZAddons::EVStage stage,
                           NVQZAddons::EVTemplateType type, CTimeVQZA modifiedAt, std::int16_t modifiedBy,
                           std::string info, const CUUID& groupId, bool transferByDDC, bool transferByArchive,
                           const CVQZTemplateData& data)
    : m_values(id), m_data(data)
{
    // Strings are taken by value and moved in; info ends up as the comment of the values, while
    // data was already copied by the initialiser list.
    m_values.SetName(std::move(name));
    m_values.SetSortID(sortId);
    m_values.SetStage(stage);
    m_values.SetType(type);
    m_values.SetModifiedAt(modifiedAt);
    m_values.SetModifiedBy(modifiedBy);
    m_values.SetComment(std::move(info));
    m_values.SetGroupID(groupId);
    m_values.SetTransferByDDC(transferByDDC);
    m_values.SetTransferByArchive(transferByArchive);
}
