#pragma once

// What the deploy-agents page asks for after it stored changed options: the running
// deploy-tasks window searches for running deploy agents again, without cleaning its lists
// first. The shell installs it; by default nothing happens.

#include <functional>

namespace kez::preferences {

void SetDeployAgentSearchAgain(std::function<void()> search);
void SearchForDeployAgentsAgain();

} // namespace kez::preferences
