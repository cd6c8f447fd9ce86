#pragma once

// A feature window's place and size kept between openings, below the program's registry root.

#include "base/utilities/RegistryAccess.h"
#include "gui/platform/ui/Resizable.h"

#include <string>

namespace kez::controls {

// Restores the rectangle the window was left with under key (below the registry root) and
// saves it when the window is destroyed; called from OnInitDialog. FALSE the first time,
// when the window stays where its code put it.
inline BOOL KeepWindowPlace(CResizableState& window, const std::wstring& key)
{
    return window.EnableSaveRestore((GetRegistryRootKeyPath() + L"\\" + key).c_str(), TRUE);
}

} // namespace kez::controls
