#pragma once

// The main frame's menu bar with the ids it names, the frame's resource IDR_MAINFRAME among
// them.

#include "gui/shell/frame/MainMenuIds.h"
#include "gui/shell/frame/MainMenuTemplate.h"
