#pragma once

// The deploy-agent rows of the Preferences sheet: CRowAgentCheckable rows, checked by UDP.

namespace kez::preferences {

void InstallDeployAgentRows();
void RemoveDeployAgentRows();

} // namespace kez::preferences
