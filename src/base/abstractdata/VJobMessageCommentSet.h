#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

// Result of storing an archive's comment.
class CVJobMessageCommentSet : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 13;

    CVJobMessageCommentSet(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData, bool set)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_bSet(set)
    {
    }

    bool m_bSet;
};
