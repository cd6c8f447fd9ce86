#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <map>
#include <string>

// The archive's file-type table: type id to type name (UTF-8, as the archive keeps it).
class CVJobMessageArchiveGotFileTypeMap : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 7;

    CVJobMessageArchiveGotFileTypeMap(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    std::map<std::uint16_t, std::string> m_mapFileTypes;
};
