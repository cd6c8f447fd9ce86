#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>

// Releases the archive and posts what the unload answered (CVJobMessageArchiveUnload), then
// the finished message. The next job of the archive loads it again.
class CVJobArchiveUnload : public CVJobArchiveClonable<CVJobArchiveUnload>
{
public:
    static constexpr std::uint32_t kJobType = 2;

    CVJobArchiveUnload(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData = nullptr,
                       bool abortable = false)
        : CVJobArchiveClonable<CVJobArchiveUnload>(archive, kJobType, hWndReceiver, pUserData, abortable)
    {
    }
    CVJobArchiveUnload(const CVJobArchiveUnload&) = default;

    void Run() override;
};
