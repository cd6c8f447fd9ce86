#pragma once

#include "gui/controls/WindowsManager.h"

#include <span>

namespace kez::shell {

// The menu command that opens each window that exists at most once.
std::span<const SManagedWindowCommand> GetManagedWindowCommands();
// Installs those commands into the window registry; repeating it does nothing more.
void InstallManagedWindowCommands();

} // namespace kez::shell
