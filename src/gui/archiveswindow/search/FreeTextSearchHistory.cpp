/*
 * Keeps recent search texts in a deque and mirrors them to registry values named by deque index.
 * Add changes memory only; Save and Load carry the list across, and neither touches the last text.
 */
#include "gui/archiveswindow/search/FreeTextSearchHistory.h"

#include "base/utilities/CaseFold.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"

#include <algorithm>

const wchar_t* const SFreeTextSearchHistory::kRegistryKey = L"\\settings\\archives\\lru_freetextsearches";

void SFreeTextSearchHistory::Load()
{
    m_dequeTexts.clear();
    CRegistryUtilityCU key(GetRegistryRootKeyPath() + kRegistryKey);
    const DWORD count = key.NoOfValues(false, false);
    // Value "0" is the newest and goes to the front, so the oldest is dropped first.
    for (DWORD index = 0; index < count && m_dequeTexts.size() < kMaxTexts; ++index) {
        const std::wstring& text = key.GetString(std::to_wstring(index), L"", false, false, false);
        if (!text.empty())
            m_dequeTexts.push_back(text);
    }
}

bool SFreeTextSearchHistory::Save() const
{
    CRegistryUtilityCU key(GetRegistryRootKeyPath() + kRegistryKey);
    // Load goes by the number of values, so without this a shorter list would leave stale entries
    // behind it.
    if (key.ExistsKey())
        key.DeleteSubKey(false, false);
    const std::size_t count = std::min(m_dequeTexts.size(), kMaxTexts);
    for (std::size_t index = 0; index < count; ++index)
        if (!key.WriteString(std::to_wstring(index), m_dequeTexts[index], false, false))
            return false;
    return true;
}

void SFreeTextSearchHistory::Add(const std::wstring& text)
{
    // Set before the empty check, so an empty text also replaces the last one.
    m_strLastText = text;
    if (text.empty())
        return;
    const std::wstring folded = kez::utils::CaseFold(text);
    const auto same = std::find_if(m_dequeTexts.begin(), m_dequeTexts.end(), [&folded](const std::wstring& entry) {
        return kez::utils::CaseFold(entry) == folded;
    });
    // Repeating a text in a full list goes from ten to nine and back to ten; only a new text costs
    // the oldest entry.
    if (same != m_dequeTexts.end())
        m_dequeTexts.erase(same);
    else if (m_dequeTexts.size() >= kMaxTexts)
        m_dequeTexts.pop_back();
    m_dequeTexts.push_front(text);
}
