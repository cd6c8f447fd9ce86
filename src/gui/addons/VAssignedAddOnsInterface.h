#pragma once

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <vector>

class CVAssignedAddOn;
class CVAssignedAddOns;

// What the value editor reads of the add-ons of the chosen objects.
class CVAssignedAddOnsInterface
{
public:
    // How many of the objects carry a template.
    static constexpr std::uint32_t eAssignedToNone = 0;
    static constexpr std::uint32_t eAssignedToAll = 1;
    static constexpr std::uint32_t eAssignedToSome = 2;

    virtual ~CVAssignedAddOnsInterface() = default;

    virtual std::uint64_t GetNumberOfObjects() const { return 0; }
    // The add-ons of the template, one per object that carries it, through addOns when given
    // (null when none does); the answer tells whether none, all or some objects carry it.
    virtual std::uint32_t GetTemplateAssignment(const CUUID& templateId,
                                                const std::vector<CVAssignedAddOn*>** addOns) const
    {
        if (addOns)
            *addOns = nullptr;
        return eAssignedToNone;
    }

    // The answer of GetTemplateAssignment from the add-ons of a view and its object count.
    static std::uint32_t GetTemplateAssignment(const CVAssignedAddOns& assigned, std::uint64_t numberOfObjects,
                                               const CUUID& templateId, const std::vector<CVAssignedAddOn*>** addOns);
};
