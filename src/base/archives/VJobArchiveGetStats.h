#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>

// Loads the archive's header and tables and posts its properties
// (CVJobMessageArchiveGotStats), then the finished message.
class CVJobArchiveGetStats : public CVJobArchiveClonable<CVJobArchiveGetStats>
{
public:
    CVJobArchiveGetStats(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                         bool forceReload = false, CVJobUserData* pUserData = nullptr, bool abortable = false)
        : CVJobArchiveClonable<CVJobArchiveGetStats>(archive, jobType, hWndReceiver, pUserData, abortable),
          m_bForceReload(forceReload)
    {
    }
    CVJobArchiveGetStats(const CVJobArchiveGetStats&) = default;

    void Run() override;

    bool m_bForceReload; // read the file again even when the archive is loaded
};
