#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <cstdint>
#include <string>

// The end of a full load of an archive, or of any load that failed.
class CVJobMessageArchiveLoadAllFinished : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 6;

    enum EResult : std::uint32_t
    {
        eLoaded = 0,
        eFailed = 1,
        eCancelled = 2,
        eInUse = 3,
        eNotFound = 4,
    };

    CVJobMessageArchiveLoadAllFinished(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData,
                                       std::uint32_t result)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_uiResult(result)
    {
    }

    std::uint32_t m_uiResult;
    // The archive library's reason for a failed load; empty after a load that went through.
    std::wstring m_strError;
};
