#pragma once

#include "base/abstractdata/VJobMessageArchiveGeneral.h"
#include "base/platform/dbcommon/UUID.h"

#include <string>

// Result of copying one data unit of an archive file to disk.
class CVJobMessageArchiveUnitExported : public CVJobMessageArchiveGeneral
{
public:
    static constexpr std::uint32_t kMessageType = 23;

    CVJobMessageArchiveUnitExported(std::uint32_t jobType, const SFilePathParts& archive, CVJobUserData* pUserData)
        : CVJobMessageArchiveGeneral(jobType, kMessageType, archive, pUserData)
    {
    }

    CUUID m_FileUuid;
    bool m_bExported = false;
    std::wstring m_TargetPath;
    std::wstring m_ErrorText; // empty on success
};
