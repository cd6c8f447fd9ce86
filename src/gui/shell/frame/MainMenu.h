#pragma once

#include "gui/platform/ui/MenuTemplate.h"
#include "gui/shell/frame/MainMenuIds.h"

namespace kez::shell {

// The main frame's menu bar, registered under IDR_MAINFRAME while the program starts, so
// CMenu::LoadMenu(IDR_MAINFRAME) builds it. Texts stay in the table even for the items
// the frame removes when it is created.
const kez::ui::MenuTemplate& GetMainMenuTemplate();

// Whether the table holds IDR_MAINFRAME; false only when another table took the id first.
// Calling it also keeps the table's registration in the program.
bool IsMainMenuRegistered();

} // namespace kez::shell
