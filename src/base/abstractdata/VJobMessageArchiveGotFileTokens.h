#pragma once

#include "base/abstractdata/ArchiveToken.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <vector>

// A batch of the tokens of one data unit of a file, in stored order; the last batch of the
// unit has m_bLast set.
class CVJobMessageArchiveGotFileTokens : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 18;

    CVJobMessageArchiveGotFileTokens(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    bool m_bLast = false;
    CUUID m_FileUuid;
    std::uint32_t m_uiUnit = 0;
    std::vector<SArchiveToken> m_vecTokens;
};
