#pragma once

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// The archive's properties, read once its header and comment are loaded.
class CVJobMessageArchiveGotHeader : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 2;

    CVJobMessageArchiveGotHeader(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    SArchiveProperties m_Properties;
};
