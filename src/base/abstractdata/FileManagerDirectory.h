#pragma once

#include "base/abstractdata/FileManagerFile.h"

#include <cstdint>

// A directory of a CFileManager tree: an entry (its own name and the directory above it)
// with the number of live entries, tree members and outside copies, whose directory it
// is. The tree drops a directory when that count falls to zero. The count is 32 bits:
// a flat folder of the 2.x data easily holds more than 65,535 files, and the wider count
// costs no memory in the tree's nodes.
class CFileManagerDirectory : public CFileManagerFile
{
public:
    CFileManagerDirectory(const CFileManagerDirectory* pDirectory, std::wstring_view name);
    CFileManagerDirectory(const CFileManagerDirectory&) = delete;
    CFileManagerDirectory& operator=(const CFileManagerDirectory&) = delete;
    ~CFileManagerDirectory();

    std::uint32_t GetReferenceCount() const { return m_uiReferenceCount; }

    // Every entry naming this directory takes one reference and gives it back when it
    // is destroyed or re-pointed; the tree's sets hold entries as const, hence const.
    void AddReference() const;
    void ReleaseReference() const;

private:
    mutable std::uint32_t m_uiReferenceCount = 0;
};
