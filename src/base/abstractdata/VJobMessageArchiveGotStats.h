#pragma once

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// The archive's properties, read once its users, keywords and paths are loaded too.
class CVJobMessageArchiveGotStats : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 3;

    CVJobMessageArchiveGotStats(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    SArchiveProperties m_Properties;
};
