#pragma once

#include "base/utilities/FileSearcher.h"

#include <cstdint>
#include <string>

// The file-system record of one found file, as a directory search gives it.
struct CFileFound
{
    static constexpr std::uint32_t kAttributeReadOnly = 0x1;

    std::uint32_t m_uiAttributes = 0;
    // Seconds since 1970-01-01 UTC.
    std::int64_t m_i64TimeCreate = 0;
    std::int64_t m_i64TimeAccess = 0;
    std::int64_t m_i64TimeWrite = 0;
    std::int64_t m_i64Size = 0;
    // With extension, without folder.
    std::wstring m_strName;

    // The record of a file a folder search found.
    static CFileFound FromSearch(const SFileSearcher::SFoundFile& file)
    {
        return CFileFound{file.attributes, file.created, file.accessed, file.written, file.size, file.name};
    }

    bool IsReadOnly() const { return (m_uiAttributes & kAttributeReadOnly) != 0; }
    // Whether both hold the same file data: all six fields equal.
    bool HasSameData(const CFileFound& other) const
    {
        return m_uiAttributes == other.m_uiAttributes && m_i64TimeCreate == other.m_i64TimeCreate &&
               m_i64TimeAccess == other.m_i64TimeAccess && m_i64TimeWrite == other.m_i64TimeWrite &&
               m_i64Size == other.m_i64Size && m_strName == other.m_strName;
    }
};
