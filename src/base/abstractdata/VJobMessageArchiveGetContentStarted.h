#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// A content listing begins; the number of entries it expects, for progress.
class CVJobMessageArchiveGetContentStarted : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 8;

    CVJobMessageArchiveGetContentStarted(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData,
                                         std::uint32_t expectedCount)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_uiExpectedCount(expectedCount)
    {
    }

    std::uint32_t m_uiExpectedCount;
};
