#pragma once

#include "gui/platform/ui/MenuTemplate.h"

namespace kez::shell {

// The main frame's menu bar, registered under the frame's resource (kMainFrameResourceId,
// IDR_MAINFRAME) while the program starts, so CMenu::LoadMenu of that id builds it. Texts
// stay in the table even for the items the frame removes when it is created.
const kez::ui::MenuTemplate& GetMainMenuTemplate();

// Whether the table holds the frame's resource id; false only when another table took the
// id first. Calling it also keeps the table's registration in the program.
bool IsMainMenuRegistered();

} // namespace kez::shell
