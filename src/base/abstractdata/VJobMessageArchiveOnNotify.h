#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <cstdint>
#include <string>

// Progress of a long operation of the archive library: the entry it works on and the
// library's flag word.
class CVJobMessageArchiveOnNotify : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 5;

    CVJobMessageArchiveOnNotify(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData,
                                std::string entryName, std::uint32_t flags)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData), m_strEntryName(std::move(entryName)),
          m_uiFlags(flags)
    {
    }

    std::string m_strEntryName; // UTF-8, empty for an entry without a name
    std::uint32_t m_uiFlags;
};
