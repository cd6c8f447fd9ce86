#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// A content listing has delivered all its rows.
class CVJobMessageArchiveGetContentFinished : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 10;

    CVJobMessageArchiveGetContentFinished(std::uint32_t jobType, const SFilePathParts& archive,
                                          CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }
};
