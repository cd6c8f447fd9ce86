/*
 * Tells whether none, all or some of the objects carry a template by comparing the number of its
 * add-ons with the number of objects.
 */
#include "gui/addons/VAssignedAddOnsInterface.h"

#include "gui/addons/VAssignedAddOns.h"

std::uint32_t CVAssignedAddOnsInterface::GetTemplateAssignment(const CVAssignedAddOns& assigned,
                                                               std::uint64_t numberOfObjects, const CUUID& templateId,
                                                               const std::vector<CVAssignedAddOn*>** addOns)
{
    const std::vector<CVAssignedAddOn*>* found = assigned.Find(templateId);
    if (addOns)
        *addOns = found;
    if (!found || found->empty())
        return eAssignedToNone;
    // Relies on one add-on per object: of 3 objects, 3 add-ons mean all, 2 mean some.
    return found->size() == numberOfObjects ? eAssignedToAll : eAssignedToSome;
}
