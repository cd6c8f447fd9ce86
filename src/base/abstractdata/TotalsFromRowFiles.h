#pragma once

// What a set of file rows adds up to: projects, folders and files, the files per object
// type, their total size and the sums of their keyword, folder-link, referenced-by and
// reference counts. Folders and projects are only counted.

#include <cstdint>
#include <map>

class CRowFiles;

class CTotalsFromRowFiles
{
public:
    CTotalsFromRowFiles& operator+=(const CRowFiles& row);

    std::uint64_t m_ui64Projects = 0;
    std::uint64_t m_ui64Folders = 0;
    std::uint64_t m_ui64Files = 0;
    std::uint64_t m_ui64TotalSize = 0;
    std::uint64_t m_ui64FolderLinks = 0;
    std::uint64_t m_ui64ReferencedBy = 0;
    std::uint64_t m_ui64References = 0;
    std::uint64_t m_ui64Keywords = 0;
    std::map<std::uint16_t, std::uint64_t> m_mapFilesPerType;
};
