#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/dbcommon/VQZAddonEnums.h"
#include "base/platform/dbcommon/VQZTemplate.h"
#include "base/platform/dbcommon/VQZTemplateGroup.h"

#include <set>
#include <vector>

// The display order of add-on template groups and templates. Both calls fill the order afresh
// and answer eErrorSuccess; they touch no server.
namespace NVQZAddons {

// Groups form a tree through their parents: the groups without a known parent (a null parent,
// one that is not in the set, or one on a cycle) come first, and each group is followed by its
// children, depth first. Siblings go by sort id, then by name (case folded, then as stored),
// then by id.
EVErrorCode SortGroups(const std::set<CVQZTemplateGroup>& groups, std::vector<CUUID>& order);

// Templates in no known group (a null group id, or one that is not in the groups) come first,
// then those of each group in the order of SortGroups. Within a group they go by sort id, then
// by name as for groups, then by id.
EVErrorCode SortTemplates(const std::set<CVQZTemplate>& templates, const std::set<CVQZTemplateGroup>& groups,
                          std::vector<CUUID>& order);

} // namespace NVQZAddons
