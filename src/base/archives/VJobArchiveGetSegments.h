#pragma once

#include "base/abstractdata/ArchiveSegment.h"
#include "base/abstractdata/VJobArchiveClonable.h"

#include <cstdint>

class CAHeaderBase;

// Reports, after the archive's header, the references to objects the archive lacks
// (CVJobMessageArchiveGotProperties) and then the layout of the archive file block by block,
// free blocks included (CVJobMessageArchiveGotSegments).
class CVJobArchiveGetSegments : public CVJobArchiveClonable<CVJobArchiveGetSegments>
{
public:
    static constexpr std::uint32_t kJobType = 20;

    CVJobArchiveGetSegments(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                            bool forceReload = false)
        : CVJobArchiveClonable<CVJobArchiveGetSegments>(archive, kJobType, hWndReceiver, pUserData),
          m_bForceReload(forceReload)
    {
    }
    CVJobArchiveGetSegments(const CVJobArchiveGetSegments&) = default;

    void Run() override;

    // The block of one stored header: position, neighbours, size, kind and what names it.
    static SArchiveSegment MakeSegment(const CAHeaderBase& header);

    bool m_bForceReload;
};
