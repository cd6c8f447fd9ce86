#pragma once

#include "base/platform/win/WinTypes.h"

#include <string>

// The string-table text of the id, or the default when the table has none (most callers
// pass the fallback text "???").
std::wstring LoadStringWithDefault(UINT nID, const std::wstring& strDefault);
