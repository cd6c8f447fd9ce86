#pragma once

#include "gui/shell/frame/MainMenuCommandIds.h"

// The main frame's resource, with the commands of its menu bar. The number is fixed as
// theirs is.

constexpr UINT IDR_MAINFRAME = 136;
