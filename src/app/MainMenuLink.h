#pragma once

namespace kez::app {

// Keeps the main menu's table linked in; true when it is registered under its id. Kept
// apart because the menu's ids and the application object's header both name the frame's
// resource.
bool RegisterMainMenu();

} // namespace kez::app
