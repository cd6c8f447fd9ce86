/*
 * Answers whether a folder holds an archive by running the inherited file search with OnFileFound
 * as the test for each match.
 */
#include "gui/preferences/Kez3ArchiveSearcher.h"

#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

CVKez3ArchiveSearcher::CVKez3ArchiveSearcher()
    : m_strPattern(L"*." + kez::utils::Utf8ToWide(CVDBArchive::GetDefaultExtension()))
{
}

CVKez3ArchiveSearcher::~CVKez3ArchiveSearcher() = default;

bool CVKez3ArchiveSearcher::OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file)
{
    const std::wstring path = folder + L"/" + file.name;
    // The extension alone proves nothing, so the file itself is checked.
    if (!CVDBArchive::IsArchive(kez::utils::WideToUtf8(path).c_str(), nullptr))
        return false;
    SetAborted();
    return true;
}

// No results are collected here, so there is nothing to clear.
void CVKez3ArchiveSearcher::ResetResults() {}

void CVKez3ArchiveSearcher::Reset()
{
    CFileSearcher::Reset();
}

bool CVKez3ArchiveSearcher::HasArchive(const std::wstring& folder)
{
    Reset();
    SFileSearcher::SSearchCriteria criteria;
    // Leaves out folders whose name happens to end in the archive extension.
    criteria.directory = SFileSearcher::eMustNotHave;
    return Search(folder, m_strPattern, criteria) > 0;
}
