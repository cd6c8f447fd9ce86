/*
 * Keeps one replaceable callback that opens a deploy-task sheet for search criteria; installing,
 * testing and calling it all go through the same function-local object.
 */
#include "gui/explore/search/DeployTaskSearchCriteria.h"

#include <utility>

namespace kez::explore {

namespace {

DeployTaskOfSearchCriteriaOpener& Opener()
{
    // Built on first use, so a call during static initialization already finds it constructed.
    static DeployTaskOfSearchCriteriaOpener opener;
    return opener;
}

} // namespace

DeployTaskOfSearchCriteriaOpener SetDeployTaskOfSearchCriteriaOpener(DeployTaskOfSearchCriteriaOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}

bool HasDeployTaskOfSearchCriteriaOpener()
{
    return static_cast<bool>(Opener());
}

bool OpenDeployTaskOfSearchCriteria(CWnd* parent, std::uint16_t serverId, const SDeployTaskSearchCriteria& criteria)
{
    const DeployTaskOfSearchCriteriaOpener& opener = Opener();
    return opener && opener(parent, serverId, criteria);
}

} // namespace kez::explore
