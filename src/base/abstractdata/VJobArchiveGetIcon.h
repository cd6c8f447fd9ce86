#pragma once

#include "base/abstractdata/RequestedIcon.h"
#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/abstractdata/VJobArchiveGetStuffForUUIDs.h"

#include <cstdint>
#include <vector>

// Reads the icons of some files of one archive and sends them back in batches of at most
// 20 (CVJobMessageArchiveGotIcon), then the finished message.
class CVJobArchiveGetIcon : public CVJobArchiveClonable<CVJobArchiveGetIcon>, public CVJobArchiveGetStuffForUUIDs
{
public:
    static constexpr std::uint32_t kJobType = 19;

    // One UUID and one type word per request item, in request order.
    CVJobArchiveGetIcon(const std::vector<SRequestedIcon>& requests, const SFilePathParts& archive, HWND hWndReceiver,
                        CVJobUserData* pUserData);
    CVJobArchiveGetIcon(const CVJobArchiveGetIcon&) = default;
    ~CVJobArchiveGetIcon() override = default;

    // The object type in bits 0 to 15, the multi-link flag in bits 16 to 23.
    static std::uint32_t MakeTypeWord(std::uint16_t typeId, bool multiLinked);

    // Reading icons takes the archive reader, which the job service that runs the job
    // provides; run on its own the job finds no icon and only reports that it finished,
    // so the pending rows of the requester settle.
    void Run() override;

    std::vector<std::uint32_t> m_vecTypeWords;
};
