/*
 * Keeps no search history: both getters empty the caller's output and return false, and adding
 * returns false. Texts are compared by their upper-case forms, so "Abc" equals "aBC".
 */
#include "explore/ExploreSearchHistory.h"

#include "platform/win/Text.h"

namespace kez::explore {

bool GetSearchHistoryStrings(std::uint32_t, std::deque<std::wstring>& strings)
{
    strings.clear();
    return false;
}

bool GetLastSearchHistoryString(std::uint32_t, std::wstring& text)
{
    text.clear();
    return false;
}

bool AddSearchHistoryString(std::uint32_t, const std::wstring&)
{
    return false;
}

bool IsSameSearchText(const std::wstring& a, const std::wstring& b)
{
    return kez::win::UpperCase(a) == kez::win::UpperCase(b);
}

} // namespace kez::explore
