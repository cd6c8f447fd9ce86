#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/AFileHeader.h"

#include <cstdint>
#include <map>
#include <vector>

// The integrity of an archive: each object that files of the archive refer to although the
// archive lacks it, with copies of the headers of those files, and the number of entry points.
class CVJobMessageArchiveGotProperties : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 11;

    CVJobMessageArchiveGotProperties(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    std::map<CUUID, std::vector<CAFileHeader>> m_mapMissingReferences;
    std::uint32_t m_uiEntryPoints = 0;
};
