#pragma once

#include "base/abstractdata/ArchiveSegment.h"
#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <map>

// The layout of an archive file: its blocks by position (several blocks may share one).
class CVJobMessageArchiveGotSegments : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 21;

    CVJobMessageArchiveGotSegments(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    std::multimap<std::uint64_t, SArchiveSegment> m_mapSegments;
};
