#pragma once

namespace kez::app {

// Keeps the main menu's table, which registers itself under IDR_MAINFRAME as the program
// starts, linked into the program; true when the table holds that id. Kept apart because
// the menu's ids and the application object's header both name the frame's resource.
bool KeepMainMenuLinkedIn();

} // namespace kez::app
