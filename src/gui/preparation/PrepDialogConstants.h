#pragma once

#include "base/platform/win/WinTypes.h"

// The notification codes the preparation dialogs answer: a button's click and a combo
// box's new selection.
inline constexpr UINT kClicked = 0;
inline constexpr UINT kSelChange = 1;
// How long an analysis runs before its progress shows.
inline constexpr int kProgressShowDelayMs = 1000;
