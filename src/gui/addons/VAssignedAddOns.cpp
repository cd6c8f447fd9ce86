#include "gui/addons/VAssignedAddOns.h"

#include "base/utilities/KezDebug.h"

CVAssignedAddOns::~CVAssignedAddOns()
{
    Clear();
}

bool CVAssignedAddOns::Add(const CUUID& templateId, CVAssignedAddOn* addOn)
{
    if (!addOn) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    std::vector<CVAssignedAddOn*>& addOns = m_addOns[templateId];
    if (!addOns.empty() && addOns.front()->GetEntryCount() != addOn->GetEntryCount())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    addOns.push_back(addOn);
    return true;
}

void CVAssignedAddOns::Clear()
{
    for (auto& [templateId, addOns] : m_addOns)
        for (CVAssignedAddOn* addOn : addOns)
            delete addOn;
    m_addOns.clear();
}

const std::vector<CVAssignedAddOn*>* CVAssignedAddOns::Find(const CUUID& templateId) const
{
    const auto found = m_addOns.find(templateId);
    return found != m_addOns.end() ? &found->second : nullptr;
}
