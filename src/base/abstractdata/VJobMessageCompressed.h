#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// Result of packing an archive.
class CVJobMessageCompressed : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 12;

    CVJobMessageCompressed(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData, bool packed)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_bPacked(packed)
    {
    }

    bool m_bPacked;
};
