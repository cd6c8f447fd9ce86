#pragma once

#include "base/abstractdata/RequestedIcon.h"
#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/abstractdata/VJobArchiveGetStuffForUUIDs.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVJobMessageArchiveGotIcon;

// Reads the icons of some files of one archive and sends them back in batches of at most
// 20 (CVJobMessageArchiveGotIcon), then the finished message.
class CVJobArchiveGetIcon : public CVJobArchiveClonable<CVJobArchiveGetIcon>, public CVJobArchiveGetStuffForUUIDs
{
public:
    static constexpr std::uint32_t kJobType = 19;

    // One UUID and one type word per request item, in request order.
    CVJobArchiveGetIcon(const std::vector<SRequestedIcon>& requests, const SFilePathParts& archive, HWND hWndReceiver,
                        CVJobUserData* pUserData);
    // A copy starts without a message being filled.
    CVJobArchiveGetIcon(const CVJobArchiveGetIcon& other);
    ~CVJobArchiveGetIcon() override;

    // The object type in bits 0 to 15, the multi-link flag in bits 16 to 23.
    static std::uint32_t MakeTypeWord(std::uint16_t typeId, bool multiLinked);

    static std::uint16_t TypeOf(std::uint32_t typeWord) noexcept { return typeWord & 0xFFFF; }
    static bool IsMultiLinked(std::uint32_t typeWord) noexcept { return (typeWord & 0xFF0000) != 0; }

    // Draws the stored icon of each file with its type badge (and the link badge for a file
    // in several folders) on an archive already loaded whole; files without a stored icon
    // are left out. Posts nothing on an archive not loaded that far.
    void Run() override;

    std::vector<std::uint32_t> m_vecTypeWords;

private:
    // Posts the batch being filled while the job need not stop; deletes it otherwise.
    void Send();

    std::unique_ptr<CVJobMessageArchiveGotIcon> m_pMessage;
};
