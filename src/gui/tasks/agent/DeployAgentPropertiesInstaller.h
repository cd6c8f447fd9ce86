#pragma once

// Gives the application shell the deploy-agent property sheet.

namespace kez::tasks {

// Fills the shell's deploy-agent properties (kez::shell::SetDeployAgentProperties); Remove
// puts back what was installed before.
void InstallDeployAgentProperties();
void RemoveDeployAgentProperties();

} // namespace kez::tasks
