#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/AFileHeader.h"

#include <cstdint>
#include <map>
#include <vector>

// For each file asked for that the archive holds: copies of the headers of the files it links to.
class CVJobMessageArchiveGotFileLinks : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 15;

    CVJobMessageArchiveGotFileLinks(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    std::map<CUUID, std::vector<CAFileHeader>> m_mapFileLinks;
};
