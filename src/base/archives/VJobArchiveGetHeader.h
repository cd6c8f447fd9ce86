#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>

// Loads the archive's header and comment and posts its properties
// (CVJobMessageArchiveGotHeader), then the finished message.
class CVJobArchiveGetHeader : public CVJobArchiveClonable<CVJobArchiveGetHeader>
{
public:
    static constexpr std::uint32_t kJobType = 3;

    CVJobArchiveGetHeader(const SFilePathParts& archive, HWND hWndReceiver, bool forceReload = false,
                          CVJobUserData* pUserData = nullptr, bool abortable = false)
        : CVJobArchiveClonable<CVJobArchiveGetHeader>(archive, kJobType, hWndReceiver, pUserData, abortable),
          m_bForceReload(forceReload)
    {
    }
    CVJobArchiveGetHeader(const CVJobArchiveGetHeader&) = default;

    void Run() override;

    bool m_bForceReload; // read the file again even when the archive is loaded
};
