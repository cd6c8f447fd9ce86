#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"

#include <cstdint>
#include <string>

// Result of changing an archive's password (0 success), with the archive's file name
// (name and extension) for the message the user sees.
class CVJobMessageArchivePwdSet : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 22;

    CVJobMessageArchivePwdSet(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData),
          m_ArchiveFileName(archive.GetFileName())
    {
    }

    std::int32_t m_iResult = 0;
    std::wstring m_ArchiveFileName;
};
