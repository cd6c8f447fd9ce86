#include "gui/preferences/DeployAgentSearchAgain.h"

#include <utility>

namespace kez::preferences {

namespace {

std::function<void()>& Search()
{
    static std::function<void()> s_search;
    return s_search;
}

} // namespace

void SetDeployAgentSearchAgain(std::function<void()> search)
{
    Search() = std::move(search);
}

void SearchForDeployAgentsAgain()
{
    if (Search())
        Search()();
}

} // namespace kez::preferences
