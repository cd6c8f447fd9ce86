/*
 * Keeps two lists of recent search strings, newest first and free of entries that differ only in
 * case, and stores them in the current user's registry as values named 0, 1, 2 and so on. The kind
 * selects the list, the last string and the registry key alike. Adding changes memory only; Load
 * replaces both lists and Save writes them back. The last string of a kind is held apart from its
 * list: it may be empty, and it is not stored.
 */
#include "gui/explore/search/ExploreSearchLru.h"

#include "base/platform/win/RegistryTransaction.h"
#include "base/platform/win/Text.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr const wchar_t* kKeys[2] = {L"\\settings\\explorer\\lru_searches",
                                     L"\\settings\\explorer\\lru_freetextsearches"};
// Longer digit strings are no positions this list ever wrote.
constexpr std::size_t kMaxPositionDigits = 9;

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return kez::win::CaseFold(a) == kez::win::CaseFold(b);
}

// The position a value name stands for; false for a name that is no decimal number.
bool ParsePosition(const std::wstring& name, std::uint32_t& position)
{
    // Nine digits give at most 999999999, which fits 32 bits, so the sum below cannot overflow.
    if (name.empty() || name.size() > kMaxPositionDigits)
        return false;
    std::uint32_t value = 0;
    for (wchar_t c : name) {
        if (c < L'0' || c > L'9')
            return false;
        // For "12" the value goes from 0 to 1 and then to 1 * 10 + 2 = 12.
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    position = value;
    return true;
}

} // namespace

bool CVExploreSearchLru::AddSearchString(std::uint32_t kind, const std::wstring& text)
{
    if (!IsValidKind(kind))
        return false;
    // An empty text is remembered as the last search but never enters the list, and the call still
    // succeeds.
    m_last[kind] = text;
    if (text.empty())
        return true;
    std::deque<std::wstring>& strings = m_strings[kind];
    const auto found =
        std::find_if(strings.begin(), strings.end(), [&](const std::wstring& entry) { return SameText(entry, text); });
    // Removing a match frees the place the new text needs, so nothing else is dropped: adding "B"
    // to a, b, c gives B, a, c, with the new spelling. Without a match the oldest entries go until
    // there is room for one more.
    if (found != strings.end())
        strings.erase(found);
    else
        while (strings.size() >= kMaxStrings)
            strings.pop_back();
    strings.push_front(text);
    return true;
}

bool CVExploreSearchLru::GetLastSearchString(std::uint32_t kind, std::wstring& text) const
{
    if (!IsValidKind(kind)) {
        // Cleared on refusal, so the caller is not left with a text from an earlier call.
        text.clear();
        return false;
    }
    text = m_last[kind];
    return true;
}

bool CVExploreSearchLru::GetSearchStrings(std::uint32_t kind, std::deque<std::wstring>& strings) const
{
    strings.clear();
    if (!IsValidKind(kind))
        return false;
    strings = m_strings[kind];
    return true;
}

std::wstring CVExploreSearchLru::GetRegistryKey(std::uint32_t kind)
{
    if (!IsValidKind(kind))
        return {};
    return GetRegistryRootKeyPath() + kKeys[kind];
}

void CVExploreSearchLru::Load()
{
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        std::deque<std::wstring>& strings = m_strings[kind];
        // Emptied before reading, so a key that cannot be read leaves an empty list and not the
        // previous one.
        strings.clear();
        CRegistryUtilityCU key(GetRegistryKey(kind));
        std::vector<std::wstring> names;
        if (!key.GetSubValues(names, false, false))
            continue;
        std::vector<std::pair<std::uint32_t, std::wstring>> positions;
        for (std::wstring& name : names) {
            std::uint32_t position = 0;
            if (ParsePosition(name, position))
                positions.emplace_back(position, std::move(name));
        }
        // Sorted by number, because sorting the names as text would put "10" before "2" and break
        // the newest-first order.
        std::sort(positions.begin(), positions.end());
        for (const auto& [position, name] : positions) {
            if (strings.size() >= kMaxStrings)
                break;
            const std::wstring& text = key.GetString(name, std::wstring(), /*reportErrors=*/false,
                                                     /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
            if (text.empty())
                continue;
            const bool repeated = std::any_of(strings.begin(), strings.end(),
                                              [&](const std::wstring& entry) { return SameText(entry, text); });
            // The first spelling met is the newest and wins. Values 0 "x", 1 empty, 2 "X" and 5
            // "y" load as x, y; the next save numbers them 0 and 1.
            if (!repeated)
                strings.push_back(text);
        }
    }
}

void CVExploreSearchLru::Save() const
{
    // Other readers see the old lists or the new ones.
    kez::win::RegistryTransaction transaction(HKEY_CURRENT_USER);
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        CRegistryUtilityCU key(GetRegistryKey(kind));
        // Values of an earlier save go with the key; a key that had subkeys keeps them,
        // so its values are removed one by one.
        if (key.ExistsKey() && !key.DeleteSubKey(false, false)) {
            std::vector<std::wstring> names;
            if (key.GetSubValues(names, false, false))
                for (const std::wstring& name : names)
                    key.Delete(name, false, false);
        }
        // Counts from the front of the list, so the newest string gets 0 and Load can restore the
        // order from the names alone.
        std::size_t position = 0;
        for (const std::wstring& text : m_strings[kind]) {
            if (position >= kMaxStrings)
                break;
            if (!key.WriteString(std::to_wstring(position), text, false, false))
                break;
            ++position;
        }
    }
    // Committed once after the loop, so both kinds change together.
    if (transaction.IsActive())
        transaction.Commit();
}
