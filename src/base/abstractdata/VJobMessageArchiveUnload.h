#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// The archive was released: what the handle's unload answered.
class CVJobMessageArchiveUnload : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 1;

    CVJobMessageArchiveUnload(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData,
                              bool result)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_bResult(result)
    {
    }

    bool m_bResult;
};
