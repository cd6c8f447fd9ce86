#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

// The recently used search strings of the explorer: one list for name searches (kind 0)
// and one for free-text searches (kind 1), each from the most recent to the oldest, and
// the string searched last with each kind. Every operation refuses any other kind with
// false. UI thread only.
class CVExploreSearchLru
{
public:
    // At most this many strings are kept and saved per kind.
    static constexpr std::size_t kMaxStrings = 10;

    CVExploreSearchLru() = default;

    static bool IsValidKind(std::uint32_t kind) { return kind < 2; }

    // The last string becomes the text (also an empty one); a non-empty text moves to the
    // front, replacing an entry that differs only in letter case, and the oldest entry
    // goes once the list is full.
    bool AddSearchString(std::uint32_t kind, const std::wstring& text);
    bool GetLastSearchString(std::uint32_t kind, std::wstring& text) const;
    // Empties the output and appends the kind's strings from the most recent.
    bool GetSearchStrings(std::uint32_t kind, std::deque<std::wstring>& strings) const;

    // Reads both lists from "\settings\explorer\lru_searches" and
    // "\settings\explorer\lru_freetextsearches" below the program's key: the values whose
    // names are decimal positions, in the order of their positions, so gaps and padded
    // names ("0003") read as they are meant; empty values and repeats are skipped and at
    // most kMaxStrings are taken. The last strings stay as they are.
    void Load();
    // Replaces each key by the kind's strings under "0", "1", ...; a failed write ends that
    // list silently.
    void Save() const;

    // The registry key of the kind below HKEY_CURRENT_USER; empty for an invalid kind.
    static std::wstring GetRegistryKey(std::uint32_t kind);

private:
    std::deque<std::wstring> m_strings[2];
    std::wstring m_last[2];
};
