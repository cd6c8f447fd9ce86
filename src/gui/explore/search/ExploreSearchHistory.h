#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace kez::explore {

// The recent search strings as the search toolbars use them: kind 0 name searches, kind 1
// free-text searches. Each answers false for a refused kind.
bool GetSearchHistoryStrings(std::uint32_t kind, std::deque<std::wstring>& strings);
bool GetLastSearchHistoryString(std::uint32_t kind, std::wstring& text);
bool AddSearchHistoryString(std::uint32_t kind, const std::wstring& text);

// Equal when converted to upper case.
bool IsSameSearchText(const std::wstring& a, const std::wstring& b);

} // namespace kez::explore
