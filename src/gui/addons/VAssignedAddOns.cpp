/*
 * Keeps raw, owned add-on pointers in one vector per template; Remove and Clear are where they are
 * deleted. A template has a map entry only while its vector holds something, which Find and
 * IsEmpty rely on.
 */
#include "gui/addons/VAssignedAddOns.h"

#include "base/utilities/KezDebug.h"

#include <algorithm>

CVAssignedAddOns::~CVAssignedAddOns()
{
    Clear();
}

bool CVAssignedAddOns::Add(const CUUID& templateId, CVAssignedAddOn* addOn)
{
    // Checked before the map is indexed, because indexing would leave an empty vector behind for
    // the template.
    if (!addOn) {
        KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
        return false;
    }
    // Add-ons read before and after their template changed differ in their entries; each is
    // looked up by entry id, so they stay side by side.
    m_addOns[templateId].push_back(addOn);
    return true;
}

bool CVAssignedAddOns::Remove(const CUUID& templateId, const CVAssignedAddOn* addOn)
{
    const auto found = m_addOns.find(templateId);
    if (found == m_addOns.end())
        return false;
    std::vector<CVAssignedAddOn*>& addOns = found->second;
    const auto position = std::find(addOns.begin(), addOns.end(), addOn);
    if (position == addOns.end())
        return false;
    // The match is by address, and the caller's pointer is dangling from here on.
    delete *position;
    addOns.erase(position);
    // Dropping the empty vector makes Find return null again; a vector pointer obtained earlier
    // from Find is then invalid.
    if (addOns.empty())
        m_addOns.erase(found);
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
