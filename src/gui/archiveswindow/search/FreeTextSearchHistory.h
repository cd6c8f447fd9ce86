#pragma once

#include <cstddef>
#include <deque>
#include <string>

// The archives window's free-text search history: at most ten texts, newest first, no two
// equal apart from letter case, and the text searched last. Stored below the program's
// root under "\settings\archives\lru_freetextsearches" as the values "0" (newest) to "9".
struct SFreeTextSearchHistory
{
    static constexpr std::size_t kMaxTexts = 10;
    static const wchar_t* const kRegistryKey;

    // Replaces the history by the stored texts, keeping their order.
    void Load();
    // Deletes the key, then writes the texts front first; false at the first failed write.
    bool Save() const;
    // The text becomes the last one; a non-empty text moves to the front, replacing an
    // entry that differs only in case, and pushes out the oldest beyond ten.
    void Add(const std::wstring& text);
    const std::wstring& GetLastText() const { return m_strLastText; }
    void CopyTo(SFreeTextSearchHistory& other) const { other = *this; }

    std::deque<std::wstring> m_dequeTexts;
    std::wstring m_strLastText;
};
