#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "gui/explore/search/SearchAddOnsSeam.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

class CWnd;

// The criteria of a search-based deploy task, as the search form fills them.
struct SDeployTaskSearchCriteria
{
    bool freeText = false;
    // The search toolbar's text as typed, without markers.
    std::wstring searchText;
    // The first included type id; 0 for none.
    std::uint16_t objectType = 0;
    // Set to 0 by the form when its advanced group is used, left alone otherwise.
    std::int64_t value1 = 0;
    std::int64_t value2 = 0;
    std::int64_t value3 = 0;
    std::int64_t value4 = 0;
    bool useGroups = false;
    std::uint16_t ownerId = 0;
    std::uint16_t lastModifierId = 0;
    std::uint16_t checkedOutById = 0;
    CUUID startFolder;
    bool searchInSubfolders = false;
    std::uint32_t where = 0;
    // Bytes; 0 for no bound.
    std::uint32_t sizeAtLeast = 0;
    std::uint32_t sizeAtMost = 0;
    bool accessRights = false;
    std::uint16_t accessMask = 0;
    std::set<std::wstring> keywords;
    bool allKeywords = false;
    std::set<CUUID> references;
    bool allReferences = false;
    // 1 "Uses", 2 "Used by".
    std::uint32_t referenceDirection = 1;
    bool addOns = false;
    std::set<kez::search::SSearchAddOnValue> addOnValues;
};

namespace kez::explore {

// Opens the deploy-task sheet for a new search-based task of the criteria of the server's
// search; false when nothing was opened. Installed by the deploy-task sheets; without it
// the search results say that such a task is not available.
using DeployTaskOfSearchCriteriaOpener =
    std::function<bool(CWnd* parent, std::uint16_t serverId, const SDeployTaskSearchCriteria& criteria)>;
// Installs the opener (empty: none) and answers the one it replaced.
DeployTaskOfSearchCriteriaOpener SetDeployTaskOfSearchCriteriaOpener(DeployTaskOfSearchCriteriaOpener opener);
bool HasDeployTaskOfSearchCriteriaOpener();
// False without an opener.
bool OpenDeployTaskOfSearchCriteria(CWnd* parent, std::uint16_t serverId, const SDeployTaskSearchCriteria& criteria);

} // namespace kez::explore
