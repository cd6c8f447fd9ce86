/*
 * Forwards the recent-string calls to the application's one list, so callers need not know which
 * object holds it, and compares search texts without regard to case.
 */
#include "gui/explore/search/ExploreSearchHistory.h"

#include "base/platform/win/Text.h"
#include "gui/explore/search/ExploreSearch.h"

namespace kez::explore {

bool GetSearchHistoryStrings(std::uint32_t kind, std::deque<std::wstring>& strings)
{
    return GetExploreSearchLru().GetSearchStrings(kind, strings);
}

bool GetLastSearchHistoryString(std::uint32_t kind, std::wstring& text)
{
    return GetExploreSearchLru().GetLastSearchString(kind, text);
}

bool AddSearchHistoryString(std::uint32_t kind, const std::wstring& text)
{
    return GetExploreSearchLru().AddSearchString(kind, text);
}

bool IsSameSearchText(const std::wstring& a, const std::wstring& b)
{
    // The list's own duplicate test uses CaseFold instead.
    return kez::win::UpperCase(a) == kez::win::UpperCase(b);
}

} // namespace kez::explore
