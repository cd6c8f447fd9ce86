#pragma once

#include "gui/tasks/PropPageDeploySearchAdvanced.h"
#include "gui/tasks/PropPageDeploySearchAssignedAddOns.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"

struct SDeployTaskSearchCriteria;

namespace kez::tasks {

// The three pages' parts of the criteria that the explorer's search form hands over for a
// new search-based deploy task.
void SplitDeployTaskSearchCriteria(const SDeployTaskSearchCriteria& criteria, SDeploySearchBasicCriteria& basic,
                                   SDeploySearchAdvancedCriteria& advanced,
                                   CPropPageDeploySearchAssignedAddOns::SData& addOns);

} // namespace kez::tasks
