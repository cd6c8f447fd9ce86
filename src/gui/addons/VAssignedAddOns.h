#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/addons/VAssignedAddOn.h"

#include <map>
#include <vector>

// The add-ons of all objects of a view, by template: one add-on per object that carries the
// template, in the order the objects were merged. Owns the add-ons.
class CVAssignedAddOns
{
public:
    CVAssignedAddOns() = default;
    virtual ~CVAssignedAddOns();
    CVAssignedAddOns(const CVAssignedAddOns&) = delete;
    CVAssignedAddOns& operator=(const CVAssignedAddOns&) = delete;

    // Takes the add-on; a null one is reported as an invalid case value and refused. An add-on
    // whose entry count differs from the template's first one is reported as a failed assertion
    // and stored all the same. True when stored.
    bool Add(const CUUID& templateId, CVAssignedAddOn* addOn);
    // Deletes the add-on stored under the template (an object that leaves the view); false
    // when it is not there.
    bool Remove(const CUUID& templateId, const CVAssignedAddOn* addOn);
    void Clear();

    // Null when no object carries the template.
    const std::vector<CVAssignedAddOn*>* Find(const CUUID& templateId) const;
    bool IsEmpty() const noexcept { return m_addOns.empty(); }

private:
    std::map<CUUID, std::vector<CVAssignedAddOn*>> m_addOns;
};
