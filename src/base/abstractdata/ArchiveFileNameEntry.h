#pragma once

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/AFileNameBase.h"

#include <cstdint>
#include <string>

// One path name of a file of an archive, copied out of the archive so that it stays valid
// after the archive is unloaded, with the type of the path entry of its folder (2 when the
// folder is the archive's top or not in the path table).
struct SArchiveFileNameEntry
{
    SArchiveFileNameEntry() = default;
    explicit SArchiveFileNameEntry(const CAFileNameBase& name, std::uint16_t folderType = 2)
        : m_strName(name.Name()), m_Uuid(name.GetUuid()), m_usType(name.GetType()), m_Folder(name.GetFolder()),
          m_strPathName(name.GetPathName()), m_usFolderType(folderType)
    {
    }

    std::string m_strName; // UTF-8
    CUUID m_Uuid;          // the file
    std::uint16_t m_usType = 0;
    CUUID m_Folder;            // null at the archive's top
    std::string m_strPathName; // the archive path of the name, UTF-8
    std::uint16_t m_usFolderType = 2;
};
