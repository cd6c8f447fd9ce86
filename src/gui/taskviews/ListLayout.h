#pragma once

// The list layouts of the deploy-task windows, kept below a window layout's key.

#include "base/utilities/KezDebug.h"

#include <optional>
#include <string>

class CVListCtrl;

namespace kez::taskviews {

// Loads or stores the list's layout under the registry root, "\" and key, with the list's
// own name below it. A list without a window is left alone; so is an empty key, which is
// reported (continuable) as emptyKeyReport when one is given.
void LoadListLayout(CVListCtrl& list, const std::wstring& key, const wchar_t* listName,
                    std::optional<KezDebug::EErrorKind> emptyKeyReport);
void SaveListLayout(CVListCtrl& list, const std::wstring& key, const wchar_t* listName,
                    std::optional<KezDebug::EErrorKind> emptyKeyReport);

} // namespace kez::taskviews
