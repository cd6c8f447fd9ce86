#pragma once

// The deploy-task windows in the main frame's three panes, the search for running deploy
// agents and the properties of the agent on this machine, installed into the shell's seams.

namespace kez::taskviews {

// Installs into the seams; a second call does nothing. The agent properties go over those
// installed before, so that the local configuration is still shown by them.
void InstallDeployTaskViews();
// Puts back what the install replaced.
void RemoveDeployTaskViews();

} // namespace kez::taskviews
