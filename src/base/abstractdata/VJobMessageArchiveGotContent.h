#pragma once

#include "base/abstractdata/VJobMessageArchiveRowFiles.h"

// One batch of the rows of a content listing.
class CVJobMessageArchiveGotContent : public CVJobMessageArchiveRowFiles
{
public:
    static constexpr std::uint32_t kMessageType = 9;

    CVJobMessageArchiveGotContent(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveRowFiles(jobType, kMessageType, archive, pUserData)
    {
    }
};
