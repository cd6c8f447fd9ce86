#pragma once

// What the pages' ordered lists share: the move buttons that follow the selection.

#include "gui/controls/VListCtrl.h"

namespace kez::preferences {

// Enables the "to top" and "up" buttons while the selection can move up, "down" and "to
// bottom" while it can move down.
void EnableMoveButtons(const CVListCtrl& list, CWnd& top, CWnd& up, CWnd& down, CWnd& bottom);

} // namespace kez::preferences
