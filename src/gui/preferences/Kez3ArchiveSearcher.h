#pragma once

#include "base/utilities/FileSearcher.h"

#include <string>

// Looks in one folder for a file of the archive format: each file matching "*.<archive
// extension>" is asked whether it really is an archive, and the search stops at the first
// one that is.
class CVKez3ArchiveSearcher : public CFileSearcher
{
public:
    CVKez3ArchiveSearcher();
    ~CVKez3ArchiveSearcher() override;

    // True for a real archive, which also stops the search.
    bool OnFileFound(const std::wstring& folder, const SFileSearcher::SFoundFile& file) override;
    void ResetResults() override;
    void Reset() override;

    // Resets, then searches the folder's own files; whether an archive was found.
    bool HasArchive(const std::wstring& folder);

    const std::wstring& GetPattern() const { return m_strPattern; }

private:
    std::wstring m_strPattern;
};
