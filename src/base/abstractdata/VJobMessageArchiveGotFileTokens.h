#pragma once

#include "base/abstractdata/ArchiveFileTokenEntry.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"

#include <vector>

// A batch of the tokens of one file's stored data.
class CVJobMessageArchiveGotFileTokens : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 18;

    CVJobMessageArchiveGotFileTokens(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    CUUID m_FileUuid;
    CCRC64 m_Crc;
    std::vector<SArchiveFileTokenEntry> m_vecTokens;
};
